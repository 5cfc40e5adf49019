// Conversions of the shared record-store types: header images and the two
// forms of an index page.
#include "recordstore/btbase.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace isam {

// Every field is written at its fixed offset; byte 21 stays zero because `out` starts zeroed. A
// data file stores only the first 21 bytes, so EntryCount and PageSize fall away there.
HeaderBytes EncodeHeader(const TIsamHeader& h) {
    HeaderBytes out{};
    PutI32(&out[HdrFreeHead], h.FreeHead);
    PutI32(&out[HdrFreeCount], h.FreeCount);
    PutI32(&out[HdrSlotCount], h.SlotCount);
    PutI32(&out[HdrSlotLen], h.SlotLen);
    PutI32(&out[HdrRoot], h.Root);
    out[HdrFlag] = h.Flag;
    PutI32(&out[HdrEntryCount], h.EntryCount);
    PutU16(&out[HdrPageSize], h.PageSize);
    return out;
}

// Reads from all 28 bytes of the image except byte 21, so `bytes` must hold the whole image.
TIsamHeader DecodeHeader(const std::uint8_t* bytes) {
    TIsamHeader h;
    h.FreeHead = GetI32(bytes + HdrFreeHead);
    h.FreeCount = GetI32(bytes + HdrFreeCount);
    h.SlotCount = GetI32(bytes + HdrSlotCount);
    h.SlotLen = GetI32(bytes + HdrSlotLen);
    h.Root = GetI32(bytes + HdrRoot);
    h.Flag = bytes[HdrFlag];
    h.EntryCount = GetI32(bytes + HdrEntryCount);
    h.PageSize = GetU16(bytes + HdrPageSize);
    return h;
}

namespace {

// An item's compact form is laid out as the front of TIsamItem on a
// little-endian machine: DataRef, PageRef, key length, key bytes. There a
// conversion is one copy per item.
constexpr bool kItemImageIsCompact =
    std::endian::native == std::endian::little && offsetof(TIsamItem, DataRef) == ItemDataRefOffset &&
    offsetof(TIsamItem, PageRef) == ItemPageRefOffset && offsetof(TIsamItem, Key) == ItemKeyOffset &&
    offsetof(KeyStr, Len) == 0 && offsetof(KeyStr, Chars) == 1;

void CompactItem(const TIsamItem& it, int keyLen, std::uint8_t* item) {
    // The key is cut to the index's key length. The item still takes exactly keyLen + 9 bytes.
    const int len = std::min<int>(it.Key.Len, keyLen);
    if constexpr (kItemImageIsCompact) {
        CopySmall(item, &it, static_cast<std::size_t>(ItemKeyOffset + 1 + len));
    } else {
        PutI32(item + ItemDataRefOffset, it.DataRef);
        PutI32(item + ItemPageRefOffset, it.PageRef);
        std::memcpy(item + ItemKeyOffset + 1, it.Key.Chars, static_cast<std::size_t>(len));
    }
    item[ItemKeyOffset] = static_cast<std::uint8_t>(len);
    // Zeroes the rest of the key field. For example, a 5-byte key with keyLen 22 gets 17 zero
    // bytes at item offsets 14..30.
    std::memset(item + ItemKeyOffset + 1 + len, 0, static_cast<std::size_t>(keyLen - len));
}

// False when the stored key is longer than the index allows.
bool ExpandItem(const std::uint8_t* item, int keyLen, TIsamItem& it) {
    const int len = item[ItemKeyOffset];
    // A length byte above keyLen means these bytes cannot be an item of this index.
    if (len > keyLen) return false;
    if constexpr (kItemImageIsCompact) {
        // Key bytes of `it` beyond len keep whatever they held before.
        CopySmall(&it, item, static_cast<std::size_t>(ItemKeyOffset + 1 + len));
    } else {
        it.DataRef = GetI32(item + ItemDataRefOffset);
        it.PageRef = GetI32(item + ItemPageRefOffset);
        it.Key.Len = static_cast<std::uint8_t>(len);
        std::memcpy(it.Key.Chars, item + ItemKeyOffset + 1, static_cast<std::size_t>(len));
    }
    return true;
}

}  // namespace

void CompactPage(const TIsamPage& page, int keyLen, std::uint8_t* out) {
    PutU16(out + PageItemCountOffset, page.ItemCount);
    PutI32(out + PageLeftOffset, page.LeftPage);
    std::uint8_t* item = out + PageHeaderSize;
    // Item 1 starts at offset 6, and each further item starts keyLen + 9 bytes on. With keyLen 22,
    // item 2 starts at 37.
    for (int i = 1; i <= page.ItemCount; ++i, item += keyLen + ItemFixedSize) CompactItem(page.Items[i], keyLen, item);
}

bool ExpandPage(const std::uint8_t* in, int pageSize, int keyLen, TIsamPage& page) {
    const int count = GetU16(in + PageItemCountOffset);
    // Too many items rejects the page before any item is read. A later false return leaves
    // ItemCount, LeftPage and the earlier items already set.
    if (count > pageSize) return false;
    page.ItemCount = static_cast<std::uint16_t>(count);
    page.LeftPage = GetI32(in + PageLeftOffset);
    const std::uint8_t* item = in + PageHeaderSize;
    for (int i = 1; i <= count; ++i, item += keyLen + ItemFixedSize) {
        if (!ExpandItem(item, keyLen, page.Items[i])) return false;
    }
    return true;
}

TIsamHeader HeaderOf(const TIsamFileBlock& b, int d) {
    const TIsamKeyDesc& k = b.Keys[static_cast<std::size_t>(d)];
    TIsamHeader h;
    h.FreeHead = k.FreeHead;
    h.FreeCount = k.FreeCount;
    h.SlotCount = k.SlotCount;
    h.SlotLen = k.SlotLen;
    // The data file's header carries the block's index count in the Root field. EntryCount and
    // PageSize keep their zero defaults because the data file does not store them.
    if (d == 0) {
        h.Root = b.KeyCount;
        h.Flag = 0;  // InUse is written on its own
    } else {
        h.Root = k.Root;
        h.Flag = k.AllowDuplicates ? 1 : 0;
        h.EntryCount = k.EntryCount;
        h.PageSize = k.PageSize;
    }
    return h;
}

std::int64_t SlotPosition(const TIsamFileBlock& b, int d, std::int32_t s) {
    // The product is taken in 64 bits. With RowSize 2492, page 3 of an index at ColumnOffset 1928
    // lies at 3 * 2492 + 1928 = 9404.
    if (d == 0) return static_cast<std::int64_t>(s) * b.Keys[0].SlotLen;
    return static_cast<std::int64_t>(s) * b.RowSize + b.Keys[static_cast<std::size_t>(d)].ColumnOffset;
}

// Descriptor 0 is the data file, and every other number is an index in the shared index file.
TIsamFileHandle& FileOf(TIsamFileBlock& b, int d) { return d == 0 ? b.DataFile : b.IndexFile; }

}  // namespace isam
