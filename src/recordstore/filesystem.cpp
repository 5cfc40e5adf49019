// The real file system of the record store on POSIX, and the switch that
// installs a replacement for tests.
//
// Exclusive opening is enforced with flock(LOCK_EX | LOCK_NB), which belongs to
// the open file description: a second open of the same file - in another
// process or in this one - conflicts and fails with EWOULDBLOCK. Delete and
// rename first try the same lock so that they refuse a file that is in use.
#include "recordstore/filesystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace isam {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
constexpr std::size_t kCopyChunk = 64 * 1024;

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int TakeLock(int fd, bool exclusive) {
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// Runs `action` while holding an exclusive lock on `path`, so that a file
// another holder has open is refused. A file that cannot be opened for the
// check (no permission, not a regular file) goes straight to `action`.
template <typename Action>
int WithFileLocked(const std::string& path, Action action) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return action();
    const int lockError = TakeLock(fd, true);
    const int result = lockError != 0 ? lockError : action();
    ::close(fd);
    return result;
}

class PosixFileSystem final : public FileSystem {
public:
    int openExisting(const std::string& path, bool readOnly, bool exclusive, FileId& id) override {
        id = InvalidFileId;
        const int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (fd < 0) return errno;
        if (const int e = TakeLock(fd, exclusive); e != 0) {
            ::close(fd);
            return e;
        }
        id = fd;
        paths_[fd] = path;
        return 0;
    }

    int createNew(const std::string& path, FileId& id) override {
        id = InvalidFileId;
        // No O_TRUNC: a file somebody else holds must not be cut before the
        // lock says it is ours.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kNewFileMode);
        if (fd < 0) return errno;
        int e = TakeLock(fd, true);
        if (e == 0 && ::ftruncate(fd, 0) != 0) e = errno;
        if (e != 0) {
            ::close(fd);
            return e;
        }
        id = fd;
        paths_[fd] = path;
        return 0;
    }

    int close(FileId id) override {
        paths_.erase(id);
        return ::close(id) == 0 ? 0 : errno;
    }

    std::string pathOf(FileId id) const override {
        const auto it = paths_.find(id);
        return it != paths_.end() ? it->second : std::string();
    }

    int readAt(FileId id, std::int64_t offset, void* buffer, std::size_t length,
               std::size_t& done) override {
        done = 0;
        auto* p = static_cast<char*>(buffer);
        while (done < length) {
            const ssize_t n = ::pread(id, p + done, length - done, offset + static_cast<off_t>(done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) break;  // end of file
            done += static_cast<std::size_t>(n);
        }
        return 0;
    }

    int writeAt(FileId id, std::int64_t offset, const void* buffer, std::size_t length,
                std::size_t& done) override {
        done = 0;
        const auto* p = static_cast<const char*>(buffer);
        while (done < length) {
            const ssize_t n = ::pwrite(id, p + done, length - done, offset + static_cast<off_t>(done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return 0;
    }

    int flush(FileId id) override {
        while (::fdatasync(id) != 0) {
            if (errno != EINTR) return errno;
        }
        return 0;
    }

    int truncate(FileId id, std::int64_t length) override {
        while (::ftruncate(id, length) != 0) {
            if (errno != EINTR) return errno;
        }
        return 0;
    }

    int size(FileId id, std::int64_t& bytes) override {
        struct stat st {};
        if (::fstat(id, &st) != 0) return errno;
        bytes = st.st_size;
        return 0;
    }

    int remove(const std::string& path) override {
        return WithFileLocked(path, [&] { return ::unlink(path.c_str()) == 0 ? 0 : errno; });
    }

    int rename(const std::string& from, const std::string& to) override {
        return WithFileLocked(from, [&] {
            // RENAME_NOREPLACE refuses an existing target, which rename(2)
            // would replace; a file system without it gets a check first.
            if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
            if (errno != EINVAL && errno != ENOSYS) return errno;
            struct stat st {};
            if (::lstat(to.c_str(), &st) == 0) return EEXIST;
            return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
        });
    }

    int copy(const std::string& from, const std::string& to) override {
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return errno;
        const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (out < 0) {
            const int e = errno;
            ::close(in);
            return e;
        }
        int e = CopyContents(in, out);
        if (e == 0 && ::fsync(out) != 0) e = errno;
        ::close(in);
        if (::close(out) != 0 && e == 0) e = errno;
        if (e != 0) ::unlink(to.c_str());
        return e;
    }

    int exists(const std::string& path) override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
    }

    int flushDirectoryOf(const std::string& path) override {
        const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return errno;
        const int e = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        return e;
    }

    int lockRange(FileId id, std::int64_t offset, std::int64_t length, LockOp op) override {
        // Open-file-description locks: they conflict between two opens in one
        // process and are not dropped when some other descriptor is closed.
        struct flock fl {};
        fl.l_type = op == LockOp::Lock ? F_WRLCK : F_UNLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = offset;
        fl.l_len = length;
        return ::fcntl(id, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
    }

private:
    std::map<FileId, std::string> paths_;

    static int CopyContents(int in, int out) {
        std::vector<char> buffer(kCopyChunk);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) return 0;
            ssize_t written = 0;
            while (written < n) {
                const ssize_t w = ::write(out, buffer.data() + written, static_cast<std::size_t>(n - written));
                if (w < 0) {
                    if (errno == EINTR) continue;
                    return errno;
                }
                written += w;
            }
        }
    }
};

FileSystem* g_installed = nullptr;

}  // namespace

FileSystem& RealFileSystem() {
    static PosixFileSystem real;
    return real;
}

FileSystem& Fs() { return g_installed != nullptr ? *g_installed : RealFileSystem(); }

FileSystem* InstallFileSystem(FileSystem* fs) {
    FileSystem* previous = g_installed;
    g_installed = fs;
    return previous;
}

}  // namespace isam
