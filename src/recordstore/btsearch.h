// The read side of the B-tree indexes: key order, the search that fills an
// index's search path, and the positioning operations FindKey, SearchKey,
// NextKey and ClearKey.
//
// Keys are ordered by their Windows-1252 characters' Unicode code points
// (case-sensitive, not alphabetical); a key that is a prefix of another sorts
// first. In an index with duplicates equal keys are ordered by record number.
#pragma once

#include "recordstore/btbase.h"

#include <array>
#include <cstdint>

namespace isam {

struct PageBuffer;

// The rank of every byte in the key order.
const std::array<std::uint8_t, 256>& KeyByteRanks();

// Negative, zero or positive.
int CompareKeys(const KeyStr& a, const KeyStr& b);
int Compare(const KeyStr& a, const KeyStr& b, std::int32_t refA, std::int32_t refB, bool dups);

// The binary search of one page: on return the key lies after item R; when
// found, item m equals it (L - R = 2).
struct PageSearch {
    int L = 1;
    int R = 0;
    int M = 0;
    bool Found = false;
    bool Aided = false;  // SearchBuffer only: the search went through the page's search aid
};
PageSearch SearchPage(const TIsamPage& page, const KeyStr& key, std::int32_t ref, bool dups);
// The same search over a cached page, through the page's search aid once the
// page has been searched before; the result is always that of SearchPage.
PageSearch SearchBuffer(PageBuffer& buf, const KeyStr& key, std::int32_t ref, bool dups);
struct RankedKey;
// The same with the key's ranks made already (a search of several levels).
PageSearch SearchBuffer(PageBuffer& buf, const KeyStr& key, const RankedKey& ranked, std::int32_t ref, bool dups);

// Fills index k's path; true when an equal entry was found (ref := its
// record number). On a read failure the status carries the error.
bool Search(TIsamFileBlock& b, int k, std::int32_t& ref, const KeyStr& key);
void FindKeyCore(TIsamFileBlock& b, int k, std::int32_t& ref, const KeyStr& key);
void SearchKeyCore(TIsamFileBlock& b, int k, std::int32_t& ref, KeyStr& key);
void NextKeyCore(TIsamFileBlock& b, int k, std::int32_t& ref, KeyStr& key);
void ClearKeyCore(TIsamFileBlock& b, int k);

}  // namespace isam
