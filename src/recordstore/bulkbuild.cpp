// The sorted build of one index: entries sorted by their keys' ranks (a
// stable radix sort of the first eight bytes, then every run that shares
// them by the next eight, and so on, so that equal keys keep their record
// order), and the tree written level by level from the leaves up.
#include "recordstore/bulkbuild.h"

#include "recordstore/btsearch.h"
#include "recordstore/slots.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>

namespace isam {

namespace {

std::size_t g_budgetLimit = 0;

constexpr std::size_t kChunkBytes = std::size_t{256} << 10;  // new rows are written in runs of about this size
// Besides its key: the ref, and the sort entry twice (the radix sort's two arrays).
constexpr std::size_t kBytesBesideKey = sizeof(std::int32_t) + 2 * 16;
constexpr std::size_t kReservedKeys = std::size_t{1} << 16;  // keys reserved before any is read
constexpr int kHeadBytes = 8;

std::uint64_t HashOf(const std::uint8_t* lenAndKey) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(lenAndKey) + 1, lenAndKey[0]));
}

}  // namespace

void LimitBulkBuildMemory(std::size_t bytes) { g_budgetLimit = bytes; }

// Pages in rising page numbers, the first at the index's SlotCount + 1.
// Rows the file already has get the page's used bytes in the index's
// column; new rows are gathered whole (zero beyond the column) and appended
// in runs.
class SortedIndexBuild::PageWriter {
public:
    PageWriter(TIsamFileBlock& b, int k)
        : b_(b), k_(k), desc_(b.Keys[static_cast<std::size_t>(k)]), next_(desc_.SlotCount + 1),
          firstNewRow_(b.RowCount + 1), page_(static_cast<std::size_t>(desc_.SlotLen)) {
        chunk_.reserve(kChunkBytes + static_cast<std::size_t>(b.RowSize));
    }

    std::int32_t Next() const { return next_; }

    // Where the compact form of page Next() goes; valid until Commit.
    std::uint8_t* Place() {
        if (next_ < firstNewRow_) return page_.data();
        if (rows_ == 0) chunkFirst_ = next_;
        const std::size_t rowSize = static_cast<std::size_t>(b_.RowSize);
        chunk_.resize((rows_ + 1) * rowSize, 0);
        return chunk_.data() + rows_ * rowSize + desc_.ColumnOffset;
    }

    // Page Next(), placed with `itemCount` items, is complete.
    bool Commit(int itemCount) {
        const std::int32_t p = next_++;
        if (p < firstNewRow_) {
            return WriteAt(b_.IndexFile, SlotPosition(b_, k_, p), UsedPageBytes(itemCount, desc_.KeyLen), page_.data());
        }
        ++rows_;
        return chunk_.size() < kChunkBytes || WriteChunk();
    }

    // Writes the rows gathered and takes the pages into the index's header.
    bool Finish() {
        if (!WriteChunk()) return false;
        desc_.SlotCount = next_ - 1;
        desc_.HeaderDirty = true;
        b_.RowCount = std::max(b_.RowCount, desc_.SlotCount);
        return true;
    }

private:
    bool WriteChunk() {
        if (rows_ == 0) return true;
        const std::int64_t at = static_cast<std::int64_t>(chunkFirst_) * b_.RowSize;
        const bool ok = WriteAt(b_.IndexFile, at, static_cast<std::int32_t>(chunk_.size()), chunk_.data());
        rows_ = 0;
        chunk_.clear();
        return ok;
    }

    TIsamFileBlock& b_;
    int k_;
    TIsamKeyDesc& desc_;
    std::int32_t next_;
    std::int32_t firstNewRow_;
    std::vector<std::uint8_t> page_;
    std::vector<std::uint8_t> chunk_;
    std::size_t rows_ = 0;
    std::int32_t chunkFirst_ = 0;
};

SortedIndexBuild::SortedIndexBuild(TIsamFileBlock& b, int k)
    : b_(b), k_(k), desc_(b.Keys[static_cast<std::size_t>(k)]), stride_(std::size_t{desc_.KeyLen} + 1),
      budget_(g_budgetLimit != 0 ? g_budgetLimit : DefaultBulkBuildBudget) {}

SortedIndexBuild::~SortedIndexBuild() = default;

void SortedIndexBuild::Reserve(std::size_t n) {
    // n is the header's count of records, which a damaged file may overstate
    // by far: memory is reserved for at most kReservedKeys keys up front, and
    // the vectors grow from there as keys really come.
    n = std::min({n, kReservedKeys, budget_ / (stride_ + kBytesBesideKey)});
    keyBytes_.reserve(n * stride_);
    refs_.reserve(n);
    if (!desc_.AllowDuplicates) {
        std::size_t slots = 64;
        while (slots < 2 * n) slots *= 2;
        if (slots > seen_.size() && slots * sizeof(std::uint64_t) <= budget_ / 2) seen_.assign(slots, 0);
    }
}

void SortedIndexBuild::Clear() {
    std::vector<std::uint8_t>().swap(keyBytes_);
    std::vector<std::int32_t>().swap(refs_);
    std::vector<SortEntry>().swap(order_);
    std::vector<std::uint64_t>().swap(seen_);
}

KeyStr SortedIndexBuild::KeyAt(std::size_t i) const {
    KeyStr key;
    const std::uint8_t* bytes = KeyBytes(i);
    key.Len = bytes[0];
    std::memcpy(key.Chars, bytes + 1, key.Len);
    return key;
}

// The table twice as large, every key taken placed again.
void SortedIndexBuild::Grow() {
    std::vector<std::uint64_t> grown(std::max<std::size_t>(64, seen_.size() * 2), 0);
    const std::size_t mask = grown.size() - 1;
    for (const std::uint64_t slot : seen_) {
        if (slot == 0) continue;
        std::size_t i = static_cast<std::size_t>(HashOf(KeyBytes((slot & 0xFFFFFFFFu) - 1))) & mask;
        while (grown[i] != 0) i = (i + 1) & mask;
        grown[i] = slot;
    }
    seen_.swap(grown);
}

SortedIndexBuild::Offered SortedIndexBuild::Offer(std::int32_t ref, const KeyStr& key) {
    std::uint8_t stored[MaxKeyLen + 1] = {};
    stored[0] = key.Len;
    std::memcpy(stored + 1, key.Chars, key.Len);
    const std::size_t count = refs_.size();
    std::uint64_t hash = 0;
    if (!desc_.AllowDuplicates) {
        hash = HashOf(stored);
        const std::uint64_t tag = hash & ~std::uint64_t{0xFFFFFFFFu};
        if (!seen_.empty()) {
            const std::size_t mask = seen_.size() - 1;
            for (std::size_t i = static_cast<std::size_t>(hash) & mask; seen_[i] != 0; i = (i + 1) & mask) {
                if ((seen_[i] & ~std::uint64_t{0xFFFFFFFFu}) != tag) continue;
                if (std::memcmp(KeyBytes((seen_[i] & 0xFFFFFFFFu) - 1), stored, stride_) == 0) return Offered::Held;
            }
        }
        const std::size_t slots = (count + 1) * 2 > seen_.size() ? std::max<std::size_t>(64, seen_.size() * 2)
                                                                 : seen_.size();
        if ((count + 1) * (stride_ + kBytesBesideKey) + slots * sizeof(std::uint64_t) > budget_) return Offered::Full;
        if (slots != seen_.size()) Grow();
        const std::size_t mask = seen_.size() - 1;
        std::size_t i = static_cast<std::size_t>(hash) & mask;
        while (seen_[i] != 0) i = (i + 1) & mask;
        seen_[i] = tag | (count + 1);
    } else if ((count + 1) * (stride_ + kBytesBesideKey) > budget_) {
        return Offered::Full;
    }
    keyBytes_.insert(keyBytes_.end(), stored, stored + stride_);
    refs_.push_back(ref);
    return Offered::Added;
}

// Ranks of the key's bytes from..from+7; rank 0 after its end (the rank of
// byte 0, so a key's length decides last).
std::uint64_t SortedIndexBuild::HeadAt(std::uint32_t index, int from) const {
    const std::array<std::uint8_t, 256>& ranks = KeyByteRanks();
    const std::uint8_t* bytes = KeyBytes(index);
    const int len = bytes[0];
    std::uint64_t head = 0;
    for (int i = from; i < from + kHeadBytes; ++i) head = (head << 8) | (i < len ? ranks[bytes[1 + i]] : 0u);
    return head;
}

// Entries [from, to) share the ranks of their first `depth` bytes: ordered
// by the next eight, and runs that share those by the rest; keys equal in
// every rank by length. Entries that tie keep the order they came in (the
// index breaks ties, which is what a stable sort would give).
void SortedIndexBuild::SortRun(std::size_t from, std::size_t to, int depth) {
    const auto first = order_.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = order_.begin() + static_cast<std::ptrdiff_t>(to);
    bool byLength = false;
    for (;;) {
        byLength = depth >= MaxKeyLen ||
                   std::all_of(first, last, [&](const SortEntry& e) { return KeyBytes(e.index)[0] <= depth; });
        if (byLength) {
            for (auto e = first; e != last; ++e) e->head = KeyBytes(e->index)[0];
            break;
        }
        for (auto e = first; e != last; ++e) e->head = HeadAt(e->index, depth);
        if (std::any_of(first + 1, last, [&](const SortEntry& e) { return e.head != first->head; })) break;
        depth += kHeadBytes;  // the same eight bytes in every entry: on to the next eight
    }
    std::sort(first, last, [](const SortEntry& a, const SortEntry& b) {
        return a.head != b.head ? a.head < b.head : a.index < b.index;
    });
    if (byLength) return;  // what is left to tie is equal keys
    for (std::size_t i = from; i < to;) {
        std::size_t j = i + 1;
        while (j < to && order_[j].head == order_[i].head) ++j;
        if (j - i > 1) SortRun(i, j, depth + kHeadBytes);
        i = j;
    }
}

// Entries in key order; equal keys (possible only with duplicates) in the
// order they came, which is their record order.
void SortedIndexBuild::Sort() {
    const std::size_t n = refs_.size();
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = {HeadAt(static_cast<std::uint32_t>(i), 0), static_cast<std::uint32_t>(i)};

    // The first eight bytes, least significant first; each pass is stable.
    // A byte that is the same in every entry needs no pass.
    std::vector<SortEntry> other(n);
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 257> counts{};
        for (const SortEntry& e : order_) ++counts[((e.head >> shift) & 0xFF) + 1];
        if (std::any_of(counts.begin() + 1, counts.end(), [n](std::size_t c) { return c == n; })) continue;
        for (std::size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
        for (const SortEntry& e : order_) other[counts[(e.head >> shift) & 0xFF]++] = e;
        order_.swap(other);
    }
    std::vector<SortEntry>().swap(other);

    for (std::size_t from = 0; from < n;) {
        std::size_t to = from + 1;
        while (to < n && order_[to].head == order_[from].head) ++to;
        if (to - from > 1) SortRun(from, to, kHeadBytes);
        from = to;
    }
}

// Writes one level: `count` items (the sorted entries when upper is null,
// else upper's items, each with PageRef the subtree right of it), firstChild
// the subtree left of the first. The items between two pages go to
// `carried`, each with PageRef its right page; none when the level is one page.
bool SortedIndexBuild::WriteLevel(PageWriter& out, const std::vector<TIsamItem>* upper, std::size_t count,
                                  std::int32_t firstChild, std::vector<TIsamItem>& carried) {
    const std::size_t most = desc_.PageSize;
    const std::size_t fewest = most / 2;
    auto itemAt = [&](std::size_t i) {
        if (upper != nullptr) return (*upper)[i];
        TIsamItem it;
        const std::uint32_t e = order_[i].index;
        it.DataRef = refs_[e];
        it.Key = KeyAt(e);
        return it;
    };
    // Page sizes: full pages, each followed by one carried item; a last page
    // below the least shares the items of the one before.
    std::vector<std::size_t> sizes;
    if (count <= most) {
        sizes.push_back(count);
    } else {
        const std::size_t pages = (count + 1 + most) / (most + 1);
        sizes.assign(pages, most);
        const std::size_t last = count - (pages - 1) * (most + 1);
        sizes.back() = last;
        if (last < fewest) {
            const std::size_t both = most + last;
            sizes[pages - 2] = (both + 1) / 2;
            sizes[pages - 1] = both - sizes[pages - 2];
        }
    }
    TIsamPage page;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::int32_t pageNr = out.Next();
        std::uint8_t* compact = out.Place();
        if (upper == nullptr) {  // a leaf: the stored keys are the items' key bytes as on disk
            PutU16(compact + PageItemCountOffset, static_cast<std::uint16_t>(sizes[i]));
            PutI32(compact + PageLeftOffset, 0);
            std::uint8_t* item = compact + PageHeaderSize;
            for (std::size_t j = 0; j < sizes[i]; ++j, item += ItemFixedSize + desc_.KeyLen) {
                const std::uint32_t e = order_[pos++].index;
                PutI32(item + ItemDataRefOffset, refs_[e]);
                PutI32(item + ItemPageRefOffset, 0);
                std::memcpy(item + ItemKeyOffset, KeyBytes(e), stride_);
            }
        } else {
            page.LeftPage = i == 0 ? firstChild : itemAt(pos - 1).PageRef;
            page.ItemCount = static_cast<std::uint16_t>(sizes[i]);
            for (std::size_t j = 1; j <= sizes[i]; ++j) page.Items[j] = itemAt(pos++);
            CompactPage(page, desc_.KeyLen, compact);
        }
        if (!out.Commit(static_cast<int>(sizes[i]))) return false;
        if (i + 1 < sizes.size()) {
            TIsamItem between = itemAt(pos++);
            between.PageRef = pageNr + 1;  // the next page of this level
            carried.push_back(between);
        }
    }
    return true;
}

bool SortedIndexBuild::Write() {
    const std::size_t count = refs_.size();
    if (count == 0) return true;
    std::vector<std::uint64_t>().swap(seen_);  // no longer asked
    if (desc_.Root != 0 || desc_.FreeHead != EndOfChain) {  // only an empty, new index is built this way
        SetError(ErrDamagedIndex);
        return false;
    }
    if (!MarkInUse(b_)) return false;
    Sort();
    PageWriter out(b_, k_);
    std::vector<TIsamItem> level;
    std::vector<TIsamItem> carried;
    const std::vector<TIsamItem>* upper = nullptr;
    std::size_t items = count;
    std::int32_t firstChild = 0;
    for (;;) {
        const std::int32_t firstPage = out.Next();
        if (!WriteLevel(out, upper, items, firstChild, carried)) return false;
        if (carried.empty()) break;
        level.swap(carried);
        carried.clear();
        upper = &level;
        items = level.size();
        firstChild = firstPage;
    }
    const std::int32_t root = out.Next() - 1;
    if (!out.Finish()) return false;
    desc_.Root = root;
    desc_.EntryCount = static_cast<std::int32_t>(count);
    desc_.HeaderDirty = true;
    desc_.PositionValid = false;
    Clear();
    return true;
}

}  // namespace isam
