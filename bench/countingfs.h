// A file seam for the record store that passes every operation on to the
// real file system and counts the ones that force data to the device: file
// flushes (fdatasync) and directory flushes (fsync of the folder).
#pragma once

#include "recordstore/filesystem.h"

#include <cstdint>

namespace bench {

class CountingFileSystem final : public isam::FileSystem {
public:
    explicit CountingFileSystem(isam::FileSystem& inner = isam::RealFileSystem()) : inner_(inner) {}

    std::uint64_t fileFlushes() const { return fileFlushes_; }
    std::uint64_t directoryFlushes() const { return directoryFlushes_; }
    std::uint64_t allFlushes() const { return fileFlushes_ + directoryFlushes_; }
    void resetCounts() { fileFlushes_ = directoryFlushes_ = 0; }

    int openExisting(const std::string& path, bool readOnly, bool exclusive, isam::FileId& id) override {
        return inner_.openExisting(path, readOnly, exclusive, id);
    }
    int createNew(const std::string& path, isam::FileId& id) override { return inner_.createNew(path, id); }
    int close(isam::FileId id) override { return inner_.close(id); }
    int readAt(isam::FileId id, std::int64_t offset, void* buffer, std::size_t length, std::size_t& done) override {
        return inner_.readAt(id, offset, buffer, length, done);
    }
    int writeAt(isam::FileId id, std::int64_t offset, const void* buffer, std::size_t length,
                std::size_t& done) override {
        return inner_.writeAt(id, offset, buffer, length, done);
    }
    int flush(isam::FileId id) override {
        ++fileFlushes_;
        return inner_.flush(id);
    }
    int truncate(isam::FileId id, std::int64_t length) override { return inner_.truncate(id, length); }
    int size(isam::FileId id, std::int64_t& bytes) override { return inner_.size(id, bytes); }
    int remove(const std::string& path) override { return inner_.remove(path); }
    int rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
    int copy(const std::string& from, const std::string& to) override {
        ++fileFlushes_;  // the copy is flushed
        return inner_.copy(from, to);
    }
    int exists(const std::string& path) override { return inner_.exists(path); }
    int flushDirectoryOf(const std::string& path) override {
        ++directoryFlushes_;
        return inner_.flushDirectoryOf(path);
    }
    int lockRange(isam::FileId id, std::int64_t offset, std::int64_t length, isam::LockOp op) override {
        return inner_.lockRange(id, offset, length, op);
    }
    std::string pathOf(isam::FileId id) const override { return inner_.pathOf(id); }

private:
    isam::FileSystem& inner_;
    std::uint64_t fileFlushes_ = 0;
    std::uint64_t directoryFlushes_ = 0;
};

}  // namespace bench
