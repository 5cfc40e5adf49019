// A file seam for the record store that passes every operation on to the
// real file system and counts the ones that force data to the device: file
// flushes (fdatasync) and directory flushes (fsync of the folder).
#pragma once

#include "recordstore/filesystem.h"

#include <cstdint>

namespace bench {

class CountingFileSystem final : public isam::ForwardingFileSystem {
public:
    explicit CountingFileSystem(isam::FileSystem& inner = isam::RealFileSystem()) : ForwardingFileSystem(inner) {}

    std::uint64_t fileFlushes() const { return fileFlushes_; }
    std::uint64_t directoryFlushes() const { return directoryFlushes_; }
    std::uint64_t allFlushes() const { return fileFlushes_ + directoryFlushes_; }
    void resetCounts() { fileFlushes_ = directoryFlushes_ = 0; }

    int flush(isam::FileId id) override {
        ++fileFlushes_;
        return ForwardingFileSystem::flush(id);
    }
    int copy(const std::string& from, const std::string& to) override {
        ++fileFlushes_;  // the copy is flushed
        return ForwardingFileSystem::copy(from, to);
    }
    int flushDirectoryOf(const std::string& path) override {
        ++directoryFlushes_;
        return ForwardingFileSystem::flushDirectoryOf(path);
    }

private:
    std::uint64_t fileFlushes_ = 0;
    std::uint64_t directoryFlushes_ = 0;
};

}  // namespace bench
