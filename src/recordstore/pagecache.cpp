// The index page cache: a fixed pool of page buffers in a circular LRU ring,
// with a hash table (buckets chained through the buffers) to find a page.
// The head of the ring is the least recently used buffer, head->Prev the most
// recently used one.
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

struct Pool {
    std::vector<std::unique_ptr<PageBuffer>> buffers;
    PageBuffer* head = nullptr;
    // Hash buckets of the held buffers, chained through HashNext; a power of
    // two of them, at least as many as there are buffers.
    std::vector<PageBuffer*> buckets;
    int bucketShift = 64;  // 64 - log2(buckets.size())
    std::uint8_t io[kLargestPageBytes] = {};  // compact form of the page being moved
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

PageBuffer* Mru() { return ThePool().head->Prev; }

void Unlink(PageBuffer* buf) {
    buf->Prev->Next = buf->Next;
    buf->Next->Prev = buf->Prev;
}

// Inserts buf between head->Prev and head, i.e. as most recently used.
void InsertAsMru(PageBuffer* buf) {
    PageBuffer* head = ThePool().head;
    buf->Prev = head->Prev;
    buf->Next = head;
    head->Prev->Next = buf;
    head->Prev = buf;
}

void MakeMru(PageBuffer* buf) {
    Pool& pool = ThePool();
    if (buf == Mru()) return;
    if (buf == pool.head) {
        pool.head = buf->Next;  // the ring order already makes it the newest
        return;
    }
    Unlink(buf);
    InsertAsMru(buf);
}

// Moves every free buffer to the least-recently-used end, keeping the order
// of the held ones: each held buffer, visited once from the head on, is made
// most recently used.
void MoveFreeBuffersToReuseEnd() {
    Pool& pool = ThePool();
    if (pool.head == nullptr) return;
    PageBuffer* buf = pool.head;
    for (std::size_t i = 0; i < pool.buffers.size(); ++i) {
        PageBuffer* next = buf->Next;
        if (buf->Owner != nullptr) MakeMru(buf);
        buf = next;
    }
}

// --- The hash table of held buffers -------------------------------------------

void MakeBuckets(Pool& pool, std::size_t buffers) {
    int bits = 1;
    while ((std::size_t{1} << bits) < buffers) ++bits;
    pool.buckets.assign(std::size_t{1} << bits, nullptr);
    pool.bucketShift = 64 - bits;
}

PageBuffer*& Bucket(const TIsamFileBlock* b, std::int32_t p, int k) {
    Pool& pool = ThePool();
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;  // Fibonacci hashing
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(b) ^ (static_cast<std::uint64_t>(k) << 32) ^
                              static_cast<std::uint32_t>(p);
    return pool.buckets[static_cast<std::size_t>((key * kMultiplier) >> pool.bucketShift)];
}

// Owner, PageNr and KeyNr of the buffer are set.
void Hash(PageBuffer* buf) {
    PageBuffer*& head = Bucket(buf->Owner, buf->PageNr, buf->KeyNr);
    buf->HashNext = head;
    head = buf;
}

void Unhash(PageBuffer* buf) {
    for (PageBuffer** link = &Bucket(buf->Owner, buf->PageNr, buf->KeyNr); *link != nullptr;
         link = &(*link)->HashNext) {
        if (*link == buf) {
            *link = buf->HashNext;
            break;
        }
    }
    buf->HashNext = nullptr;
}

// Gives the buffer a page; it is found by that page from now on.
void Hold(PageBuffer* buf, TIsamFileBlock& b, std::int32_t p, int k) {
    buf->Owner = &b;
    buf->PageNr = p;
    buf->KeyNr = static_cast<std::uint16_t>(k);
    Hash(buf);
}

void Free(PageBuffer* buf) {
    if (buf->Owner != nullptr) Unhash(buf);
    buf->Owner = nullptr;
    buf->Dirty = false;
    buf->JournalPending = false;
}

// The one place that finds a cached page.
PageBuffer* FindBuffer(const TIsamFileBlock& b, std::int32_t p, int k) {
    for (PageBuffer* buf = Bucket(&b, p, k); buf != nullptr; buf = buf->HashNext) {
        if (buf->Owner == &b && buf->PageNr == p && buf->KeyNr == k) return buf;
    }
    return nullptr;
}

// The least recently used buffer, written first when dirty, and freed.
PageBuffer* TakeReusableBuffer() {
    PageBuffer* buf = ThePool().head;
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
    while (static_cast<int>(pool.buffers.size()) < target) {
        std::unique_ptr<PageBuffer> buf(new (std::nothrow) PageBuffer());
        if (!buf) break;
        PageBuffer* raw = buf.get();
        pool.buffers.push_back(std::move(buf));
        if (pool.head == nullptr) {
            raw->Prev = raw->Next = raw;
            pool.head = raw;
        } else {  // right after the head
            raw->Prev = pool.head;
            raw->Next = pool.head->Next;
            pool.head->Next->Prev = raw;
            pool.head->Next = raw;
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
    pool.buckets.clear();
    pool.head = nullptr;
}

int PoolSize() { return static_cast<int>(ThePool().buffers.size()); }

PageBuffer* GetPage(TIsamFileBlock& b, std::int32_t p, int k) {
    const TIsamKeyDesc& desc = b.Keys[static_cast<std::size_t>(k)];
    if (p < 1 || p > desc.SlotCount) {  // a reference no sound tree holds
        SetError(ErrDamagedIndex);
        return nullptr;
    }
    if (PageBuffer* hit = FindBuffer(b, p, k)) {
        MakeMru(hit);
        return hit;
    }
    PageBuffer* buf = TakeReusableBuffer();
    if (buf == nullptr) return nullptr;
    Pool& pool = ThePool();
    if (!ReadAt(b.IndexFile, PagePosition(b, p, k), desc.SlotLen, pool.io)) return nullptr;
    if (!ExpandPage(pool.io, desc.PageSize, desc.KeyLen, buf->Page)) {
        SetError(ErrDamagedIndex);
        return nullptr;
    }
    Hold(buf, b, p, k);
    MakeMru(buf);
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
    MakeMru(buf);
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
    if (pool.head == nullptr) return true;
    // Stops at the first failure: pages not yet written stay cached and dirty.
    PageBuffer* buf = pool.head;
    do {
        if (buf->Owner == &b) {
            if (buf->Dirty && !WritePage(buf, drop)) return false;
            if (drop) Free(buf);
        }
        buf = buf->Next;
    } while (buf != pool.head);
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
