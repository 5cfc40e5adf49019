// Buffered record input and output for the reorganisation and the index
// rebuild, which read a whole data file from front to back and append
// records to a new one:
//
//   RecordReadAhead   - a window of n consecutive records of a data file;
//                       a read the window does not cover refills it from
//                       that record on.
//   RecordWriteBehind - collects records for an empty data file of a block
//                       without journal and appends them with one write
//                       each time the buffer fills, advancing SlotCount.
//
// Both hold n = 32768 div L records of length L (at least two), and none at
// all when L is above 16384. When memory for a record buffer cannot be had,
// the buffers shrink (the write-behind buffer is written out first) and the
// allocation is tried again; when they cannot shrink any more the operation
// fails with 10411.
#pragma once

#include "recordstore/btbase.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace isam {

constexpr std::int32_t ErrNoRecordMemory = 10411;

constexpr std::int32_t RecordBufferBytes = 32768;      // one window: n = RecordBufferBytes div L
constexpr std::int32_t MaxBufferedRecordLen = 16384;   // longer records go one at a time
constexpr int MinBufferedRecords = 2;

// Records of length recordLen one buffer holds; 0 when no buffer is used.
int BufferedRecordCount(std::int32_t recordLen);

// Memory for records. Allocate fails (false) when the system has none, or
// when a limit set by LimitRecordMemory would be passed.
class RecordMemory {
public:
    RecordMemory() = default;
    ~RecordMemory() { Release(); }
    RecordMemory(const RecordMemory&) = delete;
    RecordMemory& operator=(const RecordMemory&) = delete;

    // Zero-filled memory of `bytes` bytes (whatever was held before is released).
    bool Allocate(std::size_t bytes);
    void Release();
    std::uint8_t* data() { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
};

// Tests: all record memory held at one time may not pass `bytes` (0: no
// limit), so that a shortage of memory can be shown.
void LimitRecordMemory(std::size_t bytes);

enum class ShrinkResult { Shrunk, AtMinimum, Failed };

class RecordWriteBehind;

class RecordReadAhead {
public:
    // Reads records of `recordLen` bytes from `file` (record r at r x
    // recordLen). `writer`, when given, is shrunk to make room for the window.
    bool Start(TIsamFileHandle& file, std::int32_t recordLen, RecordWriteBehind* writer = nullptr);
    // Record r into dest. A record the file does not hold whole fails with 10070.
    bool Read(std::int32_t r, void* dest);
    // The window's copy of record r, nullptr when the window does not hold it.
    std::uint8_t* CachedCopy(std::int32_t r);
    // Halves the window (not below two records).
    ShrinkResult Shrink();
    void Release();
    int Capacity() const { return capacity_; }  // records per window; 0: unbuffered

private:
    bool Refill(std::int32_t r);
    bool Holds(std::int32_t r) const { return capacity_ > 0 && r >= first_ && r - first_ < held_; }

    TIsamFileHandle* file_ = nullptr;
    std::int32_t len_ = 0;
    int capacity_ = 0;
    RecordMemory window_;
    std::int32_t first_ = 0;  // the first record in the window
    std::int32_t held_ = 0;   // records in the window
};

class RecordWriteBehind {
public:
    // Buffers records for block b when its data file is still empty and the
    // block runs without journal; otherwise every record goes through AddRec.
    // `reader`, when given, is shrunk to make room for the buffer.
    bool Start(TIsamFileBlock& b, RecordReadAhead* reader = nullptr);
    // Adds a record of the block's record length; r is its record number.
    bool Add(const void* record, std::int32_t& r);
    // Appends what the buffer holds in one write.
    bool WriteOut();
    // Writes the buffer out and halves it (not below two records).
    ShrinkResult Shrink();
    // Writes out what is held and frees the buffer.
    bool Release();
    // Frees the buffer without writing it (the new file is thrown away).
    void Discard();
    int Capacity() const { return capacity_; }

private:
    TIsamFileBlock* block_ = nullptr;
    int capacity_ = 0;
    RecordMemory buffer_;
    int held_ = 0;
};

// Allocates `bytes` of record memory; when memory is short the write-behind
// buffer (written out first) and then the read-ahead window are shrunk and
// the allocation is tried again. 10411 when nothing can shrink any more.
bool AllocateRecordMemory(RecordMemory& memory, std::size_t bytes, RecordReadAhead* reader,
                          RecordWriteBehind* writer);

}  // namespace isam
