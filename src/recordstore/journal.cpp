// The before-image journal: writing records during an update, cutting the
// journal back when the update is complete, and replaying it to undo one.
//
// Relinking. When an update takes a slot from a free chain, the slot's chain
// link is overwritten by the new contents. The header record carries a relink
// value: replay writes it back as the link of the slot the header image names
// as its free-chain head. An index update may take several pages from the
// chain (a split that climbs to the root), so a header record is written for
// every page taken: the first holds the header from before the update, each
// later one the header just before its page was taken. Replay applies the
// records in reverse order: every taken page gets its link back, and the
// header from before the update is the one written last. The same mechanism
// restores a deleted record's DataStatus (see DeleteRecCore). The record
// format is unchanged; a journal holding each object once replays as before.
#include "recordstore/journal.h"

#include "recordstore/slots.h"

#include <algorithm>
#include <vector>

namespace isam {

namespace {

// A journal of one update is small; anything larger than this is not one.
constexpr std::int64_t kMaxJournalBytes = 64 * 1024 * 1024;
constexpr std::uint8_t kLeadByte = 0;
constexpr const char* kNewJournalExt = "JNL";  // a journal being made

bool AppendRecord(TIsamFileBlock& b, const std::uint8_t* bytes, std::int32_t length) {
    if (!WriteAt(b.JournalFile, b.JournalPos, length, bytes)) return false;
    b.JournalPos += length;
    b.JournalUnflushed = true;
    b.Update.Records.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return true;
}

enum class ReplayEnd { Exhausted, Marker, Failed };

struct JournalRecord {
    std::uint16_t Type = 0;
    std::uint16_t Number = 0;  // index number or descriptor
    std::size_t Offset = 0;    // of the record within the journal bytes
};

bool Fail(std::int32_t error) {
    SetError(error);
    return false;
}

// Splits the journal into records. A record cut short ends the journal as
// its end of file would; an unknown type, or a record naming an index or
// item count this block cannot have, makes it unreadable.
ReplayEnd ParseJournal(const TIsamFileBlock& b, const std::vector<std::uint8_t>& bytes,
                       std::vector<JournalRecord>& records) {
    constexpr std::size_t kTypeAndNumber = 4;
    std::size_t pos = JournalLeadSize;
    for (;;) {
        if (bytes.size() < pos + 2) return ReplayEnd::Exhausted;
        JournalRecord rec;
        rec.Type = GetU16(&bytes[pos]);
        rec.Offset = pos;
        if (rec.Type == JournalEndType) return ReplayEnd::Marker;
        const bool header = rec.Type == JournalHeaderType;
        if (!header && (rec.Type < 1 || rec.Type > MaxPageSize)) {
            Fail(ErrRepairFailed);
            return ReplayEnd::Failed;
        }
        if (bytes.size() < pos + kTypeAndNumber) return ReplayEnd::Exhausted;
        rec.Number = GetU16(&bytes[pos + 2]);
        const bool knownIndex = rec.Number >= 1 && rec.Number <= b.KeyCount;
        if (header ? rec.Number > b.KeyCount : !knownIndex || rec.Type > b.Keys[rec.Number].PageSize) {
            Fail(ErrRepairFailed);
            return ReplayEnd::Failed;
        }
        const std::size_t length =
            header ? JournalHeaderRecordSize
                   : static_cast<std::size_t>(UsedPageBytes(rec.Type, b.Keys[rec.Number].KeyLen)) +
                         JournalPageTrailerSize;
        if (bytes.size() < pos + length) return ReplayEnd::Exhausted;
        records.push_back(rec);
        pos += length;
    }
}

bool ReplayPage(TIsamFileBlock& b, const std::uint8_t* rec, int k, int itemCount) {
    const TIsamKeyDesc& desc = b.Keys[static_cast<std::size_t>(k)];
    const std::int32_t used = UsedPageBytes(itemCount, desc.KeyLen);
    const std::int32_t pageNr = GetI32(rec + used);
    const std::int32_t leftPage = GetI32(rec + used + 4);
    if (pageNr < 1 || pageNr > b.RowCount) return Fail(ErrRepairFailed);
    std::vector<std::uint8_t> image(rec, rec + used);
    PutU16(&image[PageItemCountOffset], static_cast<std::uint16_t>(itemCount));
    PutI32(&image[PageLeftOffset], leftPage);
    return WriteAt(b.IndexFile, SlotPosition(b, k, pageNr), used, image.data());
}

bool ImageFitsDescriptor(const TIsamFileBlock& b, int d, const TIsamHeader& image) {
    const TIsamKeyDesc& desc = b.Keys[static_cast<std::size_t>(d)];
    if (image.SlotLen != desc.SlotLen || image.SlotCount < 0) return false;
    if (d == 0) return (image.Root & 0xFF) == b.KeyCount;
    const int pageSize = image.PageSize == 0 ? MaxPageSize : image.PageSize;
    return pageSize == desc.PageSize && image.Root >= 0 && image.Root <= image.SlotCount;
}

bool ReplayHeader(TIsamFileBlock& b, const std::uint8_t* rec, int d) {
    const TIsamHeader image = DecodeHeader(rec + 4);
    const std::int32_t relink = GetI32(rec + 4 + HeaderImageSize);
    if (!ImageFitsDescriptor(b, d, image)) return Fail(ErrRepairFailed);
    TIsamKeyDesc& desc = b.Keys[static_cast<std::size_t>(d)];
    if (relink != NoRelink) {
        // The slot the image names as its chain head had been taken; give it
        // its link back and make it the head again.
        const std::int32_t slot = image.FreeHead;
        if (slot < 1 || slot > image.SlotCount) return Fail(ErrRepairFailed);
        desc.FreeHead = relink;
        if (!FreeSlot(b, d, slot)) return false;
    }
    desc.FreeHead = image.FreeHead;
    desc.FreeCount = image.FreeCount;
    desc.SlotCount = image.SlotCount;
    if (d > 0) {
        desc.Root = image.Root;
        desc.AllowDuplicates = image.Flag != 0;
        desc.EntryCount = image.EntryCount;
        desc.PositionValid = false;
    }
    desc.HeaderDirty = false;
    return d == 0 ? WriteDataHeader(b) : WriteKeyHeader(b, d);
}

// After an undo the files hold no slot or row the headers do not count.
bool CutFilesToHeaders(TIsamFileBlock& b, bool dataReplayed, bool indexReplayed) {
    if (dataReplayed) {
        const std::int64_t expected = static_cast<std::int64_t>(b.Keys[0].SlotCount + 1LL) * b.Keys[0].SlotLen;
        std::int64_t size = 0;
        if (!FileSize(b.DataFile, size)) return false;
        if (size > expected && !TruncateFile(b.DataFile, expected)) return false;
    }
    if (indexReplayed) {
        std::int32_t rows = 0;
        for (int k = 1; k <= b.KeyCount; ++k) rows = std::max(rows, b.Keys[static_cast<std::size_t>(k)].SlotCount);
        b.RowCount = rows;
        const std::int64_t expected = (static_cast<std::int64_t>(rows) + 1) * b.RowSize;
        std::int64_t size = 0;
        if (!FileSize(b.IndexFile, size)) return false;
        if (size > expected && !TruncateFile(b.IndexFile, expected)) return false;
    }
    return true;
}

ReplayEnd Replay(TIsamFileBlock& b) {
    ForgetBlock(b);
    if (!WriteAt(b.JournalFile, 0, JournalLeadSize, &kLeadByte)) return ReplayEnd::Failed;
    std::int64_t size = 0;
    if (!FileSize(b.JournalFile, size)) return ReplayEnd::Failed;
    if (size > kMaxJournalBytes) {
        Fail(ErrRepairFailed);
        return ReplayEnd::Failed;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > JournalLeadSize &&
        !ReadAt(b.JournalFile, JournalLeadSize, static_cast<std::int32_t>(size - JournalLeadSize),
                bytes.data() + JournalLeadSize)) {
        return ReplayEnd::Failed;
    }
    std::vector<JournalRecord> records;
    const ReplayEnd end = ParseJournal(b, bytes, records);
    if (end == ReplayEnd::Failed) return end;

    bool dataReplayed = false;
    bool indexReplayed = false;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const std::uint8_t* rec = &bytes[it->Offset];
        bool ok = false;
        if (it->Type == JournalHeaderType) {
            ok = ReplayHeader(b, rec, it->Number);
            (it->Number == 0 ? dataReplayed : indexReplayed) = true;
        } else {
            ok = ReplayPage(b, rec, it->Number, it->Type);
            b.Keys[it->Number].PositionValid = false;
        }
        if (!ok) return ReplayEnd::Failed;
    }
    if (!CutFilesToHeaders(b, dataReplayed, indexReplayed)) return ReplayEnd::Failed;
    return end;
}

bool FlushFiles(TIsamFileBlock& b) {
    if (b.Keys[0].HeaderDirty) {
        b.Keys[0].HeaderDirty = false;
        if (!WriteDataHeader(b)) return false;
    }
    if (FlushFile(b.DataFile) == FlushResult::Failed) return false;
    return b.KeyCount == 0 || FlushFile(b.IndexFile) != FlushResult::Failed;
}

// Writes this update's records back at the start of the journal, for when
// cutting the journal back failed half way.
void RestoreJournal(TIsamFileBlock& b) {
    const std::string& r = b.Update.Records;
    if (!r.empty() && WriteAt(b.JournalFile, JournalLeadSize, static_cast<std::int32_t>(r.size()), r.data())) {
        FlushFile(b.JournalFile);
    }
}

// A new journal is written with its lead byte under a work name and renamed
// into place: a stop half way never leaves a journal of 0 bytes, which would
// keep the block from being opened.
bool CreateJournalFile(TIsamFileBlock& b, const std::string& blockName) {
    TIsamFileHandle work;
    work.SetName(ForceExt(SplitName(blockName).first, kNewJournalExt));
    if (!CreateNew(work)) return false;
    const bool written = WriteAt(work, 0, JournalLeadSize, &kLeadByte) && FlushFile(work) != FlushResult::Failed;
    const bool closed = CloseFile(work);
    if (written && closed && RenameFile(work.Name, b.JournalFile.Name)) {
        FlushDirectoryOf(b.JournalFile.Name);
        return true;
    }
    const bool succeeded = IsamSucceeded;
    const std::int32_t error = IsamError;
    DeleteFileNamed(work.Name);
    IsamSucceeded = succeeded;
    IsamError = error;
    return false;
}

}  // namespace

void BeginUpdate(TIsamFileBlock& b) {
    b.Update.Pages.clear();
    b.Update.HeaderJournaled = false;
    b.Update.Records.clear();
}

bool JournalPage(TIsamFileBlock& b, PageBuffer& buf) {
    if (!b.SaveMode) return true;
    auto& pages = b.Update.Pages;
    if (std::find(pages.begin(), pages.end(), buf.PageNr) != pages.end()) return true;
    const int count = buf.Page.ItemCount;
    if (count < 1) return Fail(ErrDamagedIndex);  // an empty page is never part of a tree
    const int keyLen = b.Keys[buf.KeyNr].KeyLen;
    const std::int32_t used = UsedPageBytes(count, keyLen);
    std::vector<std::uint8_t> rec(static_cast<std::size_t>(used + JournalPageTrailerSize));
    CompactPage(buf.Page, keyLen, rec.data());
    PutU16(&rec[PageLeftOffset], buf.KeyNr);  // bytes 2..3 carry the index number
    PutI32(&rec[static_cast<std::size_t>(used)], buf.PageNr);
    PutI32(&rec[static_cast<std::size_t>(used) + 4], buf.Page.LeftPage);
    if (!AppendRecord(b, rec.data(), static_cast<std::int32_t>(rec.size()))) return false;
    pages.push_back(buf.PageNr);
    buf.JournalPending = true;
    return true;
}

bool JournalHeader(TIsamFileBlock& b, int d, const TIsamHeader& image, std::int32_t relink) {
    std::uint8_t rec[JournalHeaderRecordSize];
    PutU16(rec, JournalHeaderType);
    PutU16(rec + 2, static_cast<std::uint16_t>(d));
    const HeaderBytes bytes = EncodeHeader(image);
    std::copy(bytes.begin(), bytes.end(), rec + 4);
    PutI32(rec + 4 + HeaderImageSize, relink);
    return AppendRecord(b, rec, JournalHeaderRecordSize);
}

bool JournalHeaderOnce(TIsamFileBlock& b, int d, std::int32_t relink) {
    if (!b.SaveMode || b.Update.HeaderJournaled) return true;
    if (!JournalHeader(b, d, HeaderOf(b, d), relink)) return false;
    b.Update.HeaderJournaled = true;
    return true;
}

bool JournalBeforeAllocation(TIsamFileBlock& b, int k) {
    if (!b.SaveMode) return true;
    std::int32_t relink = NoRelink;
    if (b.Keys[static_cast<std::size_t>(k)].FreeHead != EndOfChain) {
        std::int32_t slot = 0;
        if (!PeekFreeSlot(b, k, slot, relink)) return false;
    }
    if (!b.Update.HeaderJournaled) return JournalHeaderOnce(b, k, relink);
    // The header from before the update is in the journal already; a page
    // taken from the chain needs its own relink record.
    return relink == NoRelink || JournalHeader(b, k, HeaderOf(b, k), relink);
}

bool FlushJournal(TIsamFileBlock& b) {
    if (b.JournalUnflushed) {
        if (FlushFile(b.JournalFile) == FlushResult::Failed) return false;
        b.JournalUnflushed = false;
    }
    ClearJournalPending(b);
    return true;
}

bool CloseUpdate(TIsamFileBlock& b) {
    if (!TruncateFile(b.JournalFile, JournalLeadSize)) return false;
    b.JournalPos = JournalLeadSize;
    b.JournalUnflushed = true;
    if (FlushFile(b.JournalFile) == FlushResult::Failed) return false;
    b.JournalUnflushed = false;
    BeginUpdate(b);
    return true;
}

bool Repair(TIsamFileBlock& b) {
    if (b.ReadOnly) return Fail(ErrRepairReadOnly);
    const ReplayEnd end = Replay(b);
    // The restored pages and headers reach the disk before the journal that
    // restores them is cut back.
    if (end == ReplayEnd::Failed || !FlushFiles(b) || !CloseUpdate(b)) {
        SetError(ErrRepairFailed);
        return false;
    }
    return true;
}

bool FinishUpdate(TIsamFileBlock& b, bool succeeded, std::int32_t undoneError) {
    if (succeeded) {
        if (b.JournalPos == JournalLeadSize && !b.JournalUnflushed) return true;  // nothing journaled
        if (CloseUpdate(b)) return true;
        // The journal may be cut already although the cut did not complete;
        // its records are put back so that the update can still be undone.
        RestoreJournal(b);
    }
    if (Repair(b)) {
        SetError(undoneError);
    } else {
        b.RepairFailed = true;
    }
    return false;
}

bool OpenJournal(TIsamFileBlock& b, const std::string& blockName, JournalOpenState& state) {
    state = JournalOpenState{};
    b.JournalFile.SetName(JournalFileName(blockName));
    // A missing journal is no failure, so its absence is not captured.
    if (Fs().exists(b.JournalFile.Name) != 0) {
        if (b.ReadOnly) return Fail(ErrReadOnlyJournal);
        if (!b.SaveMode) return true;  // carry on without a journal
        if (!CreateJournalFile(b, blockName)) return false;
        state.Created = true;
        if (!OpenExisting(b.JournalFile, false, false)) return false;
        b.JournalPos = JournalLeadSize;
        return true;
    }
    if (!OpenExisting(b.JournalFile, false, b.ReadOnly)) return false;
    std::int64_t size = 0;
    if (!FileSize(b.JournalFile, size)) return false;
    if (size == 0) return Fail(ErrShortRead);
    state.Clean = size == JournalLeadSize;
    if (!state.Clean && b.ReadOnly) return Fail(ErrReadOnlyJournal);
    b.JournalPos = JournalLeadSize;
    return true;
}

bool CloseJournal(TIsamFileBlock& b) {
    if (!b.JournalFile.IsOpen()) return true;
    return CloseFile(b.JournalFile);
}

}  // namespace isam
