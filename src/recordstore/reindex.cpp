// Rebuild: every index of a block built again from the live records of its
// data file, one full pass over the data file per index, with the keys a
// unique index refuses written to the duplicate report. Each pass gathers
// the keys and writes the index sorted, bottom-up (bulkbuild.h); the tree
// holds the same entries in the same order as one built by adding the keys
// in record order, in fuller pages.
//
// The data file is marked in use before the old index is thrown away and
// stays marked until the new index is complete and written: a rebuild that
// stops or fails half way leaves a block that cannot be opened (10010) until
// it has been rebuilt, rather than one that opens with part of its index.
#include "recordstore/reindex.h"

#include "recordstore/bufrecio.h"
#include "recordstore/bulkbuild.h"
#include "recordstore/engine.h"

#include <algorithm>
#include <cerrno>

namespace isam {

using rebuild_detail::CheckRebuildArguments;
using rebuild_detail::KeptStatus;

namespace {

constexpr bool AddEmptyKeys = true;              // an empty key is indexed as well
constexpr std::int32_t kLiveStatus = 0;          // DataStatus of a live record
constexpr std::uint8_t kDeletedCopyMark = 1;     // first byte of the window's copy of a deleted record
constexpr std::uint8_t kInUse = 1;
constexpr int kHeaderKeyCountOffset = HdrRoot;   // the data header's Int32 KeyCount
constexpr int kKeyCountAndInUseBytes = HdrFlag - HdrRoot + 1;
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kDeletedLine = "Data record deleted - Dump follows";

// The name under which CreateFileBlock writes its data file, for as long as
// the object lives: the rebuild wants only the new index of that call.
class DataExtensionAs {
public:
    explicit DataExtensionAs(const std::string& ext) : saved_(IsamExtensions().Data) { IsamExtensions().Data = ext; }
    ~DataExtensionAs() { IsamExtensions().Data = saved_; }
    DataExtensionAs(const DataExtensionAs&) = delete;
    DataExtensionAs& operator=(const DataExtensionAs&) = delete;

private:
    std::string saved_;
};

// The duplicate report: a Windows-1252 text with CR LF line ends, created
// (emptied) when its first line is written. A failed write gives 9500 + the
// platform error.
class DuplicateReport {
public:
    explicit DuplicateReport(std::string path) : path_(std::move(path)) {}
    ~DuplicateReport() { Abandon(); }
    DuplicateReport(const DuplicateReport&) = delete;
    DuplicateReport& operator=(const DuplicateReport&) = delete;

    bool WriteLine(const std::string& line) {
        if (id_ == InvalidFileId) {
            if (const int e = Fs().createNew(path_, id_); e != 0) {
                id_ = InvalidFileId;
                return Failed(e);
            }
        }
        const std::string bytes = line + kLineEnd;
        std::size_t done = 0;
        if (const int e = Fs().writeAt(id_, written_, bytes.data(), bytes.size(), done); e != 0) return Failed(e);
        if (done < bytes.size()) return Failed(ENOSPC);
        written_ += static_cast<std::int64_t>(done);
        return true;
    }

    // Puts the report on the disk and closes it (nothing to do when no line was written).
    bool Close() {
        if (id_ == InvalidFileId) return true;
        const int flushed = Fs().flush(id_);
        const int closed = Fs().close(id_);
        id_ = InvalidFileId;
        if (flushed != 0 || closed != 0) return Failed(flushed != 0 ? flushed : closed);
        Fs().flushDirectoryOf(path_);
        return true;
    }

    void Abandon() {
        if (id_ != InvalidFileId) Fs().close(id_);
        id_ = InvalidFileId;
    }

private:
    static bool Failed(int platformError) {
        SetError(ErrReportWriteBase + platformError);
        CaptureDosError(platformError);
        return false;
    }

    std::string path_;
    FileId id_ = InvalidFileId;
    std::int64_t written_ = 0;
};

// Checks the data file's header and size, and marks the file for the
// rebuild: KeyCount := keyCount and InUse := 1, on the disk before anything
// else changes. recordLen is its record length.
bool ClaimDataFile(const std::string& path, std::uint16_t keyCount, std::int32_t& recordLen) {
    TIsamFileHandle f;
    f.SetName(path);
    if (!OpenExisting(f, false, false)) return false;
    auto fail = [&](std::int32_t error) {
        if (error != 0) SetError(error);
        KeptStatus keep;
        CloseFile(f);
        return false;
    };
    auto inconsistentWhenShort = [&] { return fail(IsamError == ErrShortRead ? ErrRebuildDataFile : 0); };

    // The whole image: DecodeHeader reads its index fields too, left 0 here.
    std::uint8_t header[HeaderImageSize] = {};
    if (!ReadAt(f, 0, DataHeaderSize, header)) return inconsistentWhenShort();
    const TIsamHeader h = DecodeHeader(header);
    std::int64_t size = 0;
    if (!FileSize(f, size)) return fail(0);
    const std::int64_t len = h.SlotLen;
    // A record is never shorter than MinRecordLen: no data file of the store
    // could have been created with such a header.
    if (len < MinRecordLen || size % len != 0 || size != (static_cast<std::int64_t>(h.SlotCount) + 1) * len) {
        return fail(ErrRebuildDataFile);
    }
    if (h.FreeHead != EndOfChain) {
        std::uint8_t link[LinkSize];
        if (h.FreeHead <= 0) return fail(ErrRebuildDataFile);
        if (!ReadAt(f, static_cast<std::int64_t>(h.FreeHead) * len, LinkSize, link)) return inconsistentWhenShort();
        if (GetI32(link) == 0) return fail(ErrRebuildDataFile);
    }
    if (len > MaxRebuildRecordLen) return fail(ErrRecordLenTooLarge);

    std::uint8_t mark[kKeyCountAndInUseBytes] = {};
    PutI32(mark, keyCount);
    mark[HdrFlag - kHeaderKeyCountOffset] = kInUse;
    if (!WriteAt(f, kHeaderKeyCountOffset, kKeyCountAndInUseBytes, mark)) return fail(0);
    if (FlushFile(f) == FlushResult::Failed) return fail(0);
    if (!CloseFile(f)) return false;
    recordLen = h.SlotLen;
    return true;
}

// Sets the data file's InUse byte again after a failed rebuild, whose close
// has cleared it: the index is not complete. Failures are ignored; the
// caller keeps the rebuild's own error.
void MarkForRebuild(const std::string& path) {
    KeptStatus keep;
    rebuild_detail::SetInUseByte(path, kInUse);
}

class IndexRebuild {
public:
    IndexRebuild(const RebuildNames& names, std::uint16_t keyCount, const KeyFunction& keyFunction,
                 bool deleteDuplicates)
        : names_(names),
          keyCount_(keyCount),
          keyFunction_(keyFunction),
          deleteDuplicates_(deleteDuplicates),
          report_(names.report) {}

    void Run(std::int32_t recordLen, const std::vector<KeyInfo>& keyInfo) {
        if (CreateIndexFile(recordLen, keyInfo) && Open(recordLen) && AllPasses() && Finish()) return;
        Abort();
    }

private:
    // A new, empty index file (and no journal); the data file is not touched.
    bool CreateIndexFile(std::int32_t recordLen, const std::vector<KeyInfo>& keyInfo) {
        {
            DataExtensionAs scratch(IsamExtensions().Report);
            CreateFileBlock(names_.block, recordLen, keyCount_, keyInfo);
        }
        if (!IsamSucceeded) return false;
        KeptStatus keep;  // a scratch file left over does no harm
        DeleteFileNamed(names_.report);
        return true;
    }

    bool Open(std::int32_t recordLen) {
        OpenMode mode;
        mode.SaveMode = false;
        mode.AcceptInUse = true;
        OpenFileBlockMode(block_, names_.block, mode);
        if (!IsamSucceeded) return false;
        return reader_.Start(block_->DataFile, recordLen) &&
               AllocateRecordMemory(record_, static_cast<std::size_t>(recordLen), &reader_, nullptr);
    }

    bool AllPasses() {
        for (int k = 1; k <= keyCount_; ++k) {
            if (!Pass(k)) return false;
        }
        return true;
    }

    // One pass over the data file: every live record's key of index k.
    // The keys are gathered and the index written sorted at the end of the
    // pass; a key a unique index already holds is refused at once, as
    // AddKey would refuse it, so the report and the deletions come in the
    // same order as the keys are met. Should the keys outgrow the sorted
    // build's memory, the pass goes on adding them one at a time.
    bool Pass(int k) {
        SortedIndexBuild sorted(*block_, k);
        sorted.Reserve(static_cast<std::size_t>(std::max(0, UsedRecs(block_))));
        bool inserting = false;
        const std::uint8_t keyLen = block_->Keys[static_cast<std::size_t>(k)].KeyLen;
        for (std::int32_t r = 1;; ++r) {
            if (!reader_.Read(r, record_.data())) {
                if (IsamError != ErrShortRead) return false;
                ResetStatus();  // the end of the file
                return inserting || sorted.Write();
            }
            if (GetI32(record_.data()) != kLiveStatus) continue;
            IsamKeyStr key;
            if (!KeyOf(k, key)) return false;
            if (key.empty() && !AddEmptyKeys) continue;
            if (!inserting) {
                const KeyStr entry = KeyStr::From(key);
                if (entry.Len > keyLen) {  // as AddKey refuses it
                    SetError(ErrKeyTooLong);
                    return false;
                }
                const SortedIndexBuild::Offered offered = sorted.Offer(r, entry);
                if (offered == SortedIndexBuild::Offered::Added) continue;
                if (offered == SortedIndexBuild::Offered::Held) {
                    if (!Refuse(k, r, key)) return false;
                    continue;
                }
                if (!InsertGathered(k, sorted)) return false;
                inserting = true;
            }
            AddKey(block_, k, r, key);
            if (IsamSucceeded) continue;
            if (IsamError != ErrAddKeyExists || !Refuse(k, r, key)) return false;
        }
    }

    // The keys gathered so far, added one at a time in record order.
    bool InsertGathered(int k, SortedIndexBuild& sorted) {
        for (std::size_t i = 0; i < sorted.Count(); ++i) {
            AddKey(block_, k, sorted.RefAt(i), sorted.KeyAt(i).str());
            if (!IsamSucceeded) return false;
        }
        sorted.Clear();
        return true;
    }

    // The key function's key, cut to 30 bytes; 10470 when it asks to stop.
    bool KeyOf(int k, IsamKeyStr& key) {
        ResetStatus();
        try {
            key = keyFunction_(record_.data(), k);
        } catch (...) {  // a key function that cannot give a key stops the rebuild like one that asks to
            IsamSucceeded = false;
        }
        if (!IsamSucceeded) {
            SetError(ErrKeyFunctionAbort);
            return false;
        }
        if (key.size() > static_cast<std::size_t>(MaxKeyLen)) key.resize(MaxKeyLen);
        return true;
    }

    // Record r's key of index k is already there: report it and, when asked,
    // delete the record with the entries it already has in indexes 1..k-1.
    bool Refuse(int k, std::int32_t r, const IsamKeyStr& key) {
        const std::string line =
            "Key:<" + key + ">" + " KeyNr: " + std::to_string(k) + " Ref: " + std::to_string(r) + " not added";
        if (!report_.WriteLine(line)) return false;
        if (deleteDuplicates_ && (!report_.WriteLine(kDeletedLine) || !report_.WriteLine(""))) return false;
        ResetStatus();
        if (!deleteDuplicates_) return true;
        for (int j = 1; j < k; ++j) {
            IsamKeyStr earlier;
            if (!KeyOf(j, earlier)) return false;
            if (earlier.empty() && !AddEmptyKeys) continue;
            DeleteKey(block_, j, r, earlier);
            if (!IsamSucceeded) return false;
        }
        DeleteRec(block_, r);
        if (!IsamSucceeded) return false;
        // The later passes may read the record from the window again.
        if (std::uint8_t* copy = reader_.CachedCopy(r)) copy[0] = kDeletedCopyMark;
        return true;
    }

    bool Finish() {
        reader_.Release();
        record_.Release();
        if (!report_.Close()) return false;
        // The close writes every page and header and flushes the data and
        // index files; only then is the InUse byte 0 on the disk.
        CloseFileBlock(block_);
        if (!IsamSucceeded) return false;
        // The new index file and the report are durable under their names
        // too, so a stop of the machine now keeps the rebuilt block.
        FlushDirectoryOf(names_.index);
        FlushDirectoryOf(names_.data);
        return true;
    }

    void Abort() {
        KeptStatus keep;
        reader_.Release();
        record_.Release();
        report_.Abandon();
        if (block_ != nullptr) {
            // The close keeps the records deleted so far consistent with the
            // data header; a block that cannot be closed is let go unwritten.
            CloseFileBlock(block_);
            if (block_ != nullptr) DiscardFileBlock(block_);
        }
        MarkForRebuild(names_.data);
    }

    const RebuildNames& names_;
    std::uint16_t keyCount_;
    const KeyFunction& keyFunction_;
    bool deleteDuplicates_;
    TIsamFileBlock* block_ = nullptr;
    RecordReadAhead reader_;
    RecordMemory record_;
    DuplicateReport report_;
};

}  // namespace

void Rebuild(const std::string& name, std::uint16_t keyCount, const std::vector<KeyInfo>& keyInfo,
             const KeyFunction& keyFunction, bool deleteDuplicates) {
    ResetStatus();
    if (!IsamInitialized()) {
        SetError(ErrNotInitialized);
        return;
    }
    const RebuildNames names = SplitRebuildName(name);
    if (!CheckRebuildArguments(keyCount, keyInfo, keyFunction)) return;
    std::int32_t recordLen = 0;
    if (!ClaimDataFile(names.data, keyCount, recordLen)) return;
    IndexRebuild(names, keyCount, keyFunction, deleteDuplicates).Run(recordLen, keyInfo);
}

}  // namespace isam
