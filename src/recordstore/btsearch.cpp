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

}  // namespace

PageSearch SearchPage(const TIsamPage& page, const KeyStr& key, std::int32_t ref, bool dups) {
    PrefetchProbes(page, 1, page.ItemCount, kPrefetchedProbeLevels);
    PageSearch s;
    s.L = 1;
    s.R = page.ItemCount;
    while (s.R >= s.L) {
        s.M = (s.L + s.R) / 2;
        const int c = Compare(key, page.Items[s.M].Key, ref, page.Items[s.M].DataRef, dups);
        if (c <= 0) s.R = s.M - 1;
        if (c >= 0) s.L = s.M + 1;
    }
    s.Found = s.L - s.R >= 2;
    return s;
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
    KeyPrefixes& aid = buf.Prefixes;
    const TIsamPage& page = buf.Page;
    if (!aid.Valid) {
        if (aid.Searches < SearchesBeforeBuild) {
            ++aid.Searches;
            return SearchPage(page, key, ref, dups);
        }
        BuildKeyPrefixes(page, aid);
    }
    const int common = aid.CommonLen;
    if (page.ItemCount == 0 || key.Len < common || std::memcmp(key.Chars, aid.Common, common) != 0)
        return SearchPage(page, key, ref, dups);
    const std::uint64_t packed = PackKeyBytes(key, common);
    const bool keyFits = FitsPacked(aid, key.Len);
    PageSearch s;
    s.L = 1;
    s.R = page.ItemCount;
    while (s.R >= s.L) {
        s.M = (s.L + s.R) / 2;
        const KeyPrefixes::Entry& item = aid.Entries[s.M];
        const std::uint64_t other = item.Packed;
        int c = 0;
        if (packed != other) {
            c = packed < other ? -1 : 1;
        } else if (keyFits && key.Len == aid.Lens[s.M]) {  // the same key
            c = dups ? (ref > item.DataRef) - (ref < item.DataRef) : 0;
        } else {
            c = Compare(key, page.Items[s.M].Key, ref, page.Items[s.M].DataRef, dups);
        }
        if (c <= 0) s.R = s.M - 1;
        if (c >= 0) s.L = s.M + 1;
    }
    s.Found = s.L - s.R >= 2;
    return s;
}

bool Search(TIsamFileBlock& b, int k, std::int32_t& ref, const KeyStr& key) {
    TIsamKeyDesc& desc = Desc(b, k);
    desc.PositionValid = false;
    desc.PathDepth = 0;
    bool found = false;
    std::int32_t a = desc.Root;
    while (a != 0 && !found) {
        if (!PushPath(desc, a)) return false;
        PageBuffer* buf = GetPage(b, a, k);
        if (buf == nullptr) return false;
        const TIsamPage& page = buf->Page;
        const PageSearch s = SearchBuffer(*buf, key, ref, desc.AllowDuplicates);
        const KeyPrefixes& aid = buf->Prefixes;  // when valid, holds the references too
        if (s.Found) {
            ref = aid.Valid ? aid.Entries[s.M].DataRef : page.Items[s.M].DataRef;
            desc.Path[desc.PathDepth].Pos = static_cast<std::uint8_t>(s.M);
            found = true;
        } else {
            desc.Path[desc.PathDepth].Pos = static_cast<std::uint8_t>(s.R);
            a = !aid.Valid || s.R == 0 ? ChildRef(page, s.R) : aid.Entries[s.R].PageRef;
        }
    }
    if (!found) {
        while (desc.PathDepth > 0 && desc.Path[desc.PathDepth].Pos == 0) desc.PathDepth -= 1;
    }
    desc.PositionValid = true;
    IsamSucceeded = found;
    return found;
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
    bool found = Search(b, k, ref, key);
    if (!found && IsamError == 0 && Desc(b, k).AllowDuplicates) {
        // The search stopped just before the first entry with this key.
        std::int32_t nextRef = ref;
        KeyStr nextKey = key;
        NextKeyCore(b, k, nextRef, nextKey);
        if (IsamSucceeded && nextKey == key) {
            found = true;
            ref = nextRef;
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
