// The index page cache: one pool of page buffers shared by every open block,
// kept in least-recently-used order in a ring. Pages are read on first use,
// written back when their buffer is reused or when an update ends, and
// dropped when their block is closed or repaired. A page whose before-image
// is in the journal is written only after the journal has been flushed.
//
// A buffer returned by GetPage or NewPage stays valid while fewer than
// (pool size - 1) other pages are fetched; the tree code holds at most four.
//
// A held buffer is found by its (block, index, page) through a hash table
// beside the ring, so a lookup costs the same whatever the pool size; the
// ring alone decides which buffer is reused.
#pragma once

#include "recordstore/btbase.h"
#include "recordstore/keyprefix.h"

#include <cstdint>

namespace isam {

struct PageBuffer {
    TIsamFileBlock* Owner = nullptr;  // none: the buffer is free
    std::int32_t PageNr = 0;
    std::uint16_t KeyNr = 0;
    bool Dirty = false;
    bool JournalPending = false;
    std::uint32_t Index = 0;  // the buffer's place in the pool
    // The search aid of the page as it is, cleared by every change; placed
    // before the page so that a search through it reads the buffer's first
    // lines and not the page's.
    KeyPrefixes Prefixes;
    TIsamPage Page;
};

// Builds the pool; returns the number of buffers made, or 0 with error 10000
// when fewer than MinPageBuffers could be made (none are kept then).
int CreatePool(int wanted);
void FreePool();
int PoolSize();

// Page p of index k, now most recently used; nullptr on failure.
PageBuffer* GetPage(TIsamFileBlock& b, std::int32_t p, int k);
// A newly allocated page of index k (from its free chain or appended) with
// a buffer whose contents the caller fills; nullptr on failure.
PageBuffer* NewPage(TIsamFileBlock& b, int k);
// Called after the page was changed.
inline void MarkDirty(PageBuffer* buf) {
    buf->Dirty = true;
    InvalidatePrefixes(buf->Prefixes);
}
// Puts the page on its index's free chain and frees the buffer.
bool ReleasePage(TIsamFileBlock& b, PageBuffer* buf);
bool WritePage(PageBuffer* buf, bool evicting);
// Writes every dirty page of the block; with drop the buffers are freed.
bool FlushBlock(TIsamFileBlock& b, bool drop);
// Frees the buffers of the block (or of one index) without writing them.
void ForgetBlock(TIsamFileBlock& b);
void ForgetKey(TIsamFileBlock& b, int k);
// Called when the block's journal has been flushed.
void ClearJournalPending(TIsamFileBlock& b);

}  // namespace isam
