// The public operations of the record store: engine start and stop, file
// blocks, and the record and key operations with their common checks.
#include "recordstore/efiler.h"

#include "recordstore/btsearch.h"
#include "recordstore/btupdate.h"
#include "recordstore/engine.h"
#include "recordstore/journal.h"
#include "recordstore/netmode.h"
#include "recordstore/pagecache.h"
#include "recordstore/slots.h"

#include <algorithm>
#include <memory>

namespace isam {

namespace {

constexpr std::int32_t kMaxRecordLen = MaxFileOffset / 2;  // the header slot and one record fit a file
// A new data file is written under this extension and renamed into place.
constexpr const char* kNewDataExt = "NEW";

struct Engine {
    bool initialized = false;
    std::vector<TIsamFileBlock*> open;  // in the order they were opened
};

Engine& TheEngine() {
    static Engine engine;
    return engine;
}

bool IsOpenBlock(const TIsamFileBlock* b) {
    const auto& open = TheEngine().open;
    return b != nullptr && std::find(open.begin(), open.end(), b) != open.end() && b->Tag == OpenTag;
}

// The checks every operation starts with; false when the operation must stop.
bool Begin() {
    ResetStatus();
    if (!TheEngine().initialized) {
        SetError(ErrNotInitialized);
        return false;
    }
    return true;
}

bool BeginOnBlock(TIsamFileBlock* b, bool write) {
    if (!Begin()) return false;
    if (!IsOpenBlock(b)) {
        SetError(ErrNotOpenBlock);
        return false;
    }
    if (write && b->ReadOnly) {
        SetError(ErrReadOnlyBlock);
        return false;
    }
    if (write && b->RepairFailed) {
        SetError(ErrRepairFailed);
        return false;
    }
    return true;
}

bool BeginOnKey(TIsamFileBlock* b, int k, bool write) {
    if (!BeginOnBlock(b, write)) return false;
    if (k < 1 || k > b->KeyCount) {
        SetError(ErrKeyNumber);
        return false;
    }
    return true;
}

void End(const TIsamFileBlock* b) {
    if (IsamError == ErrGeneral && IsOpenBlock(b) && b->ReadOnly) IsamError = ErrReadOnlyFileError;
}

// Runs `step` with its failures ignored: the status is as it was before.
template <typename Step>
void Ignoring(Step step) {
    const bool succeeded = IsamSucceeded;
    const std::int32_t error = IsamError;
    const std::int32_t dosError = IsamDosError;
    step();
    IsamSucceeded = succeeded;
    IsamError = error;
    IsamDosError = dosError;
}

// The data file goes first: a block exists while its data file does, so a
// stop half way leaves either the whole block or none (an index or journal
// left behind without its data file is never opened, and goes with the next
// creation of the block). A data file that cannot be deleted (in use) keeps
// the other two.
void DeleteBlockFiles(const std::string& name) {
    if (!DeleteFileNamed(DataFileName(name)) && IsamError != ErrFileNotFound && IsamError != ErrPathNotFound) return;
    Ignoring([&] { DeleteFileNamed(JournalFileName(name)); });
    Ignoring([&] { DeleteFileNamed(IndexFileName(name)); });
    // The deletion lasts only when the folder's entries reach the disk.
    FlushDirectoryOf(DataFileName(name));
}

// --- Creation ------------------------------------------------------------------

bool WriteNewDataFile(TIsamFileBlock& blk) {
    const std::int32_t len = blk.Keys[0].SlotLen;
    return WriteZeros(blk.DataFile, 0, len) && WriteDataHeader(blk) && FlushFile(blk.DataFile) != FlushResult::Failed;
}

bool WriteNewIndexFile(TIsamFileBlock& blk) {
    if (!WriteZeros(blk.IndexFile, 0, blk.RowSize)) return false;
    for (int k = 1; k <= blk.KeyCount; ++k) {
        if (!WriteKeyHeader(blk, k)) return false;
    }
    return FlushFile(blk.IndexFile) != FlushResult::Failed;
}

void SetUpNewBlock(TIsamFileBlock& blk, std::int32_t recordLength, int keyCount, const std::vector<KeyInfo>& keyInfo) {
    blk.KeyCount = static_cast<std::uint8_t>(keyCount);
    blk.Keys.assign(static_cast<std::size_t>(keyCount) + 1, TIsamKeyDesc{});
    blk.Keys[0].SlotLen = recordLength;
    blk.RowSize = 0;
    for (int k = 1; k <= keyCount; ++k) {
        TIsamKeyDesc& d = blk.Keys[static_cast<std::size_t>(k)];
        d.KeyLen = keyInfo[static_cast<std::size_t>(k - 1)].keyLen;
        d.AllowDuplicates = keyInfo[static_cast<std::size_t>(k - 1)].allowDuplicates != 0;
        d.PageSize = MaxPageSize;
        d.SlotLen = PageLenFor(MaxPageSize, d.KeyLen);
        d.ColumnOffset = blk.RowSize;
        blk.RowSize += d.SlotLen;
    }
}

// --- Opening -------------------------------------------------------------------

bool ReadDataHeader(TIsamFileBlock& blk, bool acceptInUse) {
    std::uint8_t bytes[HeaderImageSize] = {};
    if (!ReadAt(blk.DataFile, 0, DataHeaderSize, bytes)) return false;
    const TIsamHeader h = DecodeHeader(bytes);
    const int keyCount = h.Root & 0xFF;
    if (keyCount > MaxNrOfKeys || h.SlotLen < MinRecordLen || h.SlotCount < 0) {
        SetError(ErrBadDataFile);
        return false;
    }
    blk.KeyCount = static_cast<std::uint8_t>(keyCount);
    blk.Keys.assign(static_cast<std::size_t>(keyCount) + 1, TIsamKeyDesc{});
    TIsamKeyDesc& d = blk.Keys[0];
    d.FreeHead = h.FreeHead;
    d.FreeCount = h.FreeCount;
    d.SlotCount = h.SlotCount;
    d.SlotLen = h.SlotLen;
    if (h.Flag != 0 && !acceptInUse) {  // left by a rebuild that did not finish
        SetError(ErrCannotOpenIndex);
        return false;
    }
    return true;
}

// A data file always holds the header slot and every slot its header counts
// (records are written whole before the header names them). A header that
// counts more has been damaged: adding a record would write far past the end
// of the file, so such a block is not opened. Checked after the journal's
// repair, which may put back an older header.
bool DataFileHoldsItsSlots(TIsamFileBlock& blk) {
    std::int64_t size = 0;
    if (!FileSize(blk.DataFile, size)) return false;
    const TIsamKeyDesc& d = blk.Keys[0];
    if (size < (static_cast<std::int64_t>(d.SlotCount) + 1) * d.SlotLen) {
        SetError(ErrBadDataFile);
        return false;
    }
    return true;
}

// The same for the index file: each index's last page lies in its own column
// of the last row it uses (the columns of a row are written separately, so
// the file ends with the column written last).
bool IndexFileHoldsItsPages(TIsamFileBlock& blk) {
    if (blk.KeyCount == 0) return true;
    std::int64_t size = 0;
    if (!FileSize(blk.IndexFile, size)) return false;
    for (int k = 1; k <= blk.KeyCount; ++k) {
        const TIsamKeyDesc& d = blk.Keys[static_cast<std::size_t>(k)];
        if (d.SlotCount > 0 && size < static_cast<std::int64_t>(d.SlotCount) * blk.RowSize + d.ColumnOffset + d.SlotLen) {
            SetError(ErrBadDataFile);
            return false;
        }
    }
    return true;
}

bool ReadKeyHeader(TIsamFileBlock& blk, int k) {
    TIsamKeyDesc& d = blk.Keys[static_cast<std::size_t>(k)];
    d.ColumnOffset = blk.RowSize;
    std::uint8_t bytes[HeaderImageSize];
    if (!ReadAt(blk.IndexFile, d.ColumnOffset, HeaderImageSize, bytes)) return false;
    const TIsamHeader h = DecodeHeader(bytes);
    const int pageSize = h.PageSize == 0 ? MaxPageSize : h.PageSize;
    // The split gives each half PageSize / 2 items, so the size must be even.
    if (pageSize > MaxPageSize || pageSize < 2 || pageSize % 2 != 0) {
        SetError(ErrPageSizeTooLarge);
        return false;
    }
    if (h.SlotLen < PageHeaderSize || (h.SlotLen - PageHeaderSize) % pageSize != 0) {
        SetError(ErrPageLenMismatch);
        return false;
    }
    const int keyLen = (h.SlotLen - PageHeaderSize) / pageSize - ItemFixedSize;
    if (keyLen < 1 || keyLen > MaxKeyLen) {
        SetError(ErrKeyLenOutOfRange);
        return false;
    }
    d.FreeHead = h.FreeHead;
    d.FreeCount = h.FreeCount;
    d.SlotCount = h.SlotCount;
    d.SlotLen = h.SlotLen;
    d.Root = h.Root;
    d.AllowDuplicates = h.Flag != 0;
    d.EntryCount = h.EntryCount;
    d.PageSize = static_cast<std::uint16_t>(pageSize);
    d.KeyLen = static_cast<std::uint8_t>(keyLen);
    d.ResearchAllowed = true;
    blk.RowSize += d.SlotLen;
    blk.RowCount = std::max(blk.RowCount, d.SlotCount);
    return true;
}

bool OpenIndexFile(TIsamFileBlock& blk, const std::string& name, bool readOnly) {
    blk.IndexFile.SetName(IndexFileName(name));
    if (!OpenExisting(blk.IndexFile, false, readOnly)) {
        if (IsamError != ErrTooManyOpenFiles) IsamError = ErrCannotOpenIndex;
        return false;
    }
    blk.RowSize = 0;
    blk.RowCount = 0;
    for (int k = 1; k <= blk.KeyCount; ++k) {
        if (!ReadKeyHeader(blk, k)) return false;
    }
    return true;
}

void CloseQuietly(TIsamFileHandle& f) {
    if (f.IsOpen()) Ignoring([&] { CloseFile(f); });
}

void RemoveFromOpenList(TIsamFileBlock* b) {
    auto& open = TheEngine().open;
    open.erase(std::remove(open.begin(), open.end(), b), open.end());
}

bool FlushChanges(TIsamFileBlock& b) {
    if (FlushFile(b.DataFile) == FlushResult::Failed) return false;
    return b.KeyCount == 0 || FlushFile(b.IndexFile) != FlushResult::Failed;
}

// Closes a block: false (with the error) when a block without journal could
// not write what it holds, in which case it stays open. Without writeBack
// nothing the block holds is written.
bool CloseBlock(TIsamFileBlock* b, bool writeBack = true) {
    if (writeBack && !b->SaveMode && !b->ReadOnly) {
        if (!FlushBlock(*b, true) || !WriteDirtyKeyHeaders(*b)) return false;
        // The header written last clears the in-use mark: what was changed
        // goes to the disk first, so that no stop leaves an unmarked block
        // with changes lost.
        if (b->InUseMarked && !FlushChanges(*b)) return false;
        if (!WriteDataHeader(*b)) return false;
        if (FlushFile(b->DataFile) == FlushResult::Failed) return false;
        if (b->KeyCount > 0 && FlushFile(b->IndexFile) == FlushResult::Failed) return false;
    }
    bool ok = true;
    if (b->SaveMode) ok = CloseJournal(*b) && ok;
    ForgetBlock(*b);
    if (b->IndexFile.IsOpen()) ok = CloseFile(b->IndexFile) && ok;
    if (b->DataFile.IsOpen()) ok = CloseFile(b->DataFile) && ok;
    RemoveFromOpenList(b);
    b->Tag = 0;
    delete b;
    if (!ok) SetError(ErrCloseIncomplete);
    return true;
}

}  // namespace

// --- Engine -----------------------------------------------------------------------

bool IsamInitialized() { return TheEngine().initialized; }

int InitIsam(int netMode, int pageBuffers) {
    ResetStatus();
    Engine& e = TheEngine();
    if (e.initialized) {
        SetError(ErrAlreadyInitialized);
        return 0;
    }
    if (pageBuffers < MinPageBuffers) {
        SetError(ErrTooFewBuffers);
        return 0;
    }
    e.open.clear();
    if (!InstallNetMode(netMode)) {
        SetError(ErrNetMode);
        return 0;
    }
    const int made = CreatePool(pageBuffers);
    if (made == 0) {
        RemoveNetMode();
        return 0;
    }
    e.initialized = true;
    return made;
}

void ExitIsam() {
    if (!Begin()) return;
    Engine& e = TheEngine();
    std::int32_t firstError = 0;
    const std::vector<TIsamFileBlock*> blocks = e.open;
    for (TIsamFileBlock* b : blocks) {
        ResetStatus();
        CloseBlock(b);
        if (!IsamSucceeded && firstError == 0) firstError = IsamError;
    }
    ResetStatus();
    if (!e.open.empty()) {
        SetError(firstError);
        return;
    }
    e.initialized = false;
    FreePool();
    if (!RemoveNetMode()) SetError(ErrNetModeExit);
}

int IsamErrorClass() {
    switch (IsamError) {
    case 0:
        return 0;
    case ErrFileNotFound:
    case 10410:
        return 1;
    case ErrPathNotFound:
    case ErrReadOnlyBlock:
    case 10110:
    case 10306:
    case 10330:
    case 10332:
    case 10335:
    case 10355:
    case 10360:
    case 10390:
    case ErrReadOnlyFileError:
    case 10399:
        return 2;
    default:
        break;
    }
    if (IsamError >= 10200 && IsamError <= 10299) return 1;
    if (IsamError >= ErrAddRecUndone && IsamError <= 10009) return 3;
    return 4;
}

// --- File blocks ------------------------------------------------------------------

void CreateFileBlock(const std::string& name, std::int32_t recordLength, std::uint16_t keyCount,
                     const std::vector<KeyInfo>& keyInfo) {
    if (!Begin()) return;
    std::int32_t error = 0;
    if (recordLength < MinRecordLen || recordLength > kMaxRecordLen) error = ErrRecordTooShort;
    if (keyCount > MaxNrOfKeys) error = ErrTooManyKeysAtCreate;
    if (error != 0) {
        SetError(error);
        return;
    }
    // Key lengths are checked before anything is deleted, so a wrong call
    // leaves an existing block as it is.
    if (keyInfo.size() < keyCount) {
        SetError(ErrBadKeyLenAtCreate);
        return;
    }
    for (int k = 0; k < keyCount; ++k) {
        const int len = keyInfo[static_cast<std::size_t>(k)].keyLen;
        if (len < 1 || len > MaxKeyLen) {
            SetError(ErrBadKeyLenAtCreate);
            return;
        }
    }
    Ignoring([&] { DeleteBlockFiles(name); });

    // The index file is written first and the data file under a work name
    // that is renamed into place last: a stop half way leaves no data file,
    // so the block either exists whole or not at all.
    TIsamFileBlock blk;
    SetUpNewBlock(blk, recordLength, keyCount, keyInfo);
    const std::string dataName = DataFileName(name);
    const std::string workName = ForceExt(SplitName(name).first, kNewDataExt);
    blk.DataFile.SetName(workName);
    blk.IndexFile.SetName(IndexFileName(name));
    bool dataCreated = false;
    bool indexCreated = false;
    bool ok = true;
    if (keyCount > 0) {
        ok = CreateNew(blk.IndexFile);
        indexCreated = ok;
        ok = ok && WriteNewIndexFile(blk) && CloseFile(blk.IndexFile);
        if (ok) FlushDirectoryOf(blk.IndexFile.Name);
    }
    if (ok) {
        ok = CreateNew(blk.DataFile);
        dataCreated = ok;
        ok = ok && WriteNewDataFile(blk) && CloseFile(blk.DataFile) && RenameFile(workName, dataName);
        if (ok) FlushDirectoryOf(dataName);
    }
    if (!ok) {
        CloseQuietly(blk.DataFile);
        CloseQuietly(blk.IndexFile);
        if (dataCreated) Ignoring([&] { DeleteFileNamed(workName); });
        if (indexCreated) Ignoring([&] { DeleteFileNamed(blk.IndexFile.Name); });
    }
}

void OpenFileBlockMode(TIsamFileBlock*& b, const std::string& name, OpenMode mode) {
    if (!Begin()) return;
    std::unique_ptr<TIsamFileBlock> blk(new (std::nothrow) TIsamFileBlock());
    if (!blk) {
        SetError(ErrNoMemoryAtOpen);
        return;
    }
    blk->SaveMode = mode.SaveMode;
    blk->ReadOnly = mode.ReadOnly;
    TIsamFileBlock* raw = blk.get();
    JournalOpenState journal;
    bool listed = false;

    auto fail = [&] {
        // Everything this call opened or created goes again; b stays as it was.
        Ignoring([&] {
            if (listed) RemoveFromOpenList(raw);
            ForgetBlock(*raw);
            CloseQuietly(raw->JournalFile);
            CloseQuietly(raw->IndexFile);
            CloseQuietly(raw->DataFile);
            if (journal.Created) DeleteFileNamed(raw->JournalFile.Name);
        });
    };

    if (!OpenJournal(*raw, name, journal)) return fail();
    raw->DataFile.SetName(DataFileName(name));
    if (!OpenExisting(raw->DataFile, false, mode.ReadOnly)) return fail();
    if (!ReadDataHeader(*raw, mode.AcceptInUse)) return fail();
    if (raw->KeyCount > 0 && !OpenIndexFile(*raw, name, mode.ReadOnly)) return fail();
    TheEngine().open.push_back(raw);
    listed = true;
    if (!journal.Clean && !Repair(*raw)) return fail();
    if (!DataFileHoldsItsSlots(*raw) || !IndexFileHoldsItsPages(*raw)) return fail();
    if (!mode.SaveMode && raw->JournalFile.IsOpen()) {
        // Without journal the block carries on without one: the old journal goes.
        if (!CloseFile(raw->JournalFile) || !DeleteFileNamed(raw->JournalFile.Name)) return fail();
    }
    raw->InUseMarked = false;
    raw->Tag = OpenTag;
    b = blk.release();
}

void OpenFileBlock(TIsamFileBlock*& b, const std::string& name) { OpenFileBlockMode(b, name, OpenMode{}); }

void CloseFileBlock(TIsamFileBlock*& b) {
    if (!Begin()) return;
    if (!IsOpenBlock(b)) {
        SetError(ErrCloseNotOpen);
        return;
    }
    if (CloseBlock(b)) b = nullptr;
}

void DiscardFileBlock(TIsamFileBlock*& b) {
    if (!Begin()) return;
    if (!IsOpenBlock(b)) {
        SetError(ErrCloseNotOpen);
        return;
    }
    CloseBlock(b, false);
    b = nullptr;
}

void DeleteFileBlock(const std::string& name) {
    if (!Begin()) return;
    DeleteBlockFiles(name);
}

// --- Records -----------------------------------------------------------------------

void AddRec(TIsamFileBlock* b, std::int32_t& r, const void* source) {
    if (BeginOnBlock(b, true)) AddRecCore(*b, r, source);
    End(b);
}

void GetRec(TIsamFileBlock* b, std::int32_t r, void* dest) {
    if (BeginOnBlock(b, false)) GetRecCore(*b, r, dest);
    End(b);
}

void PutRec(TIsamFileBlock* b, std::int32_t r, const void* source) {
    if (BeginOnBlock(b, true)) PutRecCore(*b, r, source);
    End(b);
}

void DeleteRec(TIsamFileBlock* b, std::int32_t r) {
    if (BeginOnBlock(b, true)) DeleteRecCore(*b, r);
    End(b);
}

std::int32_t FileLen(TIsamFileBlock* b) {
    if (!BeginOnBlock(b, false)) return 0;
    return b->Keys[0].SlotCount + 1;
}

std::int32_t UsedRecs(TIsamFileBlock* b) {
    if (!BeginOnBlock(b, false)) return 0;
    return b->Keys[0].SlotCount - b->Keys[0].FreeCount;
}

std::int32_t NextRecordNumber(TIsamFileBlock* b) {
    if (!BeginOnBlock(b, false)) return 0;
    const TIsamKeyDesc& data = b->Keys[0];
    return data.FreeHead == EndOfChain ? data.SlotCount + 1 : data.FreeHead;
}

std::int32_t RecordLength(TIsamFileBlock* b) {
    if (!BeginOnBlock(b, false)) return 0;
    return b->Keys[0].SlotLen;
}

int KeyCount(TIsamFileBlock* b) {
    if (!BeginOnBlock(b, false)) return 0;
    return b->KeyCount;
}

std::int32_t EntryCount(TIsamFileBlock* b, int k) {
    if (!BeginOnKey(b, k, false)) return 0;
    return b->Keys[static_cast<std::size_t>(k)].EntryCount;
}

// --- Keys ---------------------------------------------------------------------------

namespace {

// The end of AddKey and DeleteKey: in save mode a failed update is undone and
// a successful one made final.
void FinishKeyUpdate(TIsamFileBlock& b, std::int32_t undoneError, std::int32_t notDoneError) {
    if (b.SaveMode) FinishUpdate(b, IsamError == 0, undoneError);
    if (!IsamSucceeded && IsamError == 0) SetError(notDoneError);
}

}  // namespace

void AddKey(TIsamFileBlock* b, int k, std::int32_t r, const IsamKeyStr& key) {
    if (BeginOnKey(b, k, true)) {
        const KeyStr kk = KeyStr::From(key);
        if (kk.Len > b->Keys[static_cast<std::size_t>(k)].KeyLen) {
            SetError(ErrKeyTooLong);
        } else {
            AddKeyCore(*b, k, r, kk);
            FinishKeyUpdate(*b, ErrAddKeyUndone, ErrAddKeyExists);
        }
    }
    End(b);
}

void DeleteKey(TIsamFileBlock* b, int k, std::int32_t r, const IsamKeyStr& key) {
    if (BeginOnKey(b, k, true)) {
        DeleteKeyCore(*b, k, r, KeyStr::From(key));
        FinishKeyUpdate(*b, ErrDeleteKeyUndone, ErrDeleteKeyNotFound);
    }
    End(b);
}

void FindKey(TIsamFileBlock* b, int k, std::int32_t& r, const IsamKeyStr& key) {
    if (BeginOnKey(b, k, false)) FindKeyCore(*b, k, r, KeyStr::From(key));
    End(b);
}

void SearchKey(TIsamFileBlock* b, int k, std::int32_t& r, IsamKeyStr& key) {
    if (BeginOnKey(b, k, false)) {
        KeyStr kk = KeyStr::From(key);
        SearchKeyCore(*b, k, r, kk);
        if (IsamSucceeded) kk.CopyTo(key);
    }
    End(b);
}

void NextKey(TIsamFileBlock* b, int k, std::int32_t& r, IsamKeyStr& key) {
    if (BeginOnKey(b, k, false)) {
        if (b->Keys[static_cast<std::size_t>(k)].PathDepth == 0) ClearKeyCore(*b, k);
        KeyStr kk = KeyStr::From(key);
        NextKeyCore(*b, k, r, kk);
        if (IsamSucceeded) kk.CopyTo(key);
    }
    End(b);
}

void ClearKey(TIsamFileBlock* b, int k) {
    if (BeginOnKey(b, k, false)) ClearKeyCore(*b, k);
    End(b);
}

}  // namespace isam
