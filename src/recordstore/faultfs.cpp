// The fault-injecting wrapper around a file system (see faultfs.h).
#include "recordstore/faultfs.h"

namespace isam {

FaultInjectingFileSystem::FaultInjectingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

// The count is not reset, so n is matched against the running count: a value at or below count()
// never fires. Clearing faultHappened_ makes the flag report only this new fault.
void FaultInjectingFileSystem::failAt(std::uint64_t n, int error) {
    failAt_ = n;
    failError_ = error;
    faultHappened_ = false;
}

// From the n-th counted operation on, only the kinds in FsChanging are dropped; reads, sizes,
// opens and the like still reach the wrapped file system.
void FaultInjectingFileSystem::freezeAt(std::uint64_t n) {
    freezeAt_ = n;
    faultHappened_ = false;
}

// Returns every setting to its constructed default, including counting all kinds and letting
// flushes through.
void FaultInjectingFileSystem::reset() {
    counted_ = FsAllKinds;
    count_ = 0;
    failAt_ = 0;
    failError_ = 0;
    freezeAt_ = 0;
    faultHappened_ = false;
    skipFlushes_ = false;
    hook_ = nullptr;
}

// The outcome when nothing injects a fault. With skipFlushes_, both flush kinds come back as Drop,
// and their callers then return 0 without touching the device.
FsDecision FaultInjectingFileSystem::Proceed(FsOpKind kind) const {
    if (skipFlushes_ && (kind & (FsFlush | FsFlushDir)) != 0) return {FsAction::Drop, 0};
    return {};
}

// The order matters. The operation is numbered first, then the hook may override, then failAt,
// then the freeze. For example, with failAt(5) and freezeAt(5), operation 5 fails and operations 6
// and on are frozen.
FsDecision FaultInjectingFileSystem::decide(FsOpKind kind, const std::string& path, std::int64_t offset,
                                            std::size_t length, const void* data) {
    FsEvent event;
    event.kind = kind;
    event.path = path;
    event.offset = offset;
    event.length = length;
    event.data = data;
    // The count advances before the hook runs, so the hook sees the index even when it decides the
    // outcome itself.
    if ((counted_ & kind) != 0) event.index = ++count_;

    if (hook_) {
        const FsDecision d = hook_(event);
        if (d.action != FsAction::Proceed) return d;
    }
    // An uncounted operation (index 0) is never failed or frozen by failAt or freezeAt.
    if (event.index == 0) return Proceed(kind);
    // failAt fires only when the index equals failAt_, which happens once because each counted
    // operation gets a new index.
    if (failAt_ != 0 && event.index == failAt_) {
        faultHappened_ = true;
        return {FsAction::Fail, failError_};
    }
    if (freezeAt_ != 0 && event.index >= freezeAt_ && (kind & FsChanging) != 0) {
        faultHappened_ = true;
        return {FsAction::Drop, 0};
    }
    return Proceed(kind);
}

// Only Fail is acted on here; a Drop from the hook opens the file as usual.
int FaultInjectingFileSystem::openExisting(const std::string& path, bool readOnly, bool exclusive, FileId& id) {
    const FsDecision d = decide(FsOpen, path);
    if (d.action == FsAction::Fail) return d.error;
    return inner().openExisting(path, readOnly, exclusive, id);
}

int FaultInjectingFileSystem::createNew(const std::string& path, FileId& id) {
    const FsDecision d = decide(FsCreate, path);
    if (d.action == FsAction::Fail) return d.error;
    // A dropped create still needs a handle: the file is opened as it is.
    return d.action == FsAction::Drop ? inner().openExisting(path, false, true, id) : inner().createNew(path, id);
}

int FaultInjectingFileSystem::close(FileId id) {
    const FsDecision d = decide(FsClose, pathOf(id));
    if (d.action == FsAction::Fail) return d.error;
    return inner().close(id);
}

// done is zeroed first so that a failed read reports no bytes.
int FaultInjectingFileSystem::readAt(FileId id, std::int64_t offset, void* buffer, std::size_t length,
                                     std::size_t& done) {
    done = 0;
    const FsDecision d = decide(FsRead, pathOf(id), offset, length);
    if (d.action == FsAction::Fail) return d.error;
    return inner().readAt(id, offset, buffer, length, done);
}

int FaultInjectingFileSystem::writeAt(FileId id, std::int64_t offset, const void* buffer, std::size_t length,
                                      std::size_t& done) {
    done = 0;
    const FsDecision d = decide(FsWrite, pathOf(id), offset, length, buffer);
    if (d.action == FsAction::Fail) return d.error;
    // A dropped write claims all length bytes, so the caller cannot tell it from a real write.
    if (d.action == FsAction::Drop) {
        done = length;
        return 0;
    }
    return inner().writeAt(id, offset, buffer, length, done);
}

int FaultInjectingFileSystem::flush(FileId id) {
    const FsDecision d = decide(FsFlush, pathOf(id));
    if (d.action == FsAction::Fail) return d.error;
    if (d.action == FsAction::Drop) return 0;
    return inner().flush(id);
}

int FaultInjectingFileSystem::truncate(FileId id, std::int64_t length) {
    const FsDecision d = decide(FsTruncate, pathOf(id), length);
    if (d.action == FsAction::Fail) return d.error;
    if (d.action == FsAction::Drop) return 0;
    return inner().truncate(id, length);
}

int FaultInjectingFileSystem::size(FileId id, std::int64_t& bytes) {
    const FsDecision d = decide(FsSize, pathOf(id));
    if (d.action == FsAction::Fail) return d.error;
    // A Drop is ignored for a size query; only Fail stops it.
    return inner().size(id, bytes);
}

int FaultInjectingFileSystem::remove(const std::string& path) {
    const FsDecision d = decide(FsRemove, path);
    if (d.action == FsAction::Fail) return d.error;
    if (d.action == FsAction::Drop) return 0;
    return inner().remove(path);
}

int FaultInjectingFileSystem::rename(const std::string& from, const std::string& to) {
    // The event carries only the source path, so a hook cannot tell the target apart.
    const FsDecision d = decide(FsRename, from);
    if (d.action == FsAction::Fail) return d.error;
    if (d.action == FsAction::Drop) return 0;
    return inner().rename(from, to);
}

int FaultInjectingFileSystem::copy(const std::string& from, const std::string& to) {
    const FsDecision d = decide(FsCopy, from);
    if (d.action == FsAction::Fail) return d.error;
    if (d.action == FsAction::Drop) return 0;
    return inner().copy(from, to);
}

// As with open, a Drop does not skip the existence check; only Fail does.
int FaultInjectingFileSystem::exists(const std::string& path) {
    const FsDecision d = decide(FsExists, path);
    if (d.action == FsAction::Fail) return d.error;
    return inner().exists(path);
}

int FaultInjectingFileSystem::flushDirectoryOf(const std::string& path) {
    const FsDecision d = decide(FsFlushDir, path);
    if (d.action == FsAction::Fail) return d.error;
    if (d.action == FsAction::Drop) return 0;
    return inner().flushDirectoryOf(path);
}

int FaultInjectingFileSystem::lockRange(FileId id, std::int64_t offset, std::int64_t length, LockOp op) {
    // The event's length is a size_t, so the lock length is converted for the hook.
    const FsDecision d = decide(FsLock, pathOf(id), offset, static_cast<std::size_t>(length));
    if (d.action == FsAction::Fail) return d.error;
    return inner().lockRange(id, offset, length, op);
}

}  // namespace isam
