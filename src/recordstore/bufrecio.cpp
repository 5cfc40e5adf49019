// Buffered record input and output of the reorganisation and the rebuild:
// the read-ahead window, the write-behind buffer and the record memory that
// shrinks them when it runs short.
#include "recordstore/bufrecio.h"

#include "recordstore/slots.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace isam {

namespace {

std::size_t g_memoryLimit = 0;  // 0: no limit
std::size_t g_memoryHeld = 0;

// Halves a buffer of `records` records, never below the minimum.
int Halved(int records) { return std::max(MinBufferedRecords, records / 2); }

std::size_t BytesFor(int records, std::int32_t len) {
    return static_cast<std::size_t>(records) * static_cast<std::size_t>(len);
}

// Memory for a buffer of `records` records of `len` bytes, as many as can
// be had down to the minimum; `other` is shrunk when even that fails.
// Returns the number of records, 0 with 10411 (or the error of writing the
// other buffer out) when there is no room.
template <typename Other>
int AllocateBuffer(RecordMemory& memory, int records, std::int32_t len, Other* other) {
    for (;;) {
        if (memory.Allocate(BytesFor(records, len))) return records;
        if (records > MinBufferedRecords) {
            records = Halved(records);
            continue;
        }
        const ShrinkResult shrunk = other != nullptr ? other->Shrink() : ShrinkResult::AtMinimum;
        if (shrunk == ShrinkResult::Shrunk) continue;
        if (shrunk == ShrinkResult::AtMinimum) SetError(ErrNoRecordMemory);
        return 0;
    }
}

}  // namespace

int BufferedRecordCount(std::int32_t recordLen) {
    if (recordLen <= 0 || recordLen > MaxBufferedRecordLen) return 0;
    return std::max(MinBufferedRecords, RecordBufferBytes / recordLen);
}

// --- Record memory -------------------------------------------------------------

void LimitRecordMemory(std::size_t bytes) { g_memoryLimit = bytes; }

bool RecordMemory::Allocate(std::size_t bytes) {
    Release();
    if (g_memoryLimit != 0 && bytes > g_memoryLimit - std::min(g_memoryLimit, g_memoryHeld)) return false;
    bytes_.reset(new (std::nothrow) std::uint8_t[bytes == 0 ? 1 : bytes]());
    if (!bytes_) return false;
    size_ = bytes;
    g_memoryHeld += bytes;
    return true;
}

void RecordMemory::Release() {
    if (!bytes_) return;
    g_memoryHeld -= size_;
    bytes_.reset();
    size_ = 0;
}

bool AllocateRecordMemory(RecordMemory& memory, std::size_t bytes, RecordReadAhead* reader,
                          RecordWriteBehind* writer) {
    for (;;) {
        if (memory.Allocate(bytes)) return true;
        ShrinkResult shrunk = writer != nullptr ? writer->Shrink() : ShrinkResult::AtMinimum;
        if (shrunk == ShrinkResult::AtMinimum && reader != nullptr) shrunk = reader->Shrink();
        if (shrunk == ShrinkResult::Shrunk) continue;
        if (shrunk == ShrinkResult::AtMinimum) SetError(ErrNoRecordMemory);
        return false;
    }
}

// --- Read-ahead --------------------------------------------------------------------

bool RecordReadAhead::Start(TIsamFileHandle& file, std::int32_t recordLen, RecordWriteBehind* writer) {
    Release();
    file_ = &file;
    len_ = recordLen;
    const int wanted = BufferedRecordCount(recordLen);
    if (wanted == 0) return true;
    capacity_ = AllocateBuffer(window_, wanted, recordLen, writer);
    return capacity_ > 0;
}

bool RecordReadAhead::Refill(std::int32_t r) {
    held_ = 0;
    std::int64_t size = 0;
    if (!FileSize(*file_, size)) return false;
    const std::int64_t whole = size / len_;  // records the file holds whole, the header slot included
    if (r < 0 || r >= whole) {
        SetError(ErrShortRead);
        return false;
    }
    const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(capacity_, whole - r));
    if (!ReadAt(*file_, static_cast<std::int64_t>(r) * len_, count * len_, window_.data())) return false;
    first_ = r;
    held_ = count;
    return true;
}

bool RecordReadAhead::Read(std::int32_t r, void* dest) {
    if (capacity_ == 0) return ReadAt(*file_, static_cast<std::int64_t>(r) * len_, len_, dest);
    if (!Holds(r) && !Refill(r)) return false;
    std::memcpy(dest, window_.data() + BytesFor(r - first_, len_), static_cast<std::size_t>(len_));
    return true;
}

std::uint8_t* RecordReadAhead::CachedCopy(std::int32_t r) {
    return Holds(r) ? window_.data() + BytesFor(r - first_, len_) : nullptr;
}

ShrinkResult RecordReadAhead::Shrink() {
    if (capacity_ <= MinBufferedRecords) return ShrinkResult::AtMinimum;
    const int smaller = Halved(capacity_);
    window_.Release();
    held_ = 0;
    // The memory just given back makes room for the smaller window; should
    // even that fail, records are read one at a time.
    capacity_ = window_.Allocate(BytesFor(smaller, len_)) ? smaller : 0;
    return ShrinkResult::Shrunk;
}

void RecordReadAhead::Release() {
    window_.Release();
    capacity_ = 0;
    held_ = 0;
}

// --- Write-behind ------------------------------------------------------------------

bool RecordWriteBehind::Start(TIsamFileBlock& b, RecordReadAhead* reader) {
    Discard();
    block_ = &b;
    const TIsamKeyDesc& data = b.Keys[0];
    const bool empty = data.SlotCount == 0 && data.FreeHead == EndOfChain;
    const int wanted = BufferedRecordCount(data.SlotLen);
    if (!empty || b.SaveMode || wanted == 0) return true;
    capacity_ = AllocateBuffer(buffer_, wanted, data.SlotLen, reader);
    return capacity_ > 0;
}

bool RecordWriteBehind::Add(const void* record, std::int32_t& r) {
    if (capacity_ == 0) {
        AddRec(block_, r, record);
        return IsamSucceeded;
    }
    const std::int32_t len = block_->Keys[0].SlotLen;
    std::memcpy(buffer_.data() + BytesFor(held_, len), record, static_cast<std::size_t>(len));
    ++held_;
    r = block_->Keys[0].SlotCount + held_;
    return held_ < capacity_ || WriteOut();
}

bool RecordWriteBehind::WriteOut() {
    if (held_ == 0) return true;
    TIsamKeyDesc& data = block_->Keys[0];
    if (!MarkInUse(*block_)) return false;
    const std::int64_t end = (static_cast<std::int64_t>(data.SlotCount) + 1) * data.SlotLen;
    if (!WriteAt(block_->DataFile, end, held_ * data.SlotLen, buffer_.data())) return false;
    data.SlotCount += held_;
    data.HeaderDirty = true;
    held_ = 0;
    return true;
}

ShrinkResult RecordWriteBehind::Shrink() {
    if (capacity_ <= MinBufferedRecords) return ShrinkResult::AtMinimum;
    if (!WriteOut()) return ShrinkResult::Failed;
    const int smaller = Halved(capacity_);
    buffer_.Release();
    // Should even the smaller buffer not be had, records go through AddRec.
    capacity_ = buffer_.Allocate(BytesFor(smaller, block_->Keys[0].SlotLen)) ? smaller : 0;
    return ShrinkResult::Shrunk;
}

bool RecordWriteBehind::Release() {
    const bool written = WriteOut();
    Discard();
    return written;
}

void RecordWriteBehind::Discard() {
    buffer_.Release();
    capacity_ = 0;
    held_ = 0;
}

}  // namespace isam
