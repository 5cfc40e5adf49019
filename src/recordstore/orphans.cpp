// Settling records left without their entries (see orphans.h). Built on the
// public operations only: every change it makes is an ordinary journaled
// DeleteKey, AddKey or DeleteRec, so a stop while it settles leaves a block
// that the next opening settles again.
#include "recordstore/orphans.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "recordstore/btbase.h"
#include "recordstore/btfileio.h"

namespace isam {

namespace {

constexpr int kNotFoundClass = 1;  // IsamErrorClass: a key missing or an end reached

struct IndexEntry {
    IsamKeyStr key;
    std::int32_t ref = 0;
};

// Every entry of index k in key order. A walk longer than the entries the
// index claims plus the records of the file goes round in a circle: the
// index is damaged and nothing is settled.
bool ReadEntries(TIsamFileBlock* b, int k, std::int32_t bound, std::vector<IndexEntry>& out) {
    ClearKey(b, k);
    if (!IsamSucceeded) return false;
    for (;;) {
        IndexEntry e;
        NextKey(b, k, e.ref, e.key);
        if (!IsamSucceeded) {
            if (IsamErrorClass() != kNotFoundClass) return false;
            ResetStatus();  // the end of the index
            return true;
        }
        if (static_cast<std::int64_t>(out.size()) > bound) {
            SetError(ErrDamagedIndex);
            return false;
        }
        out.push_back(std::move(e));
    }
}

// Whether some record holds `key` in index k; false with an error set when
// the search itself failed.
bool KeyHeld(TIsamFileBlock* b, int k, const IsamKeyStr& key, bool& failed) {
    std::int32_t ref = 0;
    FindKey(b, k, ref, key);
    const bool held = IsamSucceeded;
    failed = !held && IsamErrorClass() != kNotFoundClass;
    if (!failed) ResetStatus();
    return held;
}

// The keys under which each record is entered in one index.
using EntriesOf = std::map<std::int32_t, std::vector<IsamKeyStr>>;

SettleCounts& Settled() {
    static SettleCounts settled;
    return settled;
}

bool Settle(TIsamFileBlock* b, const OrphanRule& rule, SettleCounts& done);

}  // namespace

const SettleCounts& SettledInThisProcess() { return Settled(); }

void NoteSettled(const SettleCounts& counts) { Settled() += counts; }

bool SettleOrphans(TIsamFileBlock* b, const OrphanRule& rule, SettleCounts* counts) {
    SettleCounts done;
    const bool ok = Settle(b, rule, done);
    NoteSettled(done);
    if (counts != nullptr) *counts = done;
    return ok;
}

OrphanFate KeyUnlessTaken(const unsigned char*, bool keyTaken) {
    return keyTaken ? OrphanFate::Delete : OrphanFate::AddKey;
}

OrphanFate AlwaysKey(const unsigned char*, bool) { return OrphanFate::AddKey; }

SettleCounts& SettleCounts::operator+=(const SettleCounts& o) {
    compared = compared || o.compared;
    orphans += o.orphans;
    deleted += o.deleted;
    keyed += o.keyed;
    danglingEntries += o.danglingEntries;
    return *this;
}

namespace {

bool Settle(TIsamFileBlock* b, const OrphanRule& rule, SettleCounts& done) {
    const int keys = KeyCount(b);
    if (!IsamSucceeded) return false;
    if (keys == 0) return true;
    const std::int32_t used = UsedRecs(b);
    bool differ = false;
    for (int k = 1; k <= keys && IsamSucceeded; ++k) differ = differ || EntryCount(b, k) != used;
    if (!IsamSucceeded) return false;
    if (!differ) return true;
    done.compared = true;

    // The live records (DataStatus 0; a free slot holds its chain link there,
    // which is never 0).
    const std::int32_t fileLen = FileLen(b);
    const std::int32_t recordLen = RecordLength(b);
    if (!IsamSucceeded) return false;
    std::map<std::int32_t, std::vector<unsigned char>> live;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(recordLen));
    for (std::int32_t r = 1; r < fileLen; ++r) {
        GetRec(b, r, buffer.data());
        if (!IsamSucceeded) return false;
        std::int32_t status = 0;
        std::memcpy(&status, buffer.data(), sizeof status);
        if (status == 0) live.emplace(r, buffer);
    }

    // Per index: entries to no live record go; the others are noted.
    std::vector<EntriesOf> entries(static_cast<std::size_t>(keys) + 1);
    for (int k = 1; k <= keys; ++k) {
        std::vector<IndexEntry> all;
        if (!ReadEntries(b, k, EntryCount(b, k) + fileLen, all)) return false;
        for (IndexEntry& e : all) {
            if (live.count(e.ref) != 0) {
                entries[static_cast<std::size_t>(k)][e.ref].push_back(std::move(e.key));
                continue;
            }
            DeleteKey(b, k, e.ref, e.key);
            if (!IsamSucceeded) return false;
            ++done.danglingEntries;
        }
    }

    for (const auto& [r, record] : live) {
        std::vector<int> missing;
        for (int k = 1; k <= keys; ++k)
            if (entries[static_cast<std::size_t>(k)].count(r) == 0) missing.push_back(k);
        if (missing.empty()) continue;
        ++done.orphans;
        bool keyTaken = false, failed = false;
        for (int k : missing) {
            keyTaken = keyTaken || KeyHeld(b, k, rule.keyOf(record.data(), k), failed);
            if (failed) return false;
        }
        if (rule.fate(record.data(), keyTaken) == OrphanFate::AddKey) {
            for (int k : missing) {
                AddKey(b, k, r, rule.keyOf(record.data(), k));
                if (!IsamSucceeded) return false;
            }
            ++done.keyed;
            continue;
        }
        // The entries it has in other indexes go first, so that no entry is
        // left pointing to a free slot.
        for (int k = 1; k <= keys; ++k) {
            const auto it = entries[static_cast<std::size_t>(k)].find(r);
            if (it == entries[static_cast<std::size_t>(k)].end()) continue;
            for (const IsamKeyStr& key : it->second) {
                DeleteKey(b, k, r, key);
                if (!IsamSucceeded) return false;
            }
        }
        DeleteRec(b, r);
        if (!IsamSucceeded) return false;
        ++done.deleted;
    }
    // Every index positioned before its first entry, as a fresh opening
    // leaves it.
    for (int k = 1; k <= keys && IsamSucceeded; ++k) ClearKey(b, k);
    return IsamSucceeded;
}

}  // namespace

}  // namespace isam
