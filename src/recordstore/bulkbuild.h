// The sorted build of one empty index of an open block, for Rebuild: the
// entries are collected in record order, sorted (equal keys keep their
// record order), and the tree is written bottom-up, each page once. Leaves
// and inner pages hold PageSize items each, with the item between two pages
// carried to the level above; where the last page of a level would hold
// fewer than PageSize / 2 items, it shares the items of the page before it.
// The tree is one that the insertion rules allow: every page but the root
// holds between PageSize / 2 and PageSize items, in key order.
//
// Pages are written past the block's cache straight into the index file,
// new rows in runs of consecutive rows; the index must have no page yet (a
// fresh index of a new index file), so no cached page can hold an older
// copy. The header (Root, SlotCount, EntryCount) is left dirty for the
// block's close to write.
#pragma once

#include "recordstore/btbase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace isam {

// The memory the entries of one index may take in the sorted build (keys,
// sort entries and the table of keys seen): 64 MiB, about 1.1 million
// entries. The largest index of the program (the rows of 32 767 vouchers of
// ten rows) takes about a third of it.
constexpr std::size_t DefaultBulkBuildBudget = std::size_t{64} << 20;
// Tests: a smaller budget, so that the fallback can be shown (0: the default).
void LimitBulkBuildMemory(std::size_t bytes);

class SortedIndexBuild {
public:
    SortedIndexBuild(TIsamFileBlock& b, int k);
    ~SortedIndexBuild();
    SortedIndexBuild(const SortedIndexBuild&) = delete;
    SortedIndexBuild& operator=(const SortedIndexBuild&) = delete;

    // Whether a unique index already holds an entry with this key (the
    // entry would be refused, as AddKey refuses it with 10230).
    bool Holds(const KeyStr& key) const;
    // Adds the entry; refs must rise from call to call. False when the
    // entries would pass the memory budget: nothing is added then.
    bool Add(std::int32_t ref, const KeyStr& key);
    // The entries added so far, in the order they were added (for a build
    // that goes on by insertion when the budget is passed).
    std::size_t Count() const { return refs_.size(); }
    std::int32_t RefAt(std::size_t i) const { return refs_[i]; }
    const KeyStr& KeyAt(std::size_t i) const { return keys_[i]; }
    void Clear();

    // Sorts the entries and writes the tree; false with the error of the
    // failed write.
    bool Write();

private:
    struct SortEntry {
        std::uint64_t head;   // the first eight bytes' ranks, the first the highest byte
        std::uint32_t index;  // into keys_ and refs_
    };
    struct Level;
    class PageWriter;

    void Sort();
    void Remember(std::uint32_t index);
    bool WriteLevel(PageWriter& out, const std::vector<TIsamItem>* upper, std::size_t count,
                    std::int32_t firstChild, std::vector<TIsamItem>& carried);

    TIsamFileBlock& b_;
    int k_;
    TIsamKeyDesc& desc_;
    std::vector<KeyStr> keys_;
    std::vector<std::int32_t> refs_;
    std::vector<SortEntry> order_;
    std::vector<std::uint32_t> seen_;  // unique index: open addressing, index + 1, 0 = empty
    std::size_t budget_;
};

}  // namespace isam
