// The types the whole record store shares: the 28-byte header image, the key
// descriptor, the file block, the index page in its expanded (memory) and
// compact (disk) forms, and the constants of the file formats.
#pragma once

#include "recordstore/btfileio.h"
#include "recordstore/efiler.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace isam {

// --- Error numbers shared by several layers -------------------------------
constexpr std::int32_t ErrPoolTooSmall = 10000;
constexpr std::int32_t ErrAddRecUndone = 10001;
constexpr std::int32_t ErrDeleteRecUndone = 10002;
constexpr std::int32_t ErrAddKeyUndone = 10003;
constexpr std::int32_t ErrDeleteKeyUndone = 10004;
constexpr std::int32_t ErrCannotOpenIndex = 10010;  // also: data file marked in use
constexpr std::int32_t ErrRecordTooShort = 10020;
constexpr std::int32_t ErrNoMemoryForKeys = 10030;
constexpr std::int32_t ErrTooManyKeysAtCreate = 10050;
constexpr std::int32_t ErrBadKeyLenAtCreate = 10055;
constexpr std::int32_t ErrBadDataFile = 10060;      // more than 100 indexes, or a header that cannot be
constexpr std::int32_t ErrReadOnlyBlock = 10065;
constexpr std::int32_t ErrCloseNotOpen = 10080;
constexpr std::int32_t ErrNoMemoryAtCreate = 10090;
constexpr std::int32_t ErrNoMemoryAtOpen = 10100;
constexpr std::int32_t ErrPageLenMismatch = 10120;
constexpr std::int32_t ErrKeyLenOutOfRange = 10121;
constexpr std::int32_t ErrPageSizeTooLarge = 10122;
constexpr std::int32_t ErrKeyTooLong = 10125;
constexpr std::int32_t ErrPutRecZero = 10130;
constexpr std::int32_t ErrDeleteRecRange = 10135;
constexpr std::int32_t ErrDamagedIndex = ErrGeneral;  // a page that cannot belong to a sound tree
constexpr std::int32_t ErrCloseIncomplete = 10160;
constexpr std::int32_t ErrKeyNumber = 10164;
constexpr std::int32_t ErrFreeChain = 10170;
constexpr std::int32_t ErrRepairFailed = 10180;
constexpr std::int32_t ErrFindKeyNotFound = 10200;
constexpr std::int32_t ErrSearchKeyNotFound = 10210;
constexpr std::int32_t ErrDeleteKeyNotFound = 10220;
constexpr std::int32_t ErrAddKeyExists = 10230;
constexpr std::int32_t ErrNextKeyEnd = 10250;
constexpr std::int32_t ErrNextKeyNoResearch = 10255;
constexpr std::int32_t ErrNetMode = 10310;
constexpr std::int32_t ErrNetModeExit = 10315;
constexpr std::int32_t ErrReadOnlyFileError = 10397;
constexpr std::int32_t ErrRepairReadOnly = 10430;
constexpr std::int32_t ErrReadOnlyJournal = 10440;
constexpr std::int32_t ErrNotOpenBlock = 10445;
constexpr std::int32_t ErrAlreadyInitialized = 10450;
constexpr std::int32_t ErrTooFewBuffers = 10451;
constexpr std::int32_t ErrNotInitialized = 10455;

// --- Format constants -----------------------------------------------------
constexpr int MaxPageSize = 62;           // items per page of every index the engine creates
constexpr int MinPageBuffers = MaxHeight;  // the cache needs one buffer per tree level
constexpr std::uint32_t OpenTag = 0x4B4C4942;  // marks a block as open
constexpr std::int32_t EndOfChain = -1;
constexpr std::int32_t NoRelink = -2;

// Header image (little-endian).
constexpr int HeaderImageSize = 28;
constexpr int DataHeaderSize = 21;  // the data file stores the first 21 bytes
constexpr int HdrFreeHead = 0;
constexpr int HdrFreeCount = 4;
constexpr int HdrSlotCount = 8;
constexpr int HdrSlotLen = 12;
constexpr int HdrRoot = 16;  // data file: KeyCount (low byte significant)
constexpr int HdrFlag = 20;  // data file: InUse; index: AllowDuplicates
constexpr int HdrEntryCount = 22;
constexpr int HdrPageSize = 26;

// Pages: ItemCount (UInt16), LeftPage (Int32), then items of KeyLen + 9 bytes:
// DataRef (Int32), PageRef (Int32), key length (UInt8), KeyLen key bytes.
constexpr int PageHeaderSize = 6;
constexpr int PageItemCountOffset = 0;
constexpr int PageLeftOffset = 2;
constexpr int ItemFixedSize = 9;
constexpr int ItemDataRefOffset = 0;
constexpr int ItemPageRefOffset = 4;
constexpr int ItemKeyOffset = 8;
constexpr int LinkSize = 4;  // a free slot's chain link

constexpr std::int32_t PageLenFor(int pageSize, int keyLen) {
    return PageHeaderSize + pageSize * (keyLen + ItemFixedSize);
}
static_assert(PageLenFor(MaxPageSize, 22) == 1928);
static_assert(PageLenFor(MaxPageSize, 0) == 564);

// --- Little-endian helpers -------------------------------------------------
inline void PutI32(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16);
    p[3] = static_cast<std::uint8_t>(u >> 24);
}
inline std::int32_t GetI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// --- Header image -----------------------------------------------------------
struct TIsamHeader {
    std::int32_t FreeHead = EndOfChain;
    std::int32_t FreeCount = 0;
    std::int32_t SlotCount = 0;
    std::int32_t SlotLen = 0;
    std::int32_t Root = 0;  // data file: KeyCount
    std::uint8_t Flag = 0;  // data file: InUse; index: AllowDuplicates
    std::int32_t EntryCount = 0;
    std::uint16_t PageSize = 0;
};
using HeaderBytes = std::array<std::uint8_t, HeaderImageSize>;
HeaderBytes EncodeHeader(const TIsamHeader& h);
TIsamHeader DecodeHeader(const std::uint8_t* bytes);

// --- Keys and pages in memory ------------------------------------------------

// Copies at most 64 bytes (a key, an item) with fixed-size moves: keys and
// items are copied on every positioning call and every page conversion, and
// a copy of unknown length costs more than the two overlapping moves that
// cover it.
inline void CopySmall(void* to, const void* from, std::size_t len) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    auto twoMoves = [&](auto width) {
        std::memcpy(d, s, width);
        std::memcpy(d + len - width, s + len - width, width);
    };
    if (len >= 32) {
        twoMoves(std::integral_constant<std::size_t, 32>{});
    } else if (len >= 16) {
        twoMoves(std::integral_constant<std::size_t, 16>{});
    } else if (len >= 8) {
        twoMoves(std::integral_constant<std::size_t, 8>{});
    } else if (len >= 4) {
        twoMoves(std::integral_constant<std::size_t, 4>{});
    } else {
        for (std::size_t i = 0; i < len; ++i) d[i] = s[i];
    }
}

struct KeyStr {
    std::uint8_t Len = 0;
    std::uint8_t Chars[MaxKeyLen] = {};

    static KeyStr From(const std::string& s) {  // cut to 30 bytes
        KeyStr k;
        k.Len = static_cast<std::uint8_t>(s.size() < MaxKeyLen ? s.size() : MaxKeyLen);
        CopySmall(k.Chars, s.data(), k.Len);
        return k;
    }
    // Puts the key into `out`, keeping out's storage.
    void CopyTo(std::string& out) const {
        out.resize(Len);
        CopySmall(out.data(), Chars, Len);
    }
    std::string str() const { return std::string(reinterpret_cast<const char*>(Chars), Len); }
    bool operator==(const KeyStr& o) const { return Len == o.Len && std::memcmp(Chars, o.Chars, Len) == 0; }
};

struct TIsamItem {
    std::int32_t DataRef = 0;
    std::int32_t PageRef = 0;
    KeyStr Key;
};

// Items are numbered 1..ItemCount; element 0 is not used.
struct TIsamPage {
    std::uint16_t ItemCount = 0;
    std::int32_t LeftPage = 0;
    TIsamItem Items[MaxPageSize + 1];
};

// The subtree left of item pos + 1: LeftPage for pos 0, else Items[pos].PageRef.
inline std::int32_t ChildRef(const TIsamPage& p, int pos) { return pos == 0 ? p.LeftPage : p.Items[pos].PageRef; }

constexpr std::int32_t UsedPageBytes(int itemCount, int keyLen) {
    return PageHeaderSize + itemCount * (keyLen + ItemFixedSize);
}
// Writes the compact form: UsedPageBytes(ItemCount, keyLen) bytes; key bytes
// after a key's length are written as zeros.
void CompactPage(const TIsamPage& page, int keyLen, std::uint8_t* out);
// Reads the compact form of `pageSize` items at most; false when the bytes
// cannot be a page of this index (too many items, a key longer than keyLen).
bool ExpandPage(const std::uint8_t* in, int pageSize, int keyLen, TIsamPage& page);

// --- Descriptors and blocks ------------------------------------------------
struct TPathEntry {
    std::int32_t Page = 0;
    std::uint8_t Pos = 0;
};

struct TIsamKeyDesc {
    std::int32_t EntryCount = 0;
    std::int32_t FreeHead = EndOfChain;
    std::int32_t FreeCount = 0;
    std::int32_t SlotCount = 0;
    std::int32_t SlotLen = 0;  // data: record length; index: page length
    std::int32_t Root = 0;
    std::uint16_t PageSize = MaxPageSize;
    bool AllowDuplicates = false;
    bool HeaderDirty = false;
    bool LastSlotReused = false;
    bool ResearchAllowed = true;
    bool PositionValid = false;
    std::uint8_t KeyLen = 0;
    std::int32_t ColumnOffset = 0;
    TPathEntry Path[MaxHeight + 1];  // 1..MaxHeight
    std::uint8_t PathDepth = 0;
};

// What the journal knows about the update in progress on a block.
struct TJournalUpdate {
    std::vector<std::int32_t> Pages;  // pages whose before-image is written
    bool HeaderJournaled = false;
    std::string Records;              // every record written in this update, as written
};

struct TIsamFileBlock {
    std::uint32_t Tag = 0;
    TIsamFileHandle DataFile;
    TIsamFileHandle IndexFile;
    TIsamFileHandle JournalFile;
    std::uint8_t KeyCount = 0;
    std::int32_t RowSize = 0;
    std::int32_t RowCount = 0;
    std::vector<TIsamKeyDesc> Keys;  // 0 = data file, 1..KeyCount = indexes
    bool InUseMarked = false;
    bool ReadOnly = false;
    bool SaveMode = false;

    // Journal state (save mode).
    std::int64_t JournalPos = 1;    // where the next record goes
    bool JournalUnflushed = false;  // records written since the last flush
    TJournalUpdate Update;
    // A repair failed: the files may be half changed and the journal holds
    // what undoes them, so no further update is allowed until the block is
    // opened again (which repairs it).
    bool RepairFailed = false;
};

// Header images of descriptor d (0 = data file) as they are stored.
TIsamHeader HeaderOf(const TIsamFileBlock& b, int d);
// Byte position of slot s of descriptor d.
std::int64_t SlotPosition(const TIsamFileBlock& b, int d, std::int32_t s);
// The file descriptor d lives in.
TIsamFileHandle& FileOf(TIsamFileBlock& b, int d);

}  // namespace isam
