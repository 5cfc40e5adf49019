// Insertion into and deletion from one B-tree index. Every page but the root
// holds between PageSize/2 and PageSize items. Insertion passes surplus items
// to one neighbour before it splits a page; deletion replaces an inner item
// by its predecessor and repairs underflow by borrowing from or merging with
// a neighbour. In save mode every page and header is journaled before it is
// changed, and the operation ends with everything written and flushed.
#pragma once

#include "recordstore/btbase.h"

#include <cstdint>

namespace isam {

// IsamSucceeded true when added; false with IsamError 0 when an equal entry
// exists (unique index: same key; with duplicates: same key and record).
void AddKeyCore(TIsamFileBlock& b, int k, std::int32_t ref, const KeyStr& key);
// IsamSucceeded true when removed; false with IsamError 0 when no equal entry exists.
void DeleteKeyCore(TIsamFileBlock& b, int k, std::int32_t ref, const KeyStr& key);

}  // namespace isam
