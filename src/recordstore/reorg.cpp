// Reorg: the records of a data file copied into a fresh data file through the
// caller's record function, so that the kept records are numbered 1, 2, 3,
// ... and the free chain is empty.
//
// The old data file is first moved aside as the work file (W.SAV) and read
// from there; it is deleted only when the new data file is complete and on
// the disk. Whatever stops the copy, the old records are either back under
// the data file's name or still in the work file: a work file without a data
// file is taken up again by the next Reorg, and a work file beside a data
// file (a stop after the new file was made) makes Reorg refuse with 10465
// until the two have been sorted out.
#include "recordstore/reindex.h"

#include "recordstore/bufrecio.h"
#include "recordstore/engine.h"
#include "recordstore/slots.h"

#include <cerrno>
#include <cstring>

namespace isam {

using rebuild_detail::KeptStatus;

namespace {

// FileExists without leaving its platform code in IsamDosError.
bool Present(const std::string& path) {
    const std::int32_t dosError = IsamDosError;
    const bool there = FileExists(path);
    IsamDosError = dosError;
    return there;
}

class Reorganisation {
public:
    Reorganisation(const RebuildNames& names, std::int32_t newLen, std::int32_t oldLen,
                   const RecordFunction& recordFunction)
        : names_(names), newLen_(newLen), oldLen_(oldLen), recordFunction_(recordFunction) {}

    void Run() {
        if (!MoveDataAside()) return;
        if (CreateNewBlock() && Open() && CopyRecords() && Finish()) return;
        Abort();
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

    bool CopyDataAside() {
        if (!CopyFile(names_.data, names_.work, false)) return false;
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

    bool Finish() {
        reader_.Release();
        if (!writer_.Release()) return false;
        oldRecord_.Release();
        newRecord_.Release();
        // The close writes the header and flushes the data file.
        CloseFileBlock(block_);
        if (!IsamSucceeded) return false;
        if (!CloseFile(work_)) return false;
        // The work file is the only durable copy of the records until the new
        // data file and its directory entry are on the disk: only then may it go.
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
    bool workMadeNow_ = false;
    TIsamFileBlock* block_ = nullptr;
    TIsamFileHandle work_;
    RecordReadAhead reader_;
    RecordWriteBehind writer_;
    RecordMemory oldRecord_;
    RecordMemory newRecord_;
};

}  // namespace

void Reorg(const std::string& name, std::int32_t newLen, std::int32_t oldLen, const RecordFunction& recordFunction) {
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
        SetError(ErrWorkAndDataPresent);
        return;
    }
    Reorganisation(names, newLen, oldLen, recordFunction).Run();
}

}  // namespace isam
