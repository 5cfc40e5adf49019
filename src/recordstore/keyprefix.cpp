// Making the per-page search aid of packed key bytes (see keyprefix.h).
#include "recordstore/keyprefix.h"

#include "recordstore/btsearch.h"

#include <algorithm>
#include <cstring>

namespace isam {

namespace {

constexpr int kBitsPerByte = 8;

// Length of the front a and b share.
int SharedFront(const KeyStr& a, const KeyStr& b, int limit) {
    int i = 0;
    while (i < limit && i < a.Len && i < b.Len && a.Chars[i] == b.Chars[i]) ++i;
    return i;
}

}  // namespace

std::uint64_t PackKeyBytes(const KeyStr& key, int from) {
    const auto& rank = KeyByteRanks();
    const int n = std::clamp(key.Len - from, 0, KeyPrefixBytes);
    if (n == 0) return 0;
    std::uint64_t packed = 0;
    for (int i = 0; i < n; ++i) packed = (packed << kBitsPerByte) | rank[key.Chars[from + i]];
    return packed << (kBitsPerByte * (KeyPrefixBytes - n));  // rank 0 past the end
}

RankedKey::RankedKey(const KeyStr& key) {
    const auto& rank = KeyByteRanks();
    for (int i = 0; i < key.Len; ++i) Ranks[i] = rank[key.Chars[i]];
}

void BuildKeyPrefixes(const TIsamPage& page, KeyPrefixes& out) {
    // The front shared with the first key, checked against every key, so
    // that it holds for every item whatever order the page is in.
    int common = page.ItemCount > 0 ? page.Items[1].Key.Len : 0;
    for (int i = 2; i <= page.ItemCount && common > 0; ++i)
        common = SharedFront(page.Items[1].Key, page.Items[i].Key, common);
    out.CommonLen = static_cast<std::uint8_t>(common);
    out.ItemCount = page.ItemCount;
    out.LeftPage = page.LeftPage;
    if (common > 0) std::memcpy(out.Common, page.Items[1].Key.Chars, static_cast<std::size_t>(common));
    for (int i = 1; i <= page.ItemCount; ++i) {
        out.Lens[i] = page.Items[i].Key.Len;
        out.Packed[i] = PackKeyBytes(page.Items[i].Key, common);
        out.DataRefs[i] = page.Items[i].DataRef;
        out.PageRefs[i] = page.Items[i].PageRef;
    }
    int unresolved = 0;  // neighbours with the same packed bytes that are not the same key
    for (int i = 2; i <= page.ItemCount; ++i) {
        const bool sameKey = out.Lens[i] == out.Lens[i - 1] && FitsPacked(out, out.Lens[i]);
        if (out.Packed[i] == out.Packed[i - 1] && !sameKey) ++unresolved;
    }
    out.Useful = unresolved * UnresolvedPairsShare <= page.ItemCount;
    out.Valid = true;
}

}  // namespace isam
