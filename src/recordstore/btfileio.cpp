// The file layer of the record store: engine status, file primitives with
// their error mapping, and file block names.
#include "recordstore/btfileio.h"

#include <cerrno>
#include <new>
#include <vector>

namespace isam {

bool IsamSucceeded = true;
std::int32_t IsamError = 0;
std::int32_t IsamDosError = 0;

namespace {

// WriteZeros writes runs up to this size from one reused zero block, and also falls back to such
// blocks when a single larger buffer cannot be allocated.
constexpr std::int64_t kZeroPiece = 1024;

// The platform conditions the mapping rules distinguish.
enum class Condition { FileNotFound, PathNotFound, TooManyOpenFiles, InvalidAccessMode, InvalidHandle, Other };

// Gives the folder part for Classify's folder check: "a/b/c" gives "a/b", "/c" gives "/", and a
// bare "c" gives "." for the current folder.
std::string ParentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Turns a platform error code into a condition. For ENOENT it asks Fs().exists, where 0 means
// present, whether the parent folder exists. EINVAL counts as a bad access mode only when opening
// an existing file.
Condition Classify(FileCall call, int code, const std::string& path) {
    switch (code) {
    case ENOENT:
        // A missing file in an existing folder, or a folder of the path missing.
        return Fs().exists(ParentOf(path)) == 0 ? Condition::FileNotFound : Condition::PathNotFound;
    case ENOTDIR:
        return Condition::PathNotFound;
    case EMFILE:
    case ENFILE:
        return Condition::TooManyOpenFiles;
    case EBADF:
        return Condition::InvalidHandle;
    case EINVAL:
        return call == FileCall::OpenExisting ? Condition::InvalidAccessMode : Condition::Other;
    default:
        return Condition::Other;
    }
}

// Each call recognises only some conditions, and everything else becomes ErrGeneral; for example,
// a Create that hits FileNotFound still reports ErrGeneral.
std::int32_t MapError(FileCall call, Condition c) {
    switch (call) {
    case FileCall::OpenExisting:
        if (c == Condition::FileNotFound) return ErrFileNotFound;
        if (c == Condition::PathNotFound) return ErrPathNotFound;
        if (c == Condition::TooManyOpenFiles) return ErrTooManyOpenFiles;
        if (c == Condition::InvalidAccessMode) return ErrInvalidAccessMode;
        return ErrGeneral;
    case FileCall::Create:
        if (c == Condition::PathNotFound) return ErrPathNotFound;
        if (c == Condition::TooManyOpenFiles) return ErrTooManyOpenFiles;
        return ErrGeneral;
    case FileCall::Delete:
    case FileCall::Rename:
        if (c == Condition::FileNotFound) return ErrFileNotFound;
        if (c == Condition::PathNotFound) return ErrPathNotFound;
        return ErrGeneral;
    case FileCall::Close:
    case FileCall::Read:
    case FileCall::Write:
    case FileCall::Size:
    case FileCall::Truncate:
    case FileCall::Flush:
        return c == Condition::InvalidHandle ? ErrInvalidHandle : ErrGeneral;
    }
    return ErrGeneral;
}

// The check is written as a subtraction so that offset plus length cannot overflow: offset
// 2147483000 with length 1000 fails because 2147483000 > 2147482647.
bool InFileRange(std::int64_t offset, std::int64_t length) {
    return offset >= 0 && length >= 0 && offset <= MaxFileOffset - length;
}

}  // namespace

void ResetStatus() {
    IsamSucceeded = true;
    IsamError = 0;
    IsamDosError = 0;
}

void SetError(std::int32_t error) {
    IsamSucceeded = false;
    IsamError = error;
}

// Only the first platform code since ResetStatus is kept; SetError never touches IsamDosError, so
// the failures that call only SetError leave it unchanged.
void CaptureDosError(int platformCode) {
    if (IsamDosError == 0) IsamDosError = platformCode;
}

// The engine error always overwrites the last one, while the platform code is kept only if none is
// stored yet.
void FileCallFailed(FileCall call, int platformCode, const std::string& path) {
    SetError(MapError(call, Classify(call, platformCode, path)));
    CaptureDosError(platformCode);
}

// On failure the handle is left invalid and Exclusive is not changed; an exclusive open is asked
// for exactly when shared is false.
bool OpenExisting(TIsamFileHandle& f, bool shared, bool readOnly) {
    FileId id = InvalidFileId;
    if (const int e = Fs().openExisting(f.Name, readOnly, !shared, id); e != 0) {
        f.Handle = InvalidFileId;
        FileCallFailed(FileCall::OpenExisting, e, f.Name);
        return false;
    }
    f.Handle = id;
    f.Exclusive = !shared;
    return true;
}

// A newly created file is always treated as exclusive.
bool CreateNew(TIsamFileHandle& f) {
    FileId id = InvalidFileId;
    if (const int e = Fs().createNew(f.Name, id); e != 0) {
        f.Handle = InvalidFileId;
        FileCallFailed(FileCall::Create, e, f.Name);
        return false;
    }
    f.Handle = id;
    f.Exclusive = true;
    return true;
}

bool CloseFile(TIsamFileHandle& f) {
    const FileId id = f.Handle;
    // The handle is cleared before the close is tried, so even a failed close leaves the record
    // marked closed. Closing a record that was never open reports ErrInvalidHandle through EBADF.
    f.Handle = InvalidFileId;
    if (id == InvalidFileId) {
        FileCallFailed(FileCall::Close, EBADF, f.Name);
        return false;
    }
    if (const int e = Fs().close(id); e != 0) {
        FileCallFailed(FileCall::Close, e, f.Name);
        return false;
    }
    return true;
}

bool ReadAt(TIsamFileHandle& f, std::int64_t offset, std::int32_t length, void* buffer) {
    // A negative offset or length, or a range that reaches past MaxFileOffset, is reported as
    // EINVAL, which a Read maps to ErrGeneral.
    if (!InFileRange(offset, length)) {
        FileCallFailed(FileCall::Read, EINVAL, f.Name);
        return false;
    }
    std::size_t done = 0;
    if (const int e = Fs().readAt(f.Handle, offset, buffer, static_cast<std::size_t>(length), done); e != 0) {
        FileCallFailed(FileCall::Read, e, f.Name);
        return false;
    }
    // A short read stores ErrShortRead but no platform code.
    if (done < static_cast<std::size_t>(length)) {
        SetError(ErrShortRead);
        return false;
    }
    return true;
}

bool WriteAt(TIsamFileHandle& f, std::int64_t offset, std::int32_t length, const void* buffer) {
    // A zero length cuts the file at offset instead of doing nothing.
    if (length == 0) return TruncateFile(f, offset);
    if (!InFileRange(offset, length)) {
        // An oversized range is reported as EFBIG, which maps to ErrGeneral for a Write and is
        // stored as the platform code.
        FileCallFailed(FileCall::Write, EFBIG, f.Name);
        return false;
    }
    std::size_t done = 0;
    if (const int e = Fs().writeAt(f.Handle, offset, buffer, static_cast<std::size_t>(length), done); e != 0) {
        FileCallFailed(FileCall::Write, e, f.Name);
        return false;
    }
    if (done < static_cast<std::size_t>(length)) {
        SetError(ErrShortWrite);
        return false;
    }
    return true;
}

bool WriteZeros(TIsamFileHandle& f, std::int64_t offset, std::int64_t count) {
    // The bound keeps the later int32 cast exact. If the allocation fails, the loop below is used
    // instead: 2500 bytes are then written as 1024, 1024 and 452. The loop never passes a length
    // of 0 to WriteAt, which would truncate the file, so a count of zero or less writes nothing
    // and succeeds.
    if (count > kZeroPiece && count <= MaxFileOffset) {
        std::vector<char> zeros;
        try {
            zeros.assign(static_cast<std::size_t>(count), 0);
        } catch (const std::bad_alloc&) {
            zeros.clear();
        }
        if (!zeros.empty()) return WriteAt(f, offset, static_cast<std::int32_t>(count), zeros.data());
    }
    const std::vector<char> piece(static_cast<std::size_t>(kZeroPiece), 0);
    while (count > 0) {
        const auto n = static_cast<std::int32_t>(count < kZeroPiece ? count : kZeroPiece);
        if (!WriteAt(f, offset, n, piece.data())) return false;
        offset += n;
        count -= n;
    }
    return true;
}

bool FileSize(TIsamFileHandle& f, std::int64_t& bytes) {
    // bytes is set to 0 before the call is made.
    bytes = 0;
    if (const int e = Fs().size(f.Handle, bytes); e != 0) {
        FileCallFailed(FileCall::Size, e, f.Name);
        return false;
    }
    return true;
}

bool TruncateFile(TIsamFileHandle& f, std::int64_t length) {
    // Accepts lengths from 0 through MaxFileOffset.
    if (!InFileRange(length, 0)) {
        FileCallFailed(FileCall::Truncate, EINVAL, f.Name);
        return false;
    }
    if (const int e = Fs().truncate(f.Handle, length); e != 0) {
        FileCallFailed(FileCall::Truncate, e, f.Name);
        return false;
    }
    return true;
}

FlushResult FlushFile(TIsamFileHandle& f) {
    const int e = Fs().flush(f.Handle);
    if (e == 0) return FlushResult::Flushed;
    // Only running out of handles (EMFILE or ENFILE) leads to the close-and-reopen path; any other
    // failure is mapped as a Flush failure.
    if (e != EMFILE && e != ENFILE) {
        FileCallFailed(FileCall::Flush, e, f.Name);
        return FlushResult::Failed;
    }
    // A shared file is not closed, since it would come back exclusive; it fails with
    // ErrSharedFlushReopen and the platform code is kept.
    if (!f.Exclusive) {
        SetError(ErrSharedFlushReopen);
        CaptureDosError(e);
        return FlushResult::Failed;
    }
    // Out of handles: closing the file forces its data out; then take it back.
    if (!CloseFile(f)) return FlushResult::Failed;
    // The file is reopened exclusive and read-write whatever its earlier mode. If this fails, the
    // handle stays invalid.
    if (!OpenExisting(f, false, false)) return FlushResult::Failed;
    return FlushResult::Reopened;
}

bool DeleteFileNamed(const std::string& name) {
    if (const int e = Fs().remove(name); e != 0) {
        FileCallFailed(FileCall::Delete, e, name);
        return false;
    }
    return true;
}

bool RenameFile(const std::string& from, const std::string& to) {
    if (const int e = Fs().rename(from, to); e != 0) {
        // The error is classified against the source path, so ENOENT checks the source's folder.
        FileCallFailed(FileCall::Rename, e, from);
        return false;
    }
    return true;
}

bool CopyFile(const std::string& from, const std::string& to, bool deleteSource) {
    // Any copy failure gives ErrShortWrite and stores no platform code.
    if (Fs().copy(from, to) != 0) {
        SetError(ErrShortWrite);
        return false;
    }
    // If deleting the source fails, the result is false even though the copy remains.
    return !deleteSource || DeleteFileNamed(from);
}

bool FileExists(const std::string& name) {
    // Only the platform code is captured on a miss; the engine status is left unchanged.
    const int e = Fs().exists(name);
    if (e != 0) CaptureDosError(e);
    return e == 0;
}

void FlushDirectoryOf(const std::string& name) { Fs().flushDirectoryOf(name); }

std::pair<std::string, std::string> SplitName(const std::string& name) {
    // Only the first semicolon splits the name: "a;b" gives ("a", "b"), and a name without one
    // gives the same string twice.
    const auto semicolon = name.find(';');
    if (semicolon == std::string::npos) return {name, name};
    return {name.substr(0, semicolon), name.substr(semicolon + 1)};
}

std::string ForceExt(const std::string& name, const std::string& ext) {
    const auto dot = name.find_last_of('.');
    // A dot that belongs to a folder does not count: "dir.v/file" gives "dir.v/file.DAT", while
    // "file.old" gives "file.DAT".
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) {
        return name.substr(0, dot + 1) + ext;
    }
    return name + "." + ext;
}

TIsamExtensions& IsamExtensions() {
    // One shared instance is created on the first call, so any substitution is seen by every later
    // name built.
    static TIsamExtensions extensions;
    return extensions;
}

std::string DataFileName(const std::string& blockName) {
    // The data and journal names come from the first half and the index name from the second half;
    // with the default extensions, "cust" gives "cust.DAT", "cust.IX" and "cust.DIA".
    return ForceExt(SplitName(blockName).first, IsamExtensions().Data);
}

std::string IndexFileName(const std::string& blockName) {
    return ForceExt(SplitName(blockName).second, IsamExtensions().Index);
}

std::string JournalFileName(const std::string& blockName) {
    return ForceExt(SplitName(blockName).first, IsamExtensions().Journal);
}

}  // namespace isam
