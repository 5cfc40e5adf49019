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

// The file system in use by the engine.
FileSystem& Fs();
// Installs a replacement (nullptr puts the real one back); returns the
// previous one. The caller keeps ownership.
FileSystem* InstallFileSystem(FileSystem* fs);
// The real, POSIX-backed file system.
FileSystem& RealFileSystem();

}  // namespace isam
