// Reorg: the records of a data file copied into a fresh data file through the
// caller's record function, so that the kept records are numbered 1, 2, 3,
// ... and the free chain is empty.
//
// The old data file is first moved aside as the work file (W.SAV) and read
// from there; it is deleted only when the new data file is complete and on
// the disk. Whatever stops the copy, the old records are either back under
// the data file's name or still in the work file, and the next Reorg takes
// the work file up again - also beside a data file that cannot hold records
// of its own (an unfinished new one, or an empty one). Beside any other data
// file Reorg refuses with 10465 until the two have been sorted out.
#include "recordstore/reindex.h"

#include "recordstore/bufrecio.h"
#include "recordstore/engine.h"
#include "recordstore/slots.h"

#include <cerrno>
#include <cstring>

namespace isam {

using rebuild_detail::KeptStatus;
using rebuild_detail::SetInUseByte;

namespace {

constexpr std::uint8_t kInUse = 1;
constexpr const char* kPartialCopySuffix = ".NEW";  // the work file while it is being copied

// FileExists without leaving its platform code in IsamDosError.
bool Present(const std::string& path) {
    const std::int32_t dosError = IsamDosError;
    const bool there = FileExists(path);
    IsamDosError = dosError;
    return there;
}

// Whether a data file found beside the work file holds no record anyone can
// have used, so that the records are in the work file alone: a new data file
// this reorganisation was building (without indexes, and marked in use until
// it is complete, so it could never be opened), or one without a single slot
// (the program creates an empty data file when it opens a block whose data
// file is missing). A file that cannot be read is not given up.
bool HoldsNoUsableRecords(const std::string& path) {
    KeptStatus keep;
    TIsamFileHandle f;
    f.SetName(path);
    if (!OpenExisting(f, false, true)) return false;
    // The whole image: DecodeHeader reads its index fields too, left 0 here.
    std::uint8_t header[HeaderImageSize] = {};
    const bool read = ReadAt(f, 0, DataHeaderSize, header);
    CloseFile(f);
    if (!read) return false;
    const TIsamHeader h = DecodeHeader(header);
    const bool unfinishedNewFile = h.Flag != 0 && (h.Root & 0xFF) == 0;
    return unfinishedNewFile || (h.SlotCount == 0 && h.FreeHead == EndOfChain);
}

class Reorganisation {
public:
    Reorganisation(const RebuildNames& names, std::int32_t newLen, std::int32_t oldLen,
                   const RecordFunction& recordFunction, bool leaveMarked)
        : names_(names), newLen_(newLen), oldLen_(oldLen), recordFunction_(recordFunction), leaveMarked_(leaveMarked) {}

    void Run() {
        if (!MoveDataAside()) return;
        if (!(CreateNewBlock() && Open() && CopyRecords() && Complete())) return Abort();
        // The work file is gone: the new data file is the only copy of the
        // records from here on, and a failure leaves it marked in use, to be
        // reorganised again. A rebuild that follows clears the mark itself.
        if (!leaveMarked_) SetInUseByte(names_.data, 0);
    }

private:
    // The old data file becomes the work file: renamed, or copied when it
    // cannot be renamed into the work file's folder; or a work file left
    // over by an interrupted run is taken up as it is.
    bool MoveDataAside() {
        if (RenameFile(names_.data, names_.work)) {
            workMadeNow_ = true;
            // The records must be found under one of the two names after a
            // stop of the machine, whichever folders the names are in.
            FlushDirectoryOf(names_.work);
            FlushDirectoryOf(names_.data);
            return true;
        }
        const bool otherDevice = IsamDosError == EXDEV;
        if (IsamError == ErrGeneral && !otherDevice) {
            SetError(ErrWorkRenameRefused);
            return false;
        }
        if (Present(names_.work)) {
            ResetStatus();
            return true;
        }
        if (!Present(names_.data) || !names_.workNamed) {
            SetError(otherDevice ? ErrWorkRenameRefused : ErrNoDataNoWork);
            return false;
        }
        ResetStatus();
        return CopyDataAside();
    }

    // The copy is made under a name of its own and renamed to the work file
    // when it is complete: a work file is always a whole data file.
    bool CopyDataAside() {
        const std::string partial = names_.work + kPartialCopySuffix;
        {
            KeptStatus keep;  // a partial copy left by an earlier stop goes
            DeleteFileNamed(partial);
        }
        if (!CopyFile(names_.data, partial, false)) return false;
        if (!RenameFile(partial, names_.work)) {
            KeptStatus keep;
            DeleteFileNamed(partial);
            return false;
        }
        FlushDirectoryOf(names_.work);
        if (!DeleteFileNamed(names_.data)) {
            KeptStatus keep;  // the data file stays; its copy goes again
            DeleteFileNamed(names_.work);
            return false;
        }
        FlushDirectoryOf(names_.data);
        workMadeNow_ = true;
        KeptStatus keep;  // the index goes with the new block in any case
        DeleteFileNamed(names_.index);
        return true;
    }

    // A new, empty data file without indexes (the old index and journal go).
    bool CreateNewBlock() {
        CreateFileBlock(names_.block, newLen_, 0, {});
        return IsamSucceeded;
    }

    bool Open() {
        OpenMode mode;
        mode.SaveMode = false;
        OpenFileBlockMode(block_, names_.block, mode);
        if (!IsamSucceeded) return false;
        // Marked in use on the disk at once: until the copy is complete the
        // new data file must not be opened as if it held the records.
        if (!MarkInUse(*block_) || FlushFile(block_->DataFile) == FlushResult::Failed) return false;
        work_.SetName(names_.work);
        if (!OpenExisting(work_, false, false)) return false;
        return reader_.Start(work_, oldLen_) && writer_.Start(*block_, &reader_) &&
               AllocateRecordMemory(oldRecord_, static_cast<std::size_t>(oldLen_), &reader_, &writer_) &&
               AllocateRecordMemory(newRecord_, static_cast<std::size_t>(newLen_), &reader_, &writer_);
    }

    bool CopyRecords() {
        for (std::int32_t r = 1;; ++r) {
            if (!reader_.Read(r, oldRecord_.data())) {
                if (IsamError != ErrShortRead) return false;
                ResetStatus();  // the end of the old file
                return true;
            }
            std::memset(newRecord_.data(), 0, newRecord_.size());
            ResetStatus();
            bool keep = false;
            try {
                keep = recordFunction_(oldRecord_.data(), newRecord_.data());
            } catch (...) {  // a record function that cannot go on stops the copy like one that asks to
                IsamSucceeded = false;
            }
            if (!IsamSucceeded) {
                SetError(ErrRecordFunctionAbort);
                return false;
            }
            std::int32_t added = 0;
            if (keep && !writer_.Add(newRecord_.data(), added)) return false;
        }
    }

    // The new data file is written whole - records and header - and put on
    // the disk still marked in use; only then does the work file go. A stop
    // before that leaves the work file beside an unfinished data file, which
    // the next Reorg takes up again; a stop after it leaves a complete data
    // file marked in use, which the next Reorg simply reorganises again.
    // There are never two complete copies to choose between, and the work
    // file is the durable copy of the records until the new file is.
    bool Complete() {
        reader_.Release();
        if (!writer_.Release()) return false;
        oldRecord_.Release();
        newRecord_.Release();
        HeaderBytes header = EncodeHeader(HeaderOf(*block_, 0));
        header[HdrFlag] = kInUse;
        if (!WriteAt(block_->DataFile, 0, DataHeaderSize, header.data())) return false;
        if (FlushFile(block_->DataFile) == FlushResult::Failed) return false;
        DiscardFileBlock(block_);  // everything it holds is written
        if (!IsamSucceeded || !CloseFile(work_)) return false;
        FlushDirectoryOf(names_.data);
        if (!DeleteFileNamed(names_.work)) return false;
        FlushDirectoryOf(names_.work);
        return true;
    }

    // The new block goes and the old data file comes back (when this run
    // moved it aside; a work file taken up from an earlier run stays).
    void Abort() {
        KeptStatus keep;
        reader_.Release();
        writer_.Discard();
        oldRecord_.Release();
        newRecord_.Release();
        if (work_.IsOpen()) CloseFile(work_);
        if (block_ != nullptr) DiscardFileBlock(block_);
        DeleteFileBlock(names_.block);
        if (!workMadeNow_) return;
        if (!RenameFile(names_.work, names_.data)) {
            ResetStatus();
            CopyFile(names_.work, names_.data, true);
        }
        FlushDirectoryOf(names_.data);
        FlushDirectoryOf(names_.work);
    }

    const RebuildNames& names_;
    std::int32_t newLen_;
    std::int32_t oldLen_;
    const RecordFunction& recordFunction_;
    bool leaveMarked_;
    bool workMadeNow_ = false;
    TIsamFileBlock* block_ = nullptr;
    TIsamFileHandle work_;
    RecordReadAhead reader_;
    RecordWriteBehind writer_;
    RecordMemory oldRecord_;
    RecordMemory newRecord_;
};

}  // namespace

namespace {

void ReorgMarking(const std::string& name, std::int32_t newLen, std::int32_t oldLen,
                  const RecordFunction& recordFunction, bool leaveMarked) {
    ResetStatus();
    if (!IsamInitialized()) {
        SetError(ErrNotInitialized);
        return;
    }
    const RebuildNames names = SplitRebuildName(name);
    if (newLen > MaxRebuildRecordLen || oldLen > MaxRebuildRecordLen) {
        SetError(ErrRecordLenTooLarge);
        return;
    }
    // Checked before anything is moved: no data file holds shorter records,
    // and an old length of 0 would never reach the end of the file.
    if (newLen < MinRecordLen || oldLen < MinRecordLen) {
        SetError(ErrRecordTooShort);
        return;
    }
    if (!recordFunction) {
        SetError(ErrRecordFunctionAbort);
        return;
    }
    if (Present(names.work) && Present(names.data)) {
        // An interrupted run: its work file is taken up again when the data
        // file beside it cannot hold records of its own; otherwise the two
        // are left for the user to sort out.
        if (!HoldsNoUsableRecords(names.data)) {
            SetError(ErrWorkAndDataPresent);
            return;
        }
        if (!DeleteFileNamed(names.data)) return;
        FlushDirectoryOf(names.data);
    }
    Reorganisation(names, newLen, oldLen, recordFunction, leaveMarked).Run();
}

}  // namespace

void Reorg(const std::string& name, std::int32_t newLen, std::int32_t oldLen, const RecordFunction& recordFunction) {
    ReorgMarking(name, newLen, oldLen, recordFunction, false);
}

void rebuild_detail::ReorgForRebuild(const std::string& name, std::int32_t newLen, std::int32_t oldLen,
                                     const RecordFunction& recordFunction) {
    ReorgMarking(name, newLen, oldLen, recordFunction, true);
}

}  // namespace isam
