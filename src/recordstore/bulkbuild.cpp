// The sorted build of one index: entries sorted by their keys' ranks (a
// stable radix sort of the first eight bytes, then a stable sort by the
// whole key of every run that shares them, so equal keys keep their record
// order), and the tree written level by level from the leaves up.
#include "recordstore/bulkbuild.h"

#include "recordstore/btsearch.h"
#include "recordstore/slots.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

namespace isam {

namespace {

std::size_t g_budgetLimit = 0;

constexpr std::size_t kChunkBytes = std::size_t{256} << 10;  // new rows are written in runs of about this size
constexpr std::size_t kBytesPerEntry = sizeof(KeyStr) + sizeof(std::int32_t) + 16 + 2 * sizeof(std::uint32_t);

std::uint64_t HeadOf(const KeyStr& key) {
    const std::array<std::uint8_t, 256>& ranks = KeyByteRanks();
    std::uint64_t head = 0;
    const int n = std::min<int>(key.Len, 8);
    for (int i = 0; i < 8; ++i) head = (head << 8) | (i < n ? ranks[key.Chars[i]] : 0u);
    return head;
}

std::size_t HashOf(const KeyStr& key) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(key.Chars), key.Len));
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
          firstNewRow_(b.RowCount + 1), page_(static_cast<std::size_t>(desc_.SlotLen)) {}

    std::int32_t Next() const { return next_; }

    bool Put(const TIsamPage& page) {
        const std::int32_t p = next_++;
        const std::int32_t used = UsedPageBytes(page.ItemCount, desc_.KeyLen);
        if (p < firstNewRow_) {
            CompactPage(page, desc_.KeyLen, page_.data());
            return WriteAt(b_.IndexFile, SlotPosition(b_, k_, p), used, page_.data());
        }
        if (rows_ == 0) chunkFirst_ = p;
        const std::size_t rowSize = static_cast<std::size_t>(b_.RowSize);
        chunk_.resize((rows_ + 1) * rowSize, 0);
        std::uint8_t* row = chunk_.data() + rows_ * rowSize;
        CompactPage(page, desc_.KeyLen, row + desc_.ColumnOffset);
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
    : b_(b), k_(k), desc_(b.Keys[static_cast<std::size_t>(k)]),
      budget_(g_budgetLimit != 0 ? g_budgetLimit : DefaultBulkBuildBudget) {}

SortedIndexBuild::~SortedIndexBuild() = default;

void SortedIndexBuild::Clear() {
    std::vector<KeyStr>().swap(keys_);
    std::vector<std::int32_t>().swap(refs_);
    std::vector<SortEntry>().swap(order_);
    std::vector<std::uint32_t>().swap(seen_);
}

bool SortedIndexBuild::Holds(const KeyStr& key) const {
    if (desc_.AllowDuplicates || seen_.empty()) return false;
    const std::size_t mask = seen_.size() - 1;
    for (std::size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = seen_[i];
        if (slot == 0) return false;
        if (keys_[slot - 1] == key) return true;
    }
}

void SortedIndexBuild::Remember(std::uint32_t index) {
    if ((keys_.size()) * 2 > seen_.size()) {  // keep the table at most half full
        std::vector<std::uint32_t> grown(std::max<std::size_t>(64, seen_.size() * 2), 0);
        const std::size_t mask = grown.size() - 1;
        for (std::uint32_t j = 0; j < index; ++j) {
            std::size_t i = HashOf(keys_[j]) & mask;
            while (grown[i] != 0) i = (i + 1) & mask;
            grown[i] = j + 1;
        }
        seen_.swap(grown);
    }
    const std::size_t mask = seen_.size() - 1;
    std::size_t i = HashOf(keys_[index]) & mask;
    while (seen_[i] != 0) i = (i + 1) & mask;
    seen_[i] = index + 1;
}

bool SortedIndexBuild::Add(std::int32_t ref, const KeyStr& key) {
    const std::size_t table = desc_.AllowDuplicates ? 0 : std::max(seen_.size(), 4 * (refs_.size() + 1));
    if ((refs_.size() + 1) * kBytesPerEntry + table * sizeof(std::uint32_t) > budget_) return false;
    keys_.push_back(key);
    refs_.push_back(ref);
    if (!desc_.AllowDuplicates) Remember(static_cast<std::uint32_t>(keys_.size() - 1));
    return true;
}

// Entries in key order; equal keys (possible only with duplicates) in the
// order they were added, which is their record order.
void SortedIndexBuild::Sort() {
    const std::size_t n = keys_.size();
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = {HeadOf(keys_[i]), static_cast<std::uint32_t>(i)};

    // Least significant byte first; each pass is stable. A byte that is the
    // same in every entry needs no pass.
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

    // Runs that share their first eight bytes: by the whole key.
    const auto byKey = [this](const SortEntry& a, const SortEntry& b) {
        return CompareKeys(keys_[a.index], keys_[b.index]) < 0;
    };
    for (std::size_t from = 0; from < n;) {
        std::size_t to = from + 1;
        while (to < n && order_[to].head == order_[from].head) ++to;
        if (to - from > 1) std::stable_sort(order_.begin() + static_cast<std::ptrdiff_t>(from),
                                            order_.begin() + static_cast<std::ptrdiff_t>(to), byKey);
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
        it.Key = keys_[e];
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
        page.LeftPage = i == 0 ? firstChild : itemAt(pos - 1).PageRef;
        page.ItemCount = static_cast<std::uint16_t>(sizes[i]);
        for (std::size_t j = 1; j <= sizes[i]; ++j) page.Items[j] = itemAt(pos++);
        const std::int32_t pageNr = out.Next();
        if (!out.Put(page)) return false;
        if (i + 1 < sizes.size()) {
            TIsamItem between = itemAt(pos++);
            between.PageRef = pageNr + 1;  // the next page of this level
            carried.push_back(between);
        }
    }
    return true;
}

bool SortedIndexBuild::Write() {
    const std::size_t count = keys_.size();
    if (count == 0) return true;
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
