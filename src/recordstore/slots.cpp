// Slot allocation, the data and index headers, and the record operations of
// the engine core.
#include "recordstore/slots.h"

#include "recordstore/journal.h"

#include <cerrno>
#include <limits>

namespace isam {

namespace {

constexpr std::uint8_t kInUseByte = 1;
constexpr std::int32_t kLiveStatus = 0;  // DataStatus of a stored record

TIsamKeyDesc& Desc(TIsamFileBlock& b, int d) { return b.Keys[static_cast<std::size_t>(d)]; }

bool ReadLink(TIsamFileBlock& b, int d, std::int32_t s, std::int32_t& link) {
    std::uint8_t bytes[LinkSize];
    if (!ReadAt(FileOf(b, d), SlotPosition(b, d, s), LinkSize, bytes)) return false;
    link = GetI32(bytes);
    return true;
}

bool WriteLink(TIsamFileBlock& b, int d, std::int32_t s, std::int32_t link) {
    std::uint8_t bytes[LinkSize];
    PutI32(bytes, link);
    return WriteAt(FileOf(b, d), SlotPosition(b, d, s), LinkSize, bytes);
}

// The first four bytes of record r: 0 in a live record, a chain link in a free slot.
bool ReadStatus(TIsamFileBlock& b, std::int32_t r, std::int32_t& status) { return ReadLink(b, 0, r, status); }

bool AppendIndexRow(TIsamFileBlock& b) {
    const std::int64_t offset = static_cast<std::int64_t>(b.RowCount + 1) * b.RowSize;
    if (!WriteZeros(b.IndexFile, offset, b.RowSize)) return false;
    ++b.RowCount;
    return true;
}

}  // namespace

bool PeekFreeSlot(TIsamFileBlock& b, int d, std::int32_t& s, std::int32_t& link) {
    const TIsamKeyDesc& k = Desc(b, d);
    s = k.FreeHead;
    if (s < 1 || s > k.SlotCount) {
        SetError(ErrFreeChain);
        return false;
    }
    if (!ReadLink(b, d, s, link)) return false;
    if (link == 0 || link < EndOfChain || link > k.SlotCount) {
        SetError(ErrFreeChain);
        return false;
    }
    return true;
}

bool AllocSlot(TIsamFileBlock& b, int d, std::int32_t& s) {
    TIsamKeyDesc& k = Desc(b, d);
    if (k.FreeHead == EndOfChain) {
        if (k.SlotCount == std::numeric_limits<std::int32_t>::max()) {
            FileCallFailed(FileCall::Write, EFBIG, FileOf(b, d).Name);
            return false;
        }
        s = k.SlotCount + 1;
        if (d > 0 && s > b.RowCount && !AppendIndexRow(b)) return false;
        k.SlotCount = s;
        k.LastSlotReused = false;
        k.HeaderDirty = true;
        return true;
    }
    std::int32_t link = 0;
    if (!PeekFreeSlot(b, d, s, link)) return false;
    k.FreeHead = link;
    k.FreeCount -= 1;
    k.LastSlotReused = true;
    k.HeaderDirty = true;
    return true;
}

bool FreeSlot(TIsamFileBlock& b, int d, std::int32_t s) {
    TIsamKeyDesc& k = Desc(b, d);
    k.HeaderDirty = true;
    if (!WriteLink(b, d, s, k.FreeHead)) return false;
    k.FreeHead = s;
    k.FreeCount += 1;
    return true;
}

bool MarkInUse(TIsamFileBlock& b) {
    if (b.InUseMarked) return true;
    b.InUseMarked = true;
    if (b.SaveMode) return true;
    return WriteAt(b.DataFile, HdrFlag, 1, &kInUseByte);
}

bool WriteDataHeader(TIsamFileBlock& b) {
    const HeaderBytes bytes = EncodeHeader(HeaderOf(b, 0));
    return WriteAt(b.DataFile, 0, DataHeaderSize, bytes.data());
}

bool WriteKeyHeader(TIsamFileBlock& b, int k) {
    const HeaderBytes bytes = EncodeHeader(HeaderOf(b, k));
    return WriteAt(b.IndexFile, Desc(b, k).ColumnOffset, HeaderImageSize, bytes.data());
}

bool WriteDirtyKeyHeaders(TIsamFileBlock& b) {
    for (int k = 1; k <= b.KeyCount; ++k) {
        if (!Desc(b, k).HeaderDirty) continue;
        Desc(b, k).HeaderDirty = false;
        if (!WriteKeyHeader(b, k)) return false;
    }
    return true;
}

bool HeaderUpdateWithFlush(TIsamFileBlock& b) {
    TIsamKeyDesc& data = Desc(b, 0);
    if (data.HeaderDirty || !b.SaveMode) {
        data.HeaderDirty = false;
        if (!WriteDataHeader(b)) return false;
    }
    return FlushFile(b.DataFile) != FlushResult::Failed;
}

void AddRecCore(TIsamFileBlock& b, std::int32_t& r, const void* source) {
    TIsamKeyDesc& data = Desc(b, 0);
    if (!MarkInUse(b)) return;
    if (b.SaveMode) BeginUpdate(b);
    const TIsamHeader image = HeaderOf(b, 0);
    const std::int32_t rememberedHead = data.FreeHead;

    // A free chain out of bounds fails here, before anything is journaled or
    // changed; a failing read of the chain is reported as an undone update.
    if (!AllocSlot(b, 0, r)) {
        if (b.SaveMode && IsamError != ErrFreeChain) FinishUpdate(b, false, ErrAddRecUndone);
        return;
    }
    const bool reused = data.LastSlotReused;
    auto undoAllocation = [&] {
        if (reused) {
            data.FreeHead = rememberedHead;
            data.FreeCount += 1;
        } else {
            data.SlotCount -= 1;
        }
    };

    bool ok = true;
    if (b.SaveMode) {
        // The relink value puts the taken slot back on the chain when undone.
        ok = JournalHeader(b, 0, image, reused ? data.FreeHead : NoRelink) && FlushJournal(b);
        if (!ok) undoAllocation();
    }
    if (ok) {
        ok = WriteAt(b.DataFile, static_cast<std::int64_t>(r) * data.SlotLen, data.SlotLen, source);
        if (!ok) undoAllocation();
    }
    if (ok && b.SaveMode) ok = HeaderUpdateWithFlush(b);
    if (b.SaveMode) FinishUpdate(b, ok, ErrAddRecUndone);
}

void GetRecCore(TIsamFileBlock& b, std::int32_t r, void* dest) {
    const std::int32_t len = Desc(b, 0).SlotLen;
    ReadAt(b.DataFile, static_cast<std::int64_t>(r) * len, len, dest);
}

void PutRecCore(TIsamFileBlock& b, std::int32_t r, const void* source) {
    TIsamKeyDesc& data = Desc(b, 0);
    // Only a live record may be overwritten: a number outside the file would
    // make it longer than its header says, and a free slot would lose its link.
    if (r < 1 || r > data.SlotCount) {
        SetError(ErrPutRecZero);
        return;
    }
    std::int32_t status = 0;
    if (!ReadStatus(b, r, status)) return;
    if (status != kLiveStatus) {
        SetError(ErrPutRecZero);
        return;
    }
    if (!WriteAt(b.DataFile, static_cast<std::int64_t>(r) * data.SlotLen, data.SlotLen, source)) return;
    if (b.SaveMode) FlushFile(b.DataFile);
}

void DeleteRecCore(TIsamFileBlock& b, std::int32_t r) {
    TIsamKeyDesc& data = Desc(b, 0);
    if (r < 1 || r > data.SlotCount) {
        SetError(ErrDeleteRecRange);
        return;
    }
    if (!MarkInUse(b)) return;
    if (b.SaveMode) BeginUpdate(b);
    // A slot whose first four bytes are not 0 is already free (its link is
    // never 0): freeing it again would close the chain into a loop.
    std::int32_t status = 0;
    bool ok = ReadStatus(b, r, status);
    if (ok && status != kLiveStatus) {
        SetError(ErrDeleteRecRange);
        return;
    }
    if (ok && b.SaveMode) {
        // Two header records: the header as it is, and one whose relink value
        // writes the record's DataStatus (0) back over the link that FreeSlot
        // puts into the slot. Replayed in reverse, the first one wins, so the
        // undo restores both the header and the record.
        const TIsamHeader image = HeaderOf(b, 0);
        TIsamHeader slotImage = image;
        slotImage.FreeHead = r;
        ok = JournalHeader(b, 0, image, NoRelink) && JournalHeader(b, 0, slotImage, kLiveStatus) &&
             FlushJournal(b);
    }
    if (ok) ok = FreeSlot(b, 0, r);
    if (ok && b.SaveMode) ok = HeaderUpdateWithFlush(b);
    if (b.SaveMode) FinishUpdate(b, ok, ErrDeleteRecUndone);
}

}  // namespace isam
