// The search aid of a cached index page: for every item, eight bytes of its
// key packed into one integer, so that a binary search over the page reads a
// compact array instead of the items themselves and compares whole keys only
// where those eight bytes are equal.
//
// The aid lives only in the page cache's expanded form of a page, never on
// disk. The bytes packed are those after the front that every key of the page
// shares (its "common front"), each replaced by its rank in the key order and
// the first one placed highest; a key shorter than the eight bytes is padded
// with rank 0. For a key that shares the page's common front, comparing its
// packed bytes with an item's gives the sign of the full comparison whenever
// the two differ (see SearchWithPrefixes in btsearch.cpp).
#pragma once

#include "recordstore/btbase.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace isam {

constexpr int KeyPrefixBytes = 8;  // bytes packed into one std::uint64_t
static_assert(KeyPrefixBytes == sizeof(std::uint64_t));

struct KeyPrefixes {
    // What a search reads first, kept together in one cache line with the
    // buffer's own fields.
    bool Valid = false;      // false: the page changed since the aid was made
    // False when too many neighbouring keys have the same packed bytes (keys
    // that go on alike past the packed bytes): a search would compare most
    // keys whole anyway, and searches the items themselves.
    bool Useful = false;
    std::uint8_t Searches = 0;  // searches of the page since it changed, up to SearchesBeforeBuild
    std::uint8_t CommonLen = 0;  // length of the front every key of the page shares
    std::uint16_t ItemCount = 0;  // the page's item count and left page when the aid was made
    std::int32_t LeftPage = 0;
    std::uint8_t Common[MaxKeyLen] = {};  // the front every key of the page shares
    std::uint8_t Lens[MaxPageSize + 1] = {};  // per item, 1..ItemCount: the key's length
    // Per item, 1..ItemCount: the packed bytes (eight to a cache line, so
    // that the whole array is asked for at once) and the item's record and
    // page references.
    std::uint64_t Packed[MaxPageSize + 1] = {};
    std::int32_t DataRefs[MaxPageSize + 1] = {};
    std::int32_t PageRefs[MaxPageSize + 1] = {};
};

// True when a key of length `len` lies whole within the common front and
// the packed bytes: two such keys with equal packed bytes and equal lengths
// are equal.
inline bool FitsPacked(const KeyPrefixes& p, int len) { return len <= p.CommonLen + KeyPrefixBytes; }

// The aid is not used when more than one in this many neighbouring pairs of
// items can only be told apart by their whole keys.
constexpr int UnresolvedPairsShare = 4;

// A page read once and left is not worth the aid: it is made at the second
// search of a page after the page was read or changed.
constexpr std::uint8_t SearchesBeforeBuild = 1;

inline void InvalidatePrefixes(KeyPrefixes& p) {
    p.Valid = false;
    p.Searches = 0;
}

// The packed bytes of `key` from position `from` on.
std::uint64_t PackKeyBytes(const KeyStr& key, int from);

// A key with every byte replaced by its rank once, for the packed bytes of
// every level of a search: rank 0 after the key's end, as far as eight bytes
// past the longest key.
struct RankedKey {
    std::uint8_t Ranks[MaxKeyLen + KeyPrefixBytes] = {};
    explicit RankedKey(const KeyStr& key);
    // The same as PackKeyBytes(key, from).
    std::uint64_t PackedFrom(int from) const {
        std::uint64_t packed = 0;  // the first rank is the highest byte
        std::memcpy(&packed, Ranks + from, sizeof packed);
        if constexpr (std::endian::native == std::endian::little) packed = __builtin_bswap64(packed);
        return packed;
    }
};

// Makes the aid for the page as it is now.
void BuildKeyPrefixes(const TIsamPage& page, KeyPrefixes& out);

}  // namespace isam
