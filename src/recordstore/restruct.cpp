// Restructure - a reorganisation followed by a rebuild of every index that
// deletes duplicates - and what the reorganisation and the rebuild share:
// the names a block name stands for, the check of the rebuild's arguments,
// the data file's InUse byte, and the status kept over a clean-up.
#include "recordstore/reindex.h"

#include "recordstore/btbase.h"
#include "recordstore/engine.h"

namespace isam {

namespace {
// The value written to the InUse byte; any nonzero byte there counts as unfinished.
constexpr std::uint8_t kInUse = 1;
}  // namespace

// For example, "A;B;C" gives data A, index B, work C and block "A;B", while "A" gives data and
// index A, block "A" and a work file named after the data file. A trailing ";" leaves the work
// part empty, so workNamed stays false.
RebuildNames SplitRebuildName(const std::string& name) {
    RebuildNames n;
    std::string data = name;
    std::string index = name;
    std::string work;
    if (const auto first = name.find(';'); first != std::string::npos) {
        data = name.substr(0, first);
        const auto second = name.find(';', first + 1);
        // With no second separator the index part runs to the end of the name.
        index = name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        if (second != std::string::npos) work = name.substr(second + 1);
        n.block = data + ";" + index;
    } else {
        n.block = name;
    }
    n.workNamed = !work.empty();
    const TIsamExtensions& ext = IsamExtensions();
    n.data = ForceExt(data, ext.Data);
    n.index = ForceExt(index, ext.Index);
    n.work = ForceExt(n.workNamed ? work : data, ext.Work);
    n.report = ForceExt(data, ext.Report);
    return n;
}

// Unlike RebuildUnfinished, this resets the engine status and reports its own errors.
bool MarkRebuildUnfinished(const std::string& name, bool unfinished) {
    ResetStatus();
    if (!IsamInitialized()) {
        SetError(ErrNotInitialized);
        return false;
    }
    return rebuild_detail::SetInUseByte(SplitRebuildName(name).data, unfinished ? kInUse : 0);
}

bool RebuildUnfinished(const std::string& name) {
    const rebuild_detail::KeptStatus keep;
    const RebuildNames names = SplitRebuildName(name);
    // A work file alone is enough, even when no data file exists.
    if (FileExists(names.work)) return true;
    TIsamFileHandle f;
    f.SetName(names.data);
    // A missing or unreadable data file counts as finished.
    if (!OpenExisting(f, false, true)) return false;
    std::uint8_t flag = 0;
    const bool read = ReadAt(f, HdrFlag, 1, &flag);
    CloseFile(f);
    return read && flag != 0;
}

namespace rebuild_detail {

// The checks run in a fixed order, so the first failing one sets the error. A keyInfo vector
// shorter than keyCount is reported as a bad key length.
bool CheckRebuildArguments(std::uint16_t keyCount, const std::vector<KeyInfo>& keyInfo,
                           const KeyFunction& keyFunction) {
    if (keyCount > MaxNrOfKeys) {
        SetError(ErrTooManyKeysAtCreate);
        return false;
    }
    if (keyInfo.size() < keyCount) {
        SetError(ErrBadKeyLenAtCreate);
        return false;
    }
    for (std::size_t k = 0; k < keyCount; ++k) {
        if (keyInfo[k].keyLen < 1 || keyInfo[k].keyLen > MaxKeyLen) {
            SetError(ErrBadKeyLenAtCreate);
            return false;
        }
    }
    // A key function is required only when there is at least one index.
    if (keyCount > 0 && !keyFunction) {
        SetError(ErrKeyFunctionAbort);
        return false;
    }
    return true;
}

bool SetInUseByte(const std::string& dataPath, std::uint8_t value) {
    TIsamFileHandle f;
    f.SetName(dataPath);
    if (!OpenExisting(f, false, false)) return false;
    // The byte is flushed before the close, so the mark is on the disk when the call returns true.
    const bool written = WriteAt(f, HdrFlag, 1, &value) && FlushFile(f) != FlushResult::Failed;
    if (!written) {
        // The close runs without replacing the error of the failed write or flush.
        KeptStatus keep;
        if (f.IsOpen()) CloseFile(f);
        return false;
    }
    return CloseFile(f);
}

// Captures all three status variables at construction; the destructor writes them back
// unconditionally, so any status set in between is discarded.
KeptStatus::KeptStatus() : succeeded_(IsamSucceeded), error_(IsamError), dosError_(IsamDosError) {}

KeptStatus::~KeptStatus() {
    IsamSucceeded = succeeded_;
    IsamError = error_;
    IsamDosError = dosError_;
}

}  // namespace rebuild_detail

void Restructure(const std::string& name, std::int32_t newLen, std::uint16_t keyCount,
                 const std::vector<KeyInfo>& keyInfo, std::int32_t oldLen, const KeyFunction& keyFunction,
                 const RecordFunction& recordFunction) {
    ResetStatus();
    if (!IsamInitialized()) {
        SetError(ErrNotInitialized);
        return;
    }
    // The rebuild's arguments first: a wrong call must not leave a
    // reorganised block without its index.
    if (!rebuild_detail::CheckRebuildArguments(keyCount, keyInfo, keyFunction)) return;
    // Reorg clears the InUse mark itself, so no rebuild has to follow.
    if (keyCount == 0) return Reorg(name, newLen, oldLen, recordFunction);
    rebuild_detail::ReorgForRebuild(name, newLen, oldLen, recordFunction);
    // The mark left by ReorgForRebuild stays until the rebuild clears it; a failed reorganisation
    // leaves it for RebuildUnfinished to find.
    if (IsamSucceeded) Rebuild(name, keyCount, keyInfo, keyFunction, true);
}

}  // namespace isam
