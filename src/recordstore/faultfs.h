// A file system that wraps another one and lets a test watch, count, fail or
// drop every operation the record store performs. Operations are numbered
// from 1 in the order they happen, counting only the kinds selected.
//
//   failAt(n, err)  - the n-th counted operation fails with err (once); it
//                     does not reach the wrapped file system.
//   freezeAt(n)     - from the n-th counted operation on, every write, flush,
//                     truncate, delete, rename and copy reports success but is
//                     dropped: the files keep the state they had when the
//                     process would have stopped there.
//   setHook(f)      - decides for each operation (see FsEvent) itself; a later
//                     reliability campaign can end the process here or keep
//                     track of writes that have not been flushed per file.
#pragma once

#include "recordstore/filesystem.h"

#include <cstdint>
#include <functional>
#include <string>

namespace isam {

enum FsOpKind : unsigned {
    FsOpen = 1u << 0,
    FsCreate = 1u << 1,
    FsClose = 1u << 2,
    FsRead = 1u << 3,
    FsWrite = 1u << 4,
    FsFlush = 1u << 5,
    FsTruncate = 1u << 6,
    FsSize = 1u << 7,
    FsRemove = 1u << 8,
    FsRename = 1u << 9,
    FsCopy = 1u << 10,
    FsExists = 1u << 11,
    FsFlushDir = 1u << 12,
    FsLock = 1u << 13,
    FsAllKinds = (1u << 14) - 1,
    // The operations that change what is stored.
    FsChanging = FsCreate | FsWrite | FsFlush | FsTruncate | FsRemove | FsRename | FsCopy | FsFlushDir,
};

struct FsEvent {
    std::uint64_t index = 0;  // 1-based among counted operations; 0 when not counted
    FsOpKind kind = FsOpen;
    std::string path;         // the file's path (for handles: the path it was opened with)
    std::int64_t offset = 0;  // reads, writes, truncates
    std::size_t length = 0;   // reads, writes
    const void* data = nullptr;  // writes: the bytes about to be written
};

enum class FsAction { Proceed, Fail, Drop };

struct FsDecision {
    FsAction action = FsAction::Proceed;
    int error = 0;  // for Fail
};

class FaultInjectingFileSystem final : public ForwardingFileSystem {
public:
    explicit FaultInjectingFileSystem(FileSystem& inner = RealFileSystem());

    // Which kinds are counted (and may be failed or frozen); all by default.
    void setCountedKinds(unsigned kinds) { counted_ = kinds; }
    void failAt(std::uint64_t n, int error);
    void freezeAt(std::uint64_t n);
    void setHook(std::function<FsDecision(const FsEvent&)> hook) { hook_ = std::move(hook); }
    // Flushes that go ahead report success without forcing anything to the
    // device: a test that never stops the machine runs much faster.
    void setSkipFlushes(bool skip) { skipFlushes_ = skip; }
    // Forgets faults, freeze, hook and the count.
    void reset();

    std::uint64_t count() const { return count_; }
    bool faultHappened() const { return faultHappened_; }

    int openExisting(const std::string& path, bool readOnly, bool exclusive, FileId& id) override;
    int createNew(const std::string& path, FileId& id) override;
    int close(FileId id) override;
    int readAt(FileId id, std::int64_t offset, void* buffer, std::size_t length, std::size_t& done) override;
    int writeAt(FileId id, std::int64_t offset, const void* buffer, std::size_t length,
                std::size_t& done) override;
    int flush(FileId id) override;
    int truncate(FileId id, std::int64_t length) override;
    int size(FileId id, std::int64_t& bytes) override;
    int remove(const std::string& path) override;
    int rename(const std::string& from, const std::string& to) override;
    int copy(const std::string& from, const std::string& to) override;
    int exists(const std::string& path) override;
    int flushDirectoryOf(const std::string& path) override;
    int lockRange(FileId id, std::int64_t offset, std::int64_t length, LockOp op) override;

private:
    FsDecision decide(FsOpKind kind, const std::string& path, std::int64_t offset = 0, std::size_t length = 0,
                      const void* data = nullptr);
    FsDecision Proceed(FsOpKind kind) const;

    unsigned counted_ = FsAllKinds;
    std::uint64_t count_ = 0;
    std::uint64_t failAt_ = 0;
    int failError_ = 0;
    std::uint64_t freezeAt_ = 0;
    bool faultHappened_ = false;
    bool skipFlushes_ = false;
    std::function<FsDecision(const FsEvent&)> hook_;
};

// Installs a file system for the lifetime of the guard.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& fs) : previous_(InstallFileSystem(&fs)) {}
    ~ScopedFileSystem() { InstallFileSystem(previous_); }
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* previous_;
};

}  // namespace isam
