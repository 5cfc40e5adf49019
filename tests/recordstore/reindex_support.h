// Shared helpers of the tests of the reorganisation and the rebuild: test
// records with two key fields, key and record functions, a reader of a data
// file's slots straight from the bytes on disk, and a fixture that builds a
// block from a list of records.
#pragma once

#include "recordstore/bufrecio.h"
#include "recordstore/checker.h"
#include "recordstore/engine.h"
#include "recordstore/reindex.h"
#include "storetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace reindextest {

// A test record: DataStatus, a name (key 1), a code (key 2), a tag.
constexpr int kRecLen = 48;
constexpr int kNameAt = 4;
constexpr int kNameLen = 20;
constexpr int kCodeAt = 24;
constexpr int kCodeLen = 8;
constexpr int kTagAt = 32;
constexpr int kTagLen = kRecLen - kTagAt;

inline std::string Rec(const std::string& name, const std::string& code = "", const std::string& tag = "") {
    std::string r(kRecLen, '\0');
    r.replace(kNameAt, std::min<std::size_t>(name.size(), kNameLen), name.substr(0, kNameLen));
    r.replace(kCodeAt, std::min<std::size_t>(code.size(), kCodeLen), code.substr(0, kCodeLen));
    r.replace(kTagAt, std::min<std::size_t>(tag.size(), kTagLen), tag.substr(0, kTagLen));
    return r;
}

// A zero-padded text field.
inline std::string Field(const void* rec, int at, int len) {
    const char* p = static_cast<const char*>(rec) + at;
    return std::string(p, strnlen(p, static_cast<std::size_t>(len)));
}

inline std::int32_t StatusOf(const void* rec) {
    std::int32_t s = 0;
    std::memcpy(&s, rec, sizeof s);  // little-endian host
    return s;
}

// Key 1 is the name, key 2 the code.
inline isam::IsamKeyStr NameCodeKey(const void* rec, int k) {
    return k == 1 ? Field(rec, kNameAt, kNameLen) : Field(rec, kCodeAt, kCodeLen);
}

// Keeps the live records as they are and drops free slots.
inline bool KeepLive(const void* oldRec, void* newRec) {
    if (StatusOf(oldRec) != 0) return false;
    std::memcpy(newRec, oldRec, kRecLen);
    return true;
}

const std::vector<isam::KeyInfo> kUniqueName{{kNameLen, 0}};
const std::vector<isam::KeyInfo> kNameAndUniqueCode{{kNameLen, 1}, {kCodeLen, 0}};

// The slots of a data file as they are on disk.
struct DataFileView {
    explicit DataFileView(const std::string& path) : bytes(storetest::ReadWholeFile(path)) {}

    bool readable() const { return bytes.size() >= 21; }
    std::int32_t freeHead() const { return storetest::I32At(bytes, 0); }
    std::int32_t freeCount() const { return storetest::I32At(bytes, 4); }
    std::int32_t slotCount() const { return storetest::I32At(bytes, 8); }
    std::int32_t slotLen() const { return storetest::I32At(bytes, 12); }
    int keyCount() const { return static_cast<unsigned char>(bytes[16]); }
    int inUse() const { return static_cast<unsigned char>(bytes[20]); }
    std::string slot(std::int32_t r) const {
        return bytes.substr(static_cast<std::size_t>(r) * static_cast<std::size_t>(slotLen()),
                            static_cast<std::size_t>(slotLen()));
    }
    // Slots that start with DataStatus 0 and are not on the free chain, in record order.
    std::vector<std::string> live() const {
        std::vector<std::string> out;
        if (!readable() || slotLen() <= 0) return out;
        std::set<std::int32_t> free;
        for (std::int32_t s = freeHead(); s >= 1 && s <= slotCount() && free.insert(s).second;) {
            s = storetest::I32At(bytes, static_cast<std::size_t>(s) * static_cast<std::size_t>(slotLen()));
        }
        const auto whole = static_cast<std::int32_t>(bytes.size() / static_cast<std::size_t>(slotLen()));
        for (std::int32_t r = 1; r < whole && r <= slotCount(); ++r) {
            if (free.count(r) == 0 && StatusOf(bytes.data() + static_cast<std::size_t>(r) * slotLen()) == 0) {
                out.push_back(slot(r));
            }
        }
        return out;
    }

    std::string bytes;
};

// Keeps record memory limited for the lifetime of the guard.
class RecordMemoryLimit {
public:
    explicit RecordMemoryLimit(std::size_t bytes) { isam::LimitRecordMemory(bytes); }
    ~RecordMemoryLimit() { isam::LimitRecordMemory(0); }
    RecordMemoryLimit(const RecordMemoryLimit&) = delete;
    RecordMemoryLimit& operator=(const RecordMemoryLimit&) = delete;
};

class ReindexTest : public storetest::EngineTest {
protected:
    std::string workFile(const std::string& base = "T") const { return dir_.file(base + ".SAV"); }
    std::string reportFile(const std::string& base = "T") const { return dir_.file(base + ".MSG"); }

    // Block `base` holding `records` as records 1..n, with the record
    // numbers in `deleted` deleted afterwards (in that order).
    void MakeBlock(const std::vector<std::string>& records, const std::vector<std::int32_t>& deleted = {},
                   const std::vector<isam::KeyInfo>& keys = kUniqueName, const std::string& base = "T") {
        const int len = records.empty() ? kRecLen : static_cast<int>(records.front().size());
        isam::TIsamFileBlock* b = createAndOpen(base, len, keys);
        ASSERT_NE(b, nullptr);
        for (const std::string& rec : records) {
            std::int32_t r = 0;
            isam::AddRec(b, r, rec.data());
            ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        }
        for (std::int32_t r : deleted) {
            isam::DeleteRec(b, r);
            ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        }
        isam::CloseFileBlock(b);
        ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    }

    // The entries of index k in key order, read through the engine.
    std::vector<storetest::Entry> Walk(int k, const std::string& base = "T") {
        std::vector<storetest::Entry> out;
        isam::TIsamFileBlock* b = nullptr;
        isam::OpenFileBlock(b, blockName(base));
        EXPECT_TRUE(isam::IsamSucceeded) << "open " << isam::IsamError;
        if (b == nullptr) return out;
        isam::ClearKey(b, k);
        for (;;) {
            std::int32_t r = 0;
            isam::IsamKeyStr key;
            isam::NextKey(b, k, r, key);
            if (!isam::IsamSucceeded) break;
            out.push_back({key, r});
        }
        isam::CloseFileBlock(b);
        return out;
    }
};

}  // namespace reindextest
