// The single seam through which the record store touches files. Every open,
// read, write, flush, truncate, delete, rename and copy of the engine goes
// through the FileSystem installed here, so a test can put a replacement in
// place (see faultfs.h) and see, count, fail or drop each operation.
//
// Every operation returns 0 on success or the platform error code (errno).
// The real implementation opens files exclusively with advisory flock locks:
// a file another holder has locked cannot be opened, created over, deleted or
// renamed, as on a system with mandatory sharing modes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace isam {

using FileId = int;
constexpr FileId InvalidFileId = -1;

enum class LockOp { Lock, Unlock };

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens an existing file. exclusive: no other holder may have it open
    // through this layer; otherwise it is shared with other shared holders.
    virtual int openExisting(const std::string& path, bool readOnly, bool exclusive, FileId& id) = 0;
    // Creates the file or cuts an existing one to 0 bytes; read-write,
    // exclusive. A file another holder has open is left untouched.
    virtual int createNew(const std::string& path, FileId& id) = 0;
    virtual int close(FileId id) = 0;

    // Positioned transfers; `done` is the number of bytes moved (a short read
    // at the end of the file returns 0 with done < length).
    virtual int readAt(FileId id, std::int64_t offset, void* buffer, std::size_t length,
                       std::size_t& done) = 0;
    virtual int writeAt(FileId id, std::int64_t offset, const void* buffer, std::size_t length,
                        std::size_t& done) = 0;
    // Forces the file's contents and size to the device.
    virtual int flush(FileId id) = 0;
    virtual int truncate(FileId id, std::int64_t length) = 0;
    virtual int size(FileId id, std::int64_t& bytes) = 0;

    virtual int remove(const std::string& path) = 0;
    // Fails with EEXIST when `to` exists.
    virtual int rename(const std::string& from, const std::string& to) = 0;
    // Fails with EEXIST when `to` exists; the copy is flushed.
    virtual int copy(const std::string& from, const std::string& to) = 0;
    // 0 when the path's attributes can be read.
    virtual int exists(const std::string& path) = 0;
    // Makes the directory entries of the folder holding `path` durable, so a
    // file just created survives a stop of the machine.
    virtual int flushDirectoryOf(const std::string& path) = 0;

    // Byte-range locks (network mode only; the program requests none).
    virtual int lockRange(FileId id, std::int64_t offset, std::int64_t length, LockOp op) = 0;

    // The path an open file was opened with ("" when unknown).
    virtual std::string pathOf(FileId id) const = 0;
};

// A file system that passes every operation on to another one. The seams
// that watch or change what reaches the files (fault injection, crash
// simulation, the benchmark's flush counter) derive from it and override
// only the operations they change.
class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

    int openExisting(const std::string& path, bool readOnly, bool exclusive, FileId& id) override {
        return inner_.openExisting(path, readOnly, exclusive, id);
    }
    int createNew(const std::string& path, FileId& id) override { return inner_.createNew(path, id); }
    int close(FileId id) override { return inner_.close(id); }
    int readAt(FileId id, std::int64_t offset, void* buffer, std::size_t length, std::size_t& done) override {
        return inner_.readAt(id, offset, buffer, length, done);
    }
    int writeAt(FileId id, std::int64_t offset, const void* buffer, std::size_t length,
                std::size_t& done) override {
        return inner_.writeAt(id, offset, buffer, length, done);
    }
    int flush(FileId id) override { return inner_.flush(id); }
    int truncate(FileId id, std::int64_t length) override { return inner_.truncate(id, length); }
    int size(FileId id, std::int64_t& bytes) override { return inner_.size(id, bytes); }
    int remove(const std::string& path) override { return inner_.remove(path); }
    int rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
    int copy(const std::string& from, const std::string& to) override { return inner_.copy(from, to); }
    int exists(const std::string& path) override { return inner_.exists(path); }
    int flushDirectoryOf(const std::string& path) override { return inner_.flushDirectoryOf(path); }
    int lockRange(FileId id, std::int64_t offset, std::int64_t length, LockOp op) override {
        return inner_.lockRange(id, offset, length, op);
    }
    std::string pathOf(FileId id) const override { return inner_.pathOf(id); }

protected:
    FileSystem& inner() const { return inner_; }

private:
    FileSystem& inner_;
};

// The file system in use by the engine.
FileSystem& Fs();
// Installs a replacement (nullptr puts the real one back); returns the
// previous one. The caller keeps ownership.
FileSystem* InstallFileSystem(FileSystem* fs);
// The real, POSIX-backed file system.
FileSystem& RealFileSystem();

}  // namespace isam
