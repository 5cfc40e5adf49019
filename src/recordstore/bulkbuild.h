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
// references, sort entries and the table of keys seen): 64 MiB, 700 000 to
// 1 000 000 entries by key length. The program's own indexes (accounts, one
// key per month) hold a few hundred.
constexpr std::size_t DefaultBulkBuildBudget = std::size_t{64} << 20;
// Tests: a smaller budget, so that the fallback can be shown (0: the default).
void LimitBulkBuildMemory(std::size_t bytes);

class SortedIndexBuild {
public:
    SortedIndexBuild(TIsamFileBlock& b, int k);
    ~SortedIndexBuild();
    SortedIndexBuild(const SortedIndexBuild&) = delete;
    SortedIndexBuild& operator=(const SortedIndexBuild&) = delete;

    // Room for about n entries, as far as the budget allows.
    void Reserve(std::size_t n);

    enum class Offered {
        Added,  // the entry is taken
        Held,   // a unique index holds the key already: AddKey would refuse the entry (10230)
        Full,   // the entries would pass the memory budget: nothing is taken
    };
    // Refs must rise from call to call; the key fits the index.
    Offered Offer(std::int32_t ref, const KeyStr& key);

    // The entries taken so far, in the order they came (for a build that
    // goes on by insertion when the budget is passed).
    std::size_t Count() const { return refs_.size(); }
    std::int32_t RefAt(std::size_t i) const { return refs_[i]; }
    KeyStr KeyAt(std::size_t i) const;
    void Clear();

    // Sorts the entries and writes the tree; false with the error of the
    // failed write.
    bool Write();

private:
    struct SortEntry {
        std::uint64_t head;   // eight bytes' ranks of the key, the first the highest byte
        std::uint32_t index;  // into keyBytes_ and refs_
    };
    class PageWriter;

    const std::uint8_t* KeyBytes(std::size_t i) const { return keyBytes_.data() + i * stride_; }
    std::uint64_t HeadAt(std::uint32_t index, int from) const;
    void SortRun(std::size_t from, std::size_t to, int depth);
    void Sort();
    void Grow();
    bool WriteLevel(PageWriter& out, const std::vector<TIsamItem>* upper, std::size_t count,
                    std::int32_t firstChild, std::vector<TIsamItem>& carried);

    TIsamFileBlock& b_;
    int k_;
    TIsamKeyDesc& desc_;
    std::size_t stride_;                  // a key as stored here: its length, then KeyLen bytes
    std::vector<std::uint8_t> keyBytes_;
    std::vector<std::int32_t> refs_;
    std::vector<SortEntry> order_;
    // Unique index: the keys taken, by hash; open addressing, each slot the
    // hash's high half and index + 1 (0 = empty).
    std::vector<std::uint64_t> seen_;
    std::size_t budget_;
};

}  // namespace isam
