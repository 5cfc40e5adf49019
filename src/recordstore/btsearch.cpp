// Key comparison, the tree search and the positioning operations.
#include "recordstore/btsearch.h"

#include "recordstore/pagecache.h"
#include "text/codepage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>

namespace isam {

namespace {

constexpr int kCodePageSize = 256;
constexpr std::int32_t kNotFoundFirst = 10200;
constexpr std::int32_t kNotFoundLast = 10299;

// The rank of every byte in the order of its Windows-1252 character's code
// point. Comparing ranks gives the same order as comparing the UTF-16 code
// units, since the code page maps distinct bytes to distinct BMP code points.
std::array<std::uint8_t, kCodePageSize> BuildRanks() {
    std::array<int, kCodePageSize> bytes{};
    std::iota(bytes.begin(), bytes.end(), 0);
    std::sort(bytes.begin(), bytes.end(), [](int a, int b) {
        return text::Cp1252ToUnicode(static_cast<unsigned char>(a)) <
               text::Cp1252ToUnicode(static_cast<unsigned char>(b));
    });
    std::array<std::uint8_t, kCodePageSize> ranks{};
    for (int i = 0; i < kCodePageSize; ++i) ranks[static_cast<std::size_t>(bytes[static_cast<std::size_t>(i)])] =
        static_cast<std::uint8_t>(i);
    return ranks;
}


bool IsNotFoundError(std::int32_t e) { return e >= kNotFoundFirst && e <= kNotFoundLast; }

TIsamKeyDesc& Desc(TIsamFileBlock& b, int k) { return b.Keys[static_cast<std::size_t>(k)]; }

// Descends one level: appends (page, 0) to the path.
bool PushPath(TIsamKeyDesc& desc, std::int32_t page) {
    if (desc.PathDepth >= MaxHeight) {  // deeper than any sound tree: a loop of pages
        SetError(ErrDamagedIndex);
        return false;
    }
    desc.PathDepth += 1;
    desc.Path[desc.PathDepth] = {page, 0};
    return true;
}

}  // namespace

const std::array<std::uint8_t, kCodePageSize>& KeyByteRanks() {
    static const std::array<std::uint8_t, kCodePageSize> ranks = BuildRanks();
    return ranks;
}

// Two keys differ first where their bytes differ first (the ranks are a
// one-to-one map of the bytes), so the common front is found eight bytes at
// a time and only the first differing byte is ranked.
int CompareKeys(const KeyStr& a, const KeyStr& b) {
    const auto& rank = KeyByteRanks();
    const int n = std::min(a.Len, b.Len);
    int i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr int kWord = sizeof(std::uint64_t);
        for (; i + kWord <= n; i += kWord) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, a.Chars + i, kWord);
            std::memcpy(&y, b.Chars + i, kWord);
            if (x != y) {
                i += std::countr_zero(x ^ y) / 8;  // the first differing byte in memory
                return rank[a.Chars[i]] - rank[b.Chars[i]];
            }
        }
    }
    for (; i < n; ++i) {
        if (a.Chars[i] != b.Chars[i]) return rank[a.Chars[i]] - rank[b.Chars[i]];
    }
    return a.Len - b.Len;
}

int Compare(const KeyStr& a, const KeyStr& b, std::int32_t refA, std::int32_t refB, bool dups) {
    const int c = CompareKeys(a, b);
    if (c != 0 || !dups) return c;
    return (refA > refB) - (refA < refB);
}

namespace {

constexpr int kPrefetchedProbeLevels = 3;  // the first 1 + 2 + 4 probes

// Asks for the items the first probes of a binary search over L..R may look
// at, all at once: fetched together they cost about one trip to memory
// instead of one trip per probe.
void PrefetchProbes(const TIsamPage& page, int L, int R, int levels) {
    if (levels == 0 || R < L) return;
    const int m = (L + R) / 2;
    __builtin_prefetch(&page.Items[m].Key);
    PrefetchProbes(page, L, m - 1, levels - 1);
    PrefetchProbes(page, m + 1, R, levels - 1);
}

// All of a page aid's packed bytes, a line at a time (eight entries to a
// line, at most eight lines), so that the search waits for memory about once.
void PrefetchPacked(const KeyPrefixes& aid, int n) {
    constexpr int kCacheLineBytes = 64;
    constexpr int kPerLine = kCacheLineBytes / sizeof(std::uint64_t);
    for (int i = 1; i < n; i += kPerLine) __builtin_prefetch(&aid.Packed[i]);
    __builtin_prefetch(&aid.Packed[n]);
}

}  // namespace

namespace {

// The binary search over items 1..n of the page.
PageSearch SearchItems(const TIsamPage& page, int n, const KeyStr& key, std::int32_t ref, bool dups) {
    PrefetchProbes(page, 1, n, kPrefetchedProbeLevels);
    PageSearch s;
    s.L = 1;
    s.R = n;
    while (s.R >= s.L) {
        s.M = (s.L + s.R) / 2;
        const int c = Compare(key, page.Items[s.M].Key, ref, page.Items[s.M].DataRef, dups);
        if (c <= 0) s.R = s.M - 1;
        if (c >= 0) s.L = s.M + 1;
    }
    s.Found = s.L - s.R >= 2;
    return s;
}

}  // namespace

PageSearch SearchPage(const TIsamPage& page, const KeyStr& key, std::int32_t ref, bool dups) {
    return SearchItems(page, page.ItemCount, key, ref, dups);
}

// Both the key and every item share the page's common front, so they are
// ordered by what follows it. Where the packed bytes of the two differ, they
// differ as the keys do: at a position both keys reach, the ranks order the
// bytes as the key order does; at a position only one of them reaches, the
// other is padded with rank 0 and is the shorter key, with nothing but rank-0
// bytes (if any) in the other key between its end and that position, so it
// sorts first either way. Equal packed bytes leave it to the whole keys.
// Every probe thus has the sign SearchPage's probe has, and the search ends
// where SearchPage's does.
PageSearch SearchBuffer(PageBuffer& buf, const KeyStr& key, std::int32_t ref, bool dups) {
    return SearchBuffer(buf, key, RankedKey(key), ref, dups);
}

PageSearch SearchBuffer(PageBuffer& buf, const KeyStr& key, const RankedKey& ranked, std::int32_t ref, bool dups) {
    KeyPrefixes& aid = buf.Prefixes;
    const TIsamPage& page = buf.Page;
    if (!aid.Valid) {
        if (aid.Searches < SearchesBeforeBuild) {
            ++aid.Searches;
            return SearchPage(page, key, ref, dups);
        }
        BuildKeyPrefixes(page, aid);
    }
    // The item count is taken from the aid, which sits in the buffer's first
    // line, rather than from the page's header.
    const int common = aid.CommonLen;
    if (!aid.Useful || aid.ItemCount == 0 || key.Len < common || std::memcmp(key.Chars, aid.Common, common) != 0)
        return SearchItems(page, aid.ItemCount, key, ref, dups);
    PrefetchPacked(aid, aid.ItemCount);
    const std::uint64_t packed = ranked.PackedFrom(common);
    const bool keyFits = FitsPacked(aid, key.Len);
    PageSearch s;
    s.Aided = true;
    s.L = 1;
    s.R = aid.ItemCount;
    while (s.R >= s.L) {
        s.M = (s.L + s.R) / 2;
        const std::uint64_t other = aid.Packed[s.M];
        if (packed != other) {
            // The usual step, written so that it needs no jump that the
            // processor would have to guess (the direction is random).
            const int less = -static_cast<int>(packed < other);  // all ones or zero
            s.R = (less & (s.M - 1)) | (~less & s.R);
            s.L = (less & s.L) | (~less & (s.M + 1));
            continue;
        }
        int c = 0;
        if (keyFits && key.Len == aid.Lens[s.M]) {  // the same key
            const std::int32_t other = aid.DataRefs[s.M];
            c = dups ? (ref > other) - (ref < other) : 0;
        } else {
            c = Compare(key, page.Items[s.M].Key, ref, page.Items[s.M].DataRef, dups);
        }
        if (c <= 0) s.R = s.M - 1;
        if (c >= 0) s.L = s.M + 1;
    }
    s.Found = s.L - s.R >= 2;
    return s;
}

namespace {

// Search, also handing back the buffer of the last page it read.
bool SearchPath(TIsamFileBlock& b, int k, std::int32_t& ref, const KeyStr& key, PageBuffer*& last) {
    last = nullptr;
    TIsamKeyDesc& desc = Desc(b, k);
    desc.PositionValid = false;
    desc.PathDepth = 0;
    bool found = false;
    const RankedKey ranked(key);
    std::int32_t a = desc.Root;
    while (a != 0 && !found) {
        if (!PushPath(desc, a)) return false;
        PageBuffer* buf = GetPage(b, a, k);
        if (buf == nullptr) return false;
        last = buf;
        const TIsamPage& page = buf->Page;
        const PageSearch s = SearchBuffer(*buf, key, ranked, ref, desc.AllowDuplicates);
        // The references come from where the search has just read: the aid's
        // entries, or the items (the left page from the aid when there is one).
        const KeyPrefixes& aid = buf->Prefixes;
        if (s.Found) {
            ref = s.Aided ? aid.DataRefs[s.M] : page.Items[s.M].DataRef;
            desc.Path[desc.PathDepth].Pos = static_cast<std::uint8_t>(s.M);
            found = true;
        } else {
            desc.Path[desc.PathDepth].Pos = static_cast<std::uint8_t>(s.R);
            if (s.R == 0) {
                a = aid.Valid ? aid.LeftPage : page.LeftPage;
            } else {
                a = s.Aided ? aid.PageRefs[s.R] : page.Items[s.R].PageRef;
            }
        }
    }
    if (!found) {
        while (desc.PathDepth > 0 && desc.Path[desc.PathDepth].Pos == 0) desc.PathDepth -= 1;
    }
    desc.PositionValid = true;
    IsamSucceeded = found;
    return found;
}

// After a search for the first entry of a key in an index with duplicates
// that stopped just before it, NextKeyCore's step to the next entry, taken
// here through the search aid of the leaf the search ended on when that
// entry is on the same leaf. The leaf is the most recently used page, so
// fetching it again would change nothing. Sets `equal` to whether that entry
// has the key (and ref to its record); false when the step must be left to
// NextKeyCore.
bool StepWithinLeaf(TIsamKeyDesc& desc, const PageBuffer* last, const KeyStr& key, std::int32_t& ref, bool& equal) {
    if (last == nullptr || desc.PathDepth == 0 || desc.Path[desc.PathDepth].Page != last->PageNr) return false;
    const KeyPrefixes& aid = last->Prefixes;
    const int pos = desc.Path[desc.PathDepth].Pos;
    if (!aid.Valid || pos < 1 || pos >= aid.ItemCount || aid.PageRefs[pos] != 0) return false;
    const int next = pos + 1;
    const int common = aid.CommonLen;
    if (key.Len < common || std::memcmp(key.Chars, aid.Common, common) != 0) {
        equal = false;  // the entry has the page's common front and the key has not
    } else if (FitsPacked(aid, key.Len)) {
        equal = key.Len == aid.Lens[next] && PackKeyBytes(key, common) == aid.Packed[next];
    } else {
        equal = last->Page.Items[next].Key == key;
    }
    desc.Path[desc.PathDepth].Pos = static_cast<std::uint8_t>(next);
    desc.PositionValid = true;
    IsamSucceeded = true;
    if (equal) ref = aid.DataRefs[next];
    return true;
}

}  // namespace

bool Search(TIsamFileBlock& b, int k, std::int32_t& ref, const KeyStr& key) {
    PageBuffer* last = nullptr;
    return SearchPath(b, k, ref, key, last);
}

void NextKeyCore(TIsamFileBlock& b, int k, std::int32_t& ref, KeyStr& key) {
    TIsamKeyDesc& desc = Desc(b, k);
    if (!desc.PositionValid) {
        if (!desc.ResearchAllowed) {
            SetError(ErrNextKeyNoResearch);
            return;
        }
        // Find the place of the last entry the caller received again.
        Search(b, k, ref, key);
        if (IsamError != 0) return;
        IsamSucceeded = true;
    }
    desc.PositionValid = false;

    // The buffer of the page at the top of the path: the last page fetched,
    // so it stays valid without being looked up again.
    PageBuffer* top = nullptr;
    std::int32_t a = desc.Root;
    if (desc.PathDepth > 0) {
        top = GetPage(b, desc.Path[desc.PathDepth].Page, k);
        if (top == nullptr) return;
        a = ChildRef(top->Page, desc.Path[desc.PathDepth].Pos);
    }
    while (a != 0) {
        if (!PushPath(desc, a)) return;
        top = GetPage(b, a, k);
        if (top == nullptr) return;
        a = top->Page.LeftPage;
    }

    if (desc.PathDepth > 0) {
        PageBuffer* buf = top;
        while (desc.PathDepth >= 2 && desc.Path[desc.PathDepth].Pos >= buf->Page.ItemCount) {
            desc.PathDepth -= 1;
            buf = GetPage(b, desc.Path[desc.PathDepth].Page, k);
            if (buf == nullptr) return;
        }
        const int pos = desc.Path[desc.PathDepth].Pos;
        if (pos < buf->Page.ItemCount) {
            desc.Path[desc.PathDepth].Pos = static_cast<std::uint8_t>(pos + 1);
            key = buf->Page.Items[pos + 1].Key;
            ref = buf->Page.Items[pos + 1].DataRef;
        } else {
            desc.PathDepth = 0;
        }
    }
    desc.PositionValid = true;
    if (desc.PathDepth == 0) {
        SetError(ErrNextKeyEnd);
    } else {
        IsamSucceeded = true;
    }
}

void ClearKeyCore(TIsamFileBlock& b, int k) {
    TIsamKeyDesc& desc = Desc(b, k);
    desc.PathDepth = 0;
    desc.PositionValid = true;
}

void FindKeyCore(TIsamFileBlock& b, int k, std::int32_t& ref, const KeyStr& key) {
    ref = 0;
    PageBuffer* last = nullptr;
    bool found = SearchPath(b, k, ref, key, last);
    if (!found && IsamError == 0 && Desc(b, k).AllowDuplicates) {
        // The search stopped just before the first entry with this key.
        bool equal = false;
        std::int32_t nextRef = ref;
        if (StepWithinLeaf(Desc(b, k), last, key, nextRef, equal)) {
            found = equal;
            if (equal) ref = nextRef;
        } else {
            KeyStr nextKey = key;
            NextKeyCore(b, k, nextRef, nextKey);
            if (IsamSucceeded && nextKey == key) {
                found = true;
                ref = nextRef;
            }
        }
    }
    if (found) {
        IsamSucceeded = true;
    } else if (IsamError == 0 || IsNotFoundError(IsamError)) {
        SetError(ErrFindKeyNotFound);
    } else {
        IsamSucceeded = false;
    }
}

void SearchKeyCore(TIsamFileBlock& b, int k, std::int32_t& ref, KeyStr& key) {
    ref = 0;
    bool found = Search(b, k, ref, key);
    if (!found && IsamError == 0) {
        NextKeyCore(b, k, ref, key);
        found = IsamSucceeded;
    }
    if (found) {
        IsamSucceeded = true;
    } else if (IsamError == 0 || IsNotFoundError(IsamError)) {
        SetError(ErrSearchKeyNotFound);
    } else {
        IsamSucceeded = false;
    }
}

}  // namespace isam
