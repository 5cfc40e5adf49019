// The index page cache: a fixed pool of page buffers in a circular LRU ring,
// with a hash table (buckets chained through the buffers) to find a page.
// The head of the ring is the least recently used buffer, its predecessor the
// most recently used one. Ring and chains are kept in a compact array of
// slots beside the buffers, one per buffer.
#include "recordstore/pagecache.h"

#include "recordstore/journal.h"
#include "recordstore/slots.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace isam {

namespace {

// More buffers than this are never made, whatever is asked for.
constexpr int kMaxPoolBuffers = 1 << 16;
constexpr int kLargestPageBytes = PageLenFor(MaxPageSize, MaxKeyLen);
constexpr std::uint32_t kNoBuffer = UINT32_MAX;  // end of a hash chain; no ring yet
constexpr int kCacheLine = 64;

// What finding a page and keeping the ring touch of a buffer, one small
// record per buffer side by side: a lookup that hits the cache walks these
// and not the buffers' pages, so the ring and the hash chains stay in a few
// cache lines instead of one line per buffer visited.
struct Slot {
    PageBuffer* buf = nullptr;              // the buffer of this slot
    const TIsamFileBlock* owner = nullptr;  // as PageBuffer::Owner
    std::int32_t page = 0;                  // as PageBuffer::PageNr
    std::uint16_t key = 0;                  // as PageBuffer::KeyNr
    std::uint32_t prev = 0;                 // the ring
    std::uint32_t next = 0;
    std::uint32_t hashNext = kNoBuffer;     // the next held buffer in the same hash bucket
};

struct Pool {
    std::vector<std::unique_ptr<PageBuffer>> buffers;  // buffer i has slots[i]
    std::vector<Slot> slots;
    std::uint32_t head = kNoBuffer;
    // Hash buckets of the held buffers, chained through Slot::hashNext; a
    // power of two of them, at least as many as there are buffers.
    std::vector<std::uint32_t> buckets;
    int bucketShift = 64;  // 64 - log2(buckets.size())
    std::uint8_t io[kLargestPageBytes] = {};  // compact form of the page being moved
};

// Made before any code runs (no guard on every use).
constinit Pool g_pool;

Pool& ThePool() { return g_pool; }

std::uint32_t Mru(const Pool& pool) { return pool.slots[pool.head].prev; }

void Unlink(Pool& pool, std::uint32_t i) {
    Slot& s = pool.slots[i];
    pool.slots[s.prev].next = s.next;
    pool.slots[s.next].prev = s.prev;
}

// Inserts buffer i between head->prev and head, i.e. as most recently used.
void InsertAsMru(Pool& pool, std::uint32_t i) {
    Slot& head = pool.slots[pool.head];
    Slot& s = pool.slots[i];
    s.prev = head.prev;
    s.next = pool.head;
    pool.slots[head.prev].next = i;
    head.prev = i;
}

void MakeMru(Pool& pool, std::uint32_t i) {
    if (i == Mru(pool)) return;
    if (i == pool.head) {
        pool.head = pool.slots[i].next;  // the ring order already makes it the newest
        return;
    }
    Unlink(pool, i);
    InsertAsMru(pool, i);
}

// Moves every free buffer to the least-recently-used end, keeping the order
// of the held ones: each held buffer, visited once from the head on, is made
// most recently used.
void MoveFreeBuffersToReuseEnd() {
    Pool& pool = ThePool();
    if (pool.head == kNoBuffer) return;
    std::uint32_t i = pool.head;
    for (std::size_t n = 0; n < pool.slots.size(); ++n) {
        const std::uint32_t next = pool.slots[i].next;
        if (pool.slots[i].owner != nullptr) MakeMru(pool, i);
        i = next;
    }
}

// --- The hash table of held buffers -------------------------------------------

void MakeBuckets(Pool& pool, std::size_t buffers) {
    int bits = 1;
    while ((std::size_t{1} << bits) < buffers) ++bits;
    pool.buckets.assign(std::size_t{1} << bits, kNoBuffer);
    pool.bucketShift = 64 - bits;
}

std::uint32_t& Bucket(Pool& pool, const TIsamFileBlock* b, std::int32_t p, int k) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;  // Fibonacci hashing
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(b) ^ (static_cast<std::uint64_t>(k) << 32) ^
                              static_cast<std::uint32_t>(p);
    return pool.buckets[static_cast<std::size_t>((key * kMultiplier) >> pool.bucketShift)];
}

// The slot's owner, page and key are set.
void Hash(Pool& pool, std::uint32_t i) {
    Slot& s = pool.slots[i];
    std::uint32_t& head = Bucket(pool, s.owner, s.page, s.key);
    s.hashNext = head;
    head = i;
}

void Unhash(Pool& pool, std::uint32_t i) {
    Slot& s = pool.slots[i];
    for (std::uint32_t* link = &Bucket(pool, s.owner, s.page, s.key); *link != kNoBuffer;
         link = &pool.slots[*link].hashNext) {
        if (*link == i) {
            *link = s.hashNext;
            break;
        }
    }
    s.hashNext = kNoBuffer;
}

// Gives the buffer a page; it is found by that page from now on.
void Hold(PageBuffer* buf, TIsamFileBlock& b, std::int32_t p, int k) {
    Pool& pool = ThePool();
    buf->Owner = &b;
    buf->PageNr = p;
    buf->KeyNr = static_cast<std::uint16_t>(k);
    InvalidatePrefixes(buf->Prefixes);
    Slot& s = pool.slots[buf->Index];
    s.owner = &b;
    s.page = p;
    s.key = buf->KeyNr;
    Hash(pool, buf->Index);
}

void Free(PageBuffer* buf) {
    Pool& pool = ThePool();
    Slot& s = pool.slots[buf->Index];
    if (s.owner != nullptr) Unhash(pool, buf->Index);
    s.owner = nullptr;
    buf->Owner = nullptr;
    buf->Dirty = false;
    buf->JournalPending = false;
}

// The one place that finds a cached page: the buffer's place, or kNoBuffer.
std::uint32_t FindBuffer(Pool& pool, const TIsamFileBlock& b, std::int32_t p, int k) {
    for (std::uint32_t i = Bucket(pool, &b, p, k); i != kNoBuffer; i = pool.slots[i].hashNext) {
        const Slot& s = pool.slots[i];
        if (s.owner == &b && s.page == p && s.key == k) return i;
    }
    return kNoBuffer;
}

// The least recently used buffer, written first when dirty, and freed.
PageBuffer* TakeReusableBuffer() {
    Pool& pool = ThePool();
    PageBuffer* buf = pool.buffers[pool.head].get();
    if (buf->Dirty && !WritePage(buf, true)) return nullptr;
    Free(buf);
    return buf;
}

std::int64_t PagePosition(const TIsamFileBlock& b, std::int32_t p, int k) {
    return SlotPosition(b, k, p);
}

}  // namespace

int CreatePool(int wanted) {
    FreePool();
    Pool& pool = ThePool();
    const int target = wanted < kMaxPoolBuffers ? wanted : kMaxPoolBuffers;
    pool.slots.reserve(static_cast<std::size_t>(target > 0 ? target : 0));
    while (static_cast<int>(pool.buffers.size()) < target) {
        std::unique_ptr<PageBuffer> buf(new (std::nothrow) PageBuffer());
        if (!buf) break;
        const auto i = static_cast<std::uint32_t>(pool.buffers.size());
        buf->Index = i;
        pool.buffers.push_back(std::move(buf));
        pool.slots.emplace_back();
        Slot& s = pool.slots[i];
        s.buf = pool.buffers.back().get();
        if (pool.head == kNoBuffer) {
            s.prev = s.next = i;
            pool.head = i;
        } else {  // right after the head
            Slot& head = pool.slots[pool.head];
            s.prev = pool.head;
            s.next = head.next;
            pool.slots[head.next].prev = i;
            head.next = i;
        }
    }
    if (static_cast<int>(pool.buffers.size()) < MinPageBuffers) {
        FreePool();
        SetError(ErrPoolTooSmall);
        return 0;
    }
    MakeBuckets(pool, pool.buffers.size());
    return static_cast<int>(pool.buffers.size());
}

void FreePool() {
    Pool& pool = ThePool();
    pool.buffers.clear();
    pool.slots.clear();
    pool.buckets.clear();
    pool.head = kNoBuffer;
}

int PoolSize() { return static_cast<int>(ThePool().buffers.size()); }

PageBuffer* GetPage(TIsamFileBlock& b, std::int32_t p, int k) {
    const TIsamKeyDesc& desc = b.Keys[static_cast<std::size_t>(k)];
    if (p < 1 || p > desc.SlotCount) {  // a reference no sound tree holds
        SetError(ErrDamagedIndex);
        return nullptr;
    }
    Pool& pool = ThePool();
    if (const std::uint32_t i = FindBuffer(pool, b, p, k); i != kNoBuffer) {
        PageBuffer* hit = pool.slots[i].buf;
        // The caller reads the buffer's first lines next (the search aid);
        // asked for now, they arrive while the ring is being updated.
        __builtin_prefetch(hit);
        __builtin_prefetch(reinterpret_cast<const char*>(hit) + kCacheLine);
        MakeMru(pool, i);
        return hit;
    }
    PageBuffer* buf = TakeReusableBuffer();
    if (buf == nullptr) return nullptr;
    if (!ReadAt(b.IndexFile, PagePosition(b, p, k), desc.SlotLen, pool.io)) return nullptr;
    if (!ExpandPage(pool.io, desc.PageSize, desc.KeyLen, buf->Page)) {
        SetError(ErrDamagedIndex);
        return nullptr;
    }
    Hold(buf, b, p, k);
    MakeMru(pool, buf->Index);
    return buf;
}

PageBuffer* NewPage(TIsamFileBlock& b, int k) {
    PageBuffer* buf = TakeReusableBuffer();
    if (buf == nullptr) return nullptr;
    std::int32_t p = 0;
    if (!AllocSlot(b, k, p)) return nullptr;
    Hold(buf, b, p, k);
    buf->Page.ItemCount = 0;
    buf->Page.LeftPage = 0;
    MakeMru(ThePool(), buf->Index);
    return buf;
}

bool ReleasePage(TIsamFileBlock& b, PageBuffer* buf) {
    const std::int32_t p = buf->PageNr;
    const int k = buf->KeyNr;
    Free(buf);
    MoveFreeBuffersToReuseEnd();
    // The chain link goes straight into the page on disk; the page's
    // before-image must be on the disk first.
    if (b.SaveMode && !FlushJournal(b)) return false;
    return FreeSlot(b, k, p);
}

bool WritePage(PageBuffer* buf, bool evicting) {
    TIsamFileBlock& b = *buf->Owner;
    if (b.SaveMode && buf->JournalPending && !FlushJournal(b)) return false;
    const TIsamKeyDesc& desc = b.Keys[buf->KeyNr];
    Pool& pool = ThePool();
    CompactPage(buf->Page, desc.KeyLen, pool.io);
    // A page whose write failed stays dirty: it is not stored yet.
    if (!WriteAt(b.IndexFile, PagePosition(b, buf->PageNr, buf->KeyNr),
                 UsedPageBytes(buf->Page.ItemCount, desc.KeyLen), pool.io)) {
        return false;
    }
    buf->Dirty = false;
    return true;
}

bool FlushBlock(TIsamFileBlock& b, bool drop) {
    Pool& pool = ThePool();
    if (pool.head == kNoBuffer) return true;
    // Stops at the first failure: pages not yet written stay cached and dirty.
    std::uint32_t i = pool.head;
    do {
        PageBuffer* buf = pool.buffers[i].get();
        if (buf->Owner == &b) {
            if (buf->Dirty && !WritePage(buf, drop)) return false;
            if (drop) Free(buf);
        }
        i = pool.slots[i].next;
    } while (i != pool.head);
    if (drop) MoveFreeBuffersToReuseEnd();
    return true;
}

void ForgetBlock(TIsamFileBlock& b) {
    for (auto& buf : ThePool().buffers) {
        if (buf->Owner == &b) Free(buf.get());
    }
}

void ForgetKey(TIsamFileBlock& b, int k) {
    for (auto& buf : ThePool().buffers) {
        if (buf->Owner == &b && buf->KeyNr == k) Free(buf.get());
    }
}

void ClearJournalPending(TIsamFileBlock& b) {
    for (auto& buf : ThePool().buffers) {
        if (buf->Owner == &b) buf->JournalPending = false;
    }
}

}  // namespace isam
