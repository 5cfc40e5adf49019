// Shared helpers of the record-store tests: a temporary folder, an engine
// fixture, records and keys, and StoreView - a reader of the data and index
// files that works from the bytes on disk alone (not through the engine), to
// check the structure of every tree and free chain and to take a signature
// of the bytes that matter. The file layouts it reads are described at the
// top of recordstore/btbase.h.
#pragma once

#include "recordstore/efiler.h"
#include "recordstore/faultfs.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace storetest {

using testfakes::TempDir;

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
std::int64_t FileSizeOf(const std::string& path);
bool FileThere(const std::string& path);

std::int32_t I32At(const std::string& bytes, std::size_t offset);
std::uint16_t U16At(const std::string& bytes, std::size_t offset);
void PutI32At(std::string& bytes, std::size_t offset, std::int32_t v);
void PutU16At(std::string& bytes, std::size_t offset, std::uint16_t v);

// A record of `length` bytes: DataStatus 0, then `tag` repeated.
std::string Record(int length, const std::string& tag);

// Starts the engine for each test (mode 0) and stops it afterwards. Flushes
// do not force data to the device (no test stops the machine), which keeps
// the tests fast; a test may install its own file system over this one.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Restarts the engine with another number of page buffers.
    void RestartEngine(int buffers);

    std::string blockName(const std::string& base = "T") const { return dir_.file(base); }
    std::string dataFile(const std::string& base = "T") const { return dir_.file(base + ".DAT"); }
    std::string indexFile(const std::string& base = "T") const { return dir_.file(base + ".IX"); }
    std::string journalFile(const std::string& base = "T") const { return dir_.file(base + ".DIA"); }

    // Creates and opens a block; fails the test when that does not work.
    isam::TIsamFileBlock* createAndOpen(const std::string& base, int recordLength,
                                        const std::vector<isam::KeyInfo>& keys);

    TempDir dir_;
    isam::FaultInjectingFileSystem fastFs_;
    std::unique_ptr<isam::ScopedFileSystem> fastFsInstalled_;
};

// --- A reader of the files on disk ------------------------------------------

struct Entry {
    std::string key;
    std::int32_t ref = 0;
    bool operator==(const Entry& o) const { return key == o.key && ref == o.ref; }
};

// The whole index k of an open block through ClearKey and NextKey, in key
// order; fails the test unless the walk ends with "end of index".
std::vector<Entry> WalkIndex(isam::TIsamFileBlock* b, int k);

struct IndexReport {
    std::string error;  // empty when the tree and its free chain are sound
    std::vector<Entry> entries;  // in tree order
    int height = 0;
    std::int32_t root = 0;
    std::int32_t entryCount = 0;
    std::int32_t slotCount = 0;
    std::int32_t freeCount = 0;
    std::int32_t freeHead = -1;
    std::vector<std::int32_t> livePages;
};

struct PageView {
    int itemCount = 0;
    std::int32_t leftPage = 0;
    std::vector<std::int32_t> dataRefs;
    std::vector<std::int32_t> pageRefs;
    std::vector<std::string> keys;
};

class StoreView {
public:
    StoreView(const std::string& dataPath, const std::string& indexPath);

    int keyCount() const { return keyCount_; }
    std::int32_t slotLen() const { return I32At(data_, 12); }
    std::int32_t slotCount() const { return I32At(data_, 8); }
    std::int32_t freeHead() const { return I32At(data_, 0); }
    std::int32_t freeCount() const { return I32At(data_, 4); }
    int pageSize(int k) const;  // items per page (a stored 0 reads as 62)
    int keyLen(int k) const;
    std::int32_t rowSize() const { return rowSize_; }
    std::int32_t columnOffset(int k) const { return columns_.at(static_cast<std::size_t>(k)); }
    std::string indexHeader(int k) const { return index_.substr(static_cast<std::size_t>(columnOffset(k)), 28); }
    PageView page(int k, std::int32_t p) const;

    // Empty when the data file's size, header and free chain are sound and
    // every slot off the chain starts with DataStatus 0.
    std::string checkData() const;
    std::vector<std::int32_t> dataFreeChain() const;
    IndexReport checkIndex(int k) const;
    // Everything every tree and chain depends on: headers, the used part of
    // every live page, the links of free pages and slots, live records and
    // the file sizes.
    std::string signature() const;

private:
    std::string data_;
    std::string index_;
    int keyCount_ = 0;
    std::int32_t rowSize_ = 0;
    std::vector<std::int32_t> columns_;  // [k] = column offset; [0] unused
};

// Gives every index of a new, empty block `pageSize` items per page (an even
// number from 2 to 62), so that small trees have many levels.
void ShrinkPages(const std::string& indexPath, int pageSize);

// Both files of a block: checks everything and fails the test on a fault.
void ExpectSoundStore(const std::string& dataPath, const std::string& indexPath);

// Key order of the store: by the Windows-1252 characters' code points.
bool KeyLess(const std::string& a, const std::string& b);

}  // namespace storetest
