// The types the whole record store shares: the 28-byte header image, the key
// descriptor, the file block, the index page in its expanded (memory) and
// compact (disk) forms, and the constants of the file formats.
//
// ===========================================================================
// THE FILES OF THE RECORD STORE
// ===========================================================================
//
// Every number on disk is little-endian; Int32 is signed, UInt16 and UInt8
// unsigned. File offsets are signed 32-bit, so no file grows beyond
// 2 147 483 647 bytes. This comment is the description of the formats; the
// integrity checker (checker.cpp) and the tests' block writer keep their
// own copies of the constants on purpose, so that a fault here cannot hide
// itself, and refer here for the meaning.
//
// 1. File block
// -------------
// A file block is one table: a data file of fixed-size records, an index
// file holding all of its indexes (0 to MaxNrOfKeys = 100 B-trees, each
// mapping a key of at most MaxKeyLen = 30 bytes to a record number) and a
// journal that makes each update undoable. A block name is either one base
// name, or "data;index" (two base names), optionally ";work" as a third
// part for the reorganisation's work file. The extensions are upper case
// (FileExtensions in btfileio.h):
//
//   name        extension  file
//   first       .DAT       data file                      (section 2)
//   second      .IX        index file                     (section 3)
//   first       .DIA       journal                        (section 4)
//   third/first .SAV       work file of a reorganisation  (section 5)
//   first       .MSG       duplicate report of a rebuild  (section 5)
//
// In memory an open block is a TIsamFileBlock (below); element 0 of its
// Keys describes the data file, element k (1..KeyCount) index k.
//
// The header image (TIsamHeader) is one 28-byte layout that both files use:
//
//   offset size    field          data file                 index k
//   ------ ------- -------------- ------------------------- -------------------------
//   0      Int32   FreeHead       first free record slot,   first free page,
//                                 -1 = none                 -1 = none
//   4      Int32   FreeCount      slots on the free chain   pages on the free chain
//   8      Int32   SlotCount      highest record number     highest page number
//                                 handed out                allocated
//   12     Int32   SlotLen        record length             page length (PageLen)
//   16     Int32   KeyCount/Root  number of indexes (only   root page, 0 = empty tree
//                                 the low byte counts)
//   20     UInt8   InUse/AllowDup 1 = changed without       1 = duplicate keys allowed
//                                 journal, not closed yet
//   21     UInt8   (reserved)     - not stored -            not significant
//   22     Int32   EntryCount     - not stored -            entries in the tree
//   26     UInt16  PageSize       - not stored -            items per page; 0 reads as 62
//
// (HdrFreeHead .. HdrPageSize below; DataHeaderSize = 21 and
// HeaderImageSize = 28.)
//
// 2. Data file (.DAT)
// -------------------
// A sequence of SlotCount + 1 slots of SlotLen bytes (SlotLen >= MinRecordLen
// = 21); slot n starts at byte n * SlotLen.
//
//   slot 0     the header: the first 21 bytes of the header image (offsets
//              0..20 above); bytes 21..SlotLen-1 are zero.
//   slot n     a live record: the application's record, whose first four
//   (1..)      bytes (DataStatus, Int32) are 0; or a free slot: its first
//              four bytes are the link to the next free slot (Int32, -1 at
//              the end of the chain), the rest is the old record's data.
//
// Free slots form a chain through their links, headed by FreeHead; an
// addition takes the head (so deleted numbers are reused, newest first) or,
// when the chain is empty, slot SlotCount + 1. Record numbers stay stable
// and are stored in index entries and other records. The engine never reads
// DataStatus except in a rebuild, which takes a slot with DataStatus 0 for
// a live record. InUse is only ever set by a block opened without journal
// (rebuild, reorganisation); a data file with InUse 1 is not opened again
// until it has been rebuilt (ErrCannotOpenIndex).
//
// 3. Index file (.IX)
// -------------------
// A sequence of RowCount + 1 rows of RowSize bytes. Each index k owns one
// column of every row: PageLen(k) bytes at ColumnOffset(k); the columns
// follow each other in index order without gaps, so ColumnOffset(1) = 0,
// ColumnOffset(k+1) = ColumnOffset(k) + PageLen(k), RowSize = sum of the
// PageLen. Page p of index k lies at p * RowSize + ColumnOffset(k).
//
//   row 0      the headers: the 28-byte header image of index k at
//              ColumnOffset(k); every other byte of row 0 is zero.
//   row p      page p of every index that has a page p, in its column; the
//   (1..)      columns of indexes with fewer pages are zero or stale.
//
// A row of zeros is appended whenever any index needs a page number above
// RowCount; RowCount is the largest SlotCount of the indexes. Free pages of
// an index form a chain like free record slots: the first four bytes of a
// free page's column hold the link. KeyLen is not stored: it follows from
// PageLen = 6 + PageSize * (KeyLen + 9) (PageLenFor below), so the engine's
// indexes (PageSize 62) have PageLen = 62 * KeyLen + 564.
//
// A page on disk (compact form; PageHeaderSize, ItemFixedSize below):
//
//   offset          size     field
//   0               UInt16   ItemCount (0..PageSize)
//   2               Int32    LeftPage: the subtree before item 1, 0 in a leaf
//   6 + (i-1)*(KeyLen+9)     item i (1..ItemCount), in ascending key order:
//     +0            Int32      DataRef: the record number of the entry
//     +4            Int32      PageRef: the subtree between item i and i+1,
//                              0 in a leaf
//     +8            UInt8      key length (0..KeyLen)
//     +9            KeyLen     key bytes; those after the key length are not
//                              significant
//
// Only the first 6 + ItemCount * (KeyLen + 9) bytes are written when a page
// is stored; the rest of the column keeps what it held. In memory a page is
// held expanded (TIsamPage: every item with room for 30 key bytes). Every
// page but the root holds PageSize/2 to PageSize items; keys compare by the
// code points of their Windows-1252 characters, then (in an index with
// duplicates) by record number.
//
// 4. Journal (.DIA)
// -----------------
// One leading byte (not significant), then the records of the update in
// progress; a clean journal is that one byte long (JournalLeadSize). In
// save mode an update first appends the before-image of every page and
// header it is going to change and flushes the journal, then writes the data
// and index files and flushes them, and finally cuts the journal back to
// its one byte. Replaying the records in order restores the files as they
// were before the update (journal.h):
//
//   page record    (a page's compact form carrying its index number, then
//                   its page number and LeftPage; UsedPageBytes + 8 bytes)
//     0      UInt16  ItemCount of the page (1..62; also the record's type)
//     2      UInt16  index number k
//     4      2       not significant (the high half of the compact LeftPage)
//     6      ...     the ItemCount items in compact form
//     then   Int32   page number, Int32 LeftPage
//   header record  (JournalHeaderRecordSize = 36 bytes)
//     0      UInt16  1000 (JournalHeaderType)
//     2      UInt16  descriptor: 0 = data file, k = index k
//     4      28      the header image before the change
//     32     Int32   relink: the slot to put back on the free chain, -2 = none
//   end record
//     0      UInt16  2000 (JournalEndType): replay stops here
//
// 5. Work and report files (.SAV, .MSG)
// -------------------------------------
// Only the rebuild and the reorganisation (reindex.h, restruct) make them;
// they run with blocks opened without journal.
//   .SAV  The reorganisation renames the data file to the work file, copies
//         the kept records into a new data file (numbered 1, 2, 3, ... with
//         an empty free chain) and deletes the work file when it has
//         finished; after a stop the old records are in the .SAV file and a
//         new reorganisation refuses to run until it has been sorted out.
//   .MSG  Text (Windows-1252, CR LF) written by a rebuild that refused a
//         key of a unique index: per refused key the line
//         "Key:<key> KeyNr: k Ref: r not added", and when the record was
//         deleted "Data record deleted - Dump follows" and an empty line.
//         The rebuild also uses the .MSG extension for a moment as the name
//         of a scratch data file when it creates the new, empty index file.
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
// One step of a search path: the current position is just after item Pos
// of page Page (Pos 0: before item 1).
struct TPathEntry {
    std::int32_t Page = 0;  // page number in the index
    std::uint8_t Pos = 0;   // item position 0..ItemCount on that page
};

// The state of the data file (element 0 of a block's Keys) or of one index
// (element k): the header image's fields, kept in memory while the block is
// open and written back as the header (section 1 above), and the index's
// current position.
struct TIsamKeyDesc {
    std::int32_t EntryCount = 0;          // index: entries in the tree (header offset 22)
    std::int32_t FreeHead = EndOfChain;   // head of the free chain of slots or pages, -1 = empty (offset 0)
    std::int32_t FreeCount = 0;           // slots or pages on the free chain (offset 4)
    std::int32_t SlotCount = 0;           // highest record or page number handed out (offset 8)
    std::int32_t SlotLen = 0;             // data: record length; index: page length PageLen (offset 12)
    std::int32_t Root = 0;                // index: root page, 0 = empty tree (offset 16)
    std::uint16_t PageSize = MaxPageSize;  // index: items per page (offset 26)
    bool AllowDuplicates = false;         // index: several entries may carry one key (offset 20)
    bool HeaderDirty = false;             // the header in memory differs from the file's and must be written
    bool LastSlotReused = false;          // the latest allocation took its slot from the free chain
    bool ResearchAllowed = true;          // index: NextKey may find a lost position again by searching
    bool PositionValid = false;           // index: Path describes the current position
    std::uint8_t KeyLen = 0;              // index: key length 1..30, derived from PageLen and PageSize
    std::int32_t ColumnOffset = 0;        // index: byte offset of this index's column in every row
    TPathEntry Path[MaxHeight + 1];       // index: search path from the root, entries 1..PathDepth
    std::uint8_t PathDepth = 0;           // index: valid Path entries; 0 = before the first entry
};

// What the journal knows about the update in progress on a block.
struct TJournalUpdate {
    std::vector<std::int32_t> Pages;  // pages whose before-image is written
    bool HeaderJournaled = false;
    std::string Records;              // every record written in this update, as written
};

// An open file block (section 1 above): its three files and the state of
// its data file and indexes.
struct TIsamFileBlock {
    std::uint32_t Tag = 0;            // OpenTag while the block is open, 0 once closed; operations refuse others
    TIsamFileHandle DataFile;         // .DAT
    TIsamFileHandle IndexFile;        // .IX; not opened when the block has no index
    TIsamFileHandle JournalFile;      // .DIA
    std::uint8_t KeyCount = 0;        // number of indexes, 0..MaxNrOfKeys
    std::int32_t RowSize = 0;         // bytes per row of the index file: the sum of the PageLen
    std::int32_t RowCount = 0;        // highest row of the index file (row 0 holds the headers)
    std::vector<TIsamKeyDesc> Keys;   // 0 = data file, 1..KeyCount = indexes
    bool InUseMarked = false;         // the block has been changed since it was opened
    bool ReadOnly = false;            // opened read-only: every update is refused
    bool SaveMode = false;            // every update is protected by the journal (always, outside rebuilds)

    // Journal state (save mode).
    std::int64_t JournalPos = 1;    // where the next record goes
    bool JournalUnflushed = false;  // records written since the last flush
    TJournalUpdate Update;          // what the update in progress has journaled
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
