// Shared helpers of the record-store tests (see storetest.h).
#include "storetest.h"

#include "recordstore/engine.h"
#include "text/codepage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace storetest {

namespace fs = std::filesystem;

namespace {

// Byte count of the data file's header at the start of slot 0. The readers below use the free head
// at 0, the free count at 4, the slot count at 8, the slot length at 12, the key count byte at 16
// and the InUse byte at 20.
constexpr int kDataHeaderLen = 21;
// Byte count of one index's header in row 0 of the index file. The readers use the free head at 0,
// the free count at 4, the page count at 8, the page length at 12, the root at 16, the duplicates
// byte at 20, the entry count at 22 and the 16-bit page size at 26.
constexpr int kIndexHeaderLen = 28;
// Items per page used when a header stores 0 as its page size; ShrinkPages also assumes it when it
// derives the key length of a new block.
constexpr int kDefaultPageSize = 62;

}  // namespace

std::string ReadWholeFile(const std::string& path) { return testfakes::ReadBytes(path); }

void WriteWholeFile(const std::string& path, const std::string& bytes) { testfakes::WriteBytes(path, bytes); }

// Returns -1 instead of throwing when the size cannot be read, for example when the file does not
// exist.
std::int64_t FileSizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

bool FileThere(const std::string& path) { return fs::exists(path); }

// Reads four bytes little-endian through at(), so an offset past the end throws std::out_of_range.
// Example: bytes 01 02 00 00 give 1 + 2*256 = 513, and FF FF FF FF gives -1.
std::int32_t I32At(const std::string& b, std::size_t o) {
    const auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(o + i))); };
    return static_cast<std::int32_t>(u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24));
}

// Reads two bytes little-endian: bytes 3E 00 give 62.
std::uint16_t U16At(const std::string& b, std::size_t o) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b.at(o)) |
                                      (static_cast<unsigned char>(b.at(o + 1)) << 8));
}

// Writes the low byte first, matching I32At, so a later I32At at the same offset gives v back;
// at() throws when the four bytes do not fit.
void PutI32At(std::string& b, std::size_t o, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.at(o + static_cast<std::size_t>(i)) = static_cast<char>((u >> (8 * i)) & 0xFF);
}

void PutU16At(std::string& b, std::size_t o, std::uint16_t v) {
    b.at(o) = static_cast<char>(v & 0xFF);
    b.at(o + 1) = static_cast<char>(v >> 8);
}

// The first four bytes stay zero, the DataStatus that checkData demands of live slots. The tag
// repeats from byte 4, and an empty tag fills with 'x'. Example: Record(7, "ab") is four zero
// bytes then "aba"; a length of 4 or less gives only zeros.
std::string Record(int length, const std::string& tag) {
    std::string r(static_cast<std::size_t>(length), '\0');
    for (std::size_t i = 4; i < r.size(); ++i) r[i] = tag.empty() ? 'x' : tag[(i - 4) % tag.size()];
    return r;
}

void EngineTest::SetUp() {
    // Flushes are switched off on the fault-injecting file system before it is installed, so it
    // already behaves that way for the first file the engine opens.
    fastFs_.setSkipFlushes(true);
    fastFsInstalled_ = std::make_unique<isam::ScopedFileSystem>(fastFs_);
    // 200 is the number of page buffers; a result not above 0 means the engine did not start, and
    // its error text is shown.
    ASSERT_GT(isam::InitIsam(0, 200), 0) << isam::IsamError;
}

void EngineTest::TearDown() {
    // The engine is stopped only if it still runs, since a test may have stopped it already. The
    // file system is removed afterwards, so the shutdown still goes through it.
    if (isam::IsamInitialized()) isam::ExitIsam();
    fastFsInstalled_.reset();
}

void EngineTest::RestartEngine(int buffers) {
    // ExitIsam must report success before the engine is started again with the new buffer count.
    isam::ExitIsam();
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
    ASSERT_GT(isam::InitIsam(0, buffers), 0) << isam::IsamError;
}

isam::TIsamFileBlock* EngineTest::createAndOpen(const std::string& base, int recordLength,
                                                const std::vector<isam::KeyInfo>& keys) {
    // The key count is narrowed to 16 bits for CreateFileBlock; each KeyInfo describes one index.
    isam::CreateFileBlock(blockName(base), recordLength, static_cast<std::uint16_t>(keys.size()), keys);
    EXPECT_TRUE(isam::IsamSucceeded) << "create " << isam::IsamError;
    // b starts as nullptr, so an open that does not set it returns null. The checks use EXPECT, so
    // a failure is recorded and the test goes on with whatever OpenFileBlock left.
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, blockName(base));
    EXPECT_TRUE(isam::IsamSucceeded) << "open " << isam::IsamError;
    return b;
}

// Compares by the Unicode code point of each Windows-1252 byte, not by the byte. For example, 0x80
// is the euro sign U+20AC, so it sorts after 0xE9, which is é at U+00E9. When one key is a prefix
// of the other, the shorter comes first, so "An" < "Anna".
bool KeyLess(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t ca = text::Cp1252ToUnicode(static_cast<unsigned char>(a[i]));
        const char32_t cb = text::Cp1252ToUnicode(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

// --- StoreView ----------------------------------------------------------------

StoreView::StoreView(const std::string& dataPath, const std::string& indexPath)
    : data_(ReadWholeFile(dataPath)), index_(indexPath.empty() ? std::string() : ReadWholeFile(indexPath)) {
    // Every header field read below lies in the first 21 bytes, so a shorter file is refused
    // before any of them is read.
    if (data_.size() < kDataHeaderLen) throw std::runtime_error("data file too short");
    keyCount_ = static_cast<unsigned char>(data_[16]);
    columns_.push_back(0);
    // Builds the column table. Column k starts where columns 1..k-1 end, and each column is as
    // long as the page length at offset 12 of its header in row 0. Example: page lengths 2424 and
    // 1060 give offsets 0 and 2424 and a row size of 3484.
    for (int k = 1; k <= keyCount_; ++k) {
        columns_.push_back(rowSize_);
        rowSize_ += I32At(index_, static_cast<std::size_t>(rowSize_) + 12);
    }
}

int StoreView::pageSize(int k) const {
    // A header that stores 0 here is read as 62 items per page.
    const int stored = U16At(index_, static_cast<std::size_t>(columnOffset(k)) + 26);
    return stored == 0 ? kDefaultPageSize : stored;
}

int StoreView::keyLen(int k) const {
    // A page is a 6-byte head (item count, left page) plus pageSize items of 9 bytes and the key,
    // so solving for the key gives its length. Example: page length 2424 and 62 items give (2424 -
    // 6) / 62 - 9 = 30.
    const std::int32_t pageLen = I32At(index_, static_cast<std::size_t>(columnOffset(k)) + 12);
    return (pageLen - 6) / pageSize(k) - 9;
}

PageView StoreView::page(int k, std::int32_t p) const {
    // Page p of index k sits in row p at the key's column. Row 0 holds the headers, so pages are
    // numbered from 1.
    const std::size_t at = static_cast<std::size_t>(p) * static_cast<std::size_t>(rowSize_) +
                           static_cast<std::size_t>(columnOffset(k));
    PageView v;
    v.itemCount = U16At(index_, at);
    v.leftPage = I32At(index_, at + 2);
    const int kl = keyLen(k);
    // Reading stops at pageSize items even when the stored count is larger, so a bad count cannot
    // run into the next column; checkIndex reports such a count itself.
    for (int i = 0; i < v.itemCount && i < pageSize(k); ++i) {
        // Each item is its data reference (4 bytes), its right child page (4 bytes), a length byte
        // and keyLen key bytes; the stored length is capped at keyLen.
        const std::size_t item = at + 6 + static_cast<std::size_t>(i) * static_cast<std::size_t>(kl + 9);
        v.dataRefs.push_back(I32At(index_, item));
        v.pageRefs.push_back(I32At(index_, item + 4));
        const int len = static_cast<unsigned char>(index_.at(item + 8));
        v.keys.push_back(index_.substr(item + 9, static_cast<std::size_t>(std::min(len, kl))));
    }
    return v;
}

std::vector<std::int32_t> StoreView::dataFreeChain() const {
    std::vector<std::int32_t> chain;
    std::int32_t s = freeHead();
    // The chain ends at the -1 terminator. The cap of slotCount+1 links ends a looping chain, and
    // checkData then reports the repeated slot.
    while (s != -1 && chain.size() <= static_cast<std::size_t>(std::max(0, slotCount()))) {
        chain.push_back(s);
        // An out-of-range slot stays in the chain so checkData can report it, but it is not
        // followed, since its link would lie outside the slots.
        if (s < 1 || s > slotCount()) break;
        // A free slot's link sits in its first four bytes, where a live record keeps its
        // DataStatus.
        s = I32At(data_, static_cast<std::size_t>(s) * static_cast<std::size_t>(slotLen()));
    }
    return chain;
}

std::string StoreView::checkData() const {
    std::ostringstream err;
    // Slot 0 is the header, so the file holds slotCount+1 slots of slotLen bytes. Example: 10
    // slots of 64 bytes make 704 bytes.
    const std::int64_t expected = (static_cast<std::int64_t>(slotCount()) + 1) * slotLen();
    if (static_cast<std::int64_t>(data_.size()) != expected) {
        err << "data file is " << data_.size() << " bytes, header says " << expected << "; ";
    }
    if (data_[20] != 0) err << "InUse byte set; ";
    const auto chain = dataFreeChain();
    std::set<std::int32_t> seen;
    for (std::int32_t s : chain) {
        if (s < 1 || s > slotCount()) err << "free slot " << s << " out of range; ";
        if (!seen.insert(s).second) err << "free chain loops at " << s << "; ";
    }
    if (static_cast<std::int32_t>(chain.size()) != freeCount()) {
        err << "free chain has " << chain.size() << " slots, FreeCount " << freeCount() << "; ";
    }
    // Live slots are checked only while nothing else is wrong, since a broken chain would make
    // free slots look live.
    for (std::int32_t r = 1; r <= slotCount() && err.str().empty(); ++r) {
        if (seen.count(r) == 0 && I32At(data_, static_cast<std::size_t>(r) * static_cast<std::size_t>(slotLen())) != 0) {
            err << "live record " << r << " has a DataStatus other than 0; ";
        }
    }
    return err.str();
}

std::vector<Entry> WalkIndex(isam::TIsamFileBlock* b, int k) {
    std::vector<Entry> out;
    // ClearKey puts index k's position before its first key, so each NextKey yields the next key
    // and its record number until it fails.
    isam::ClearKey(b, k);
    std::int32_t r = 0;
    std::string key;
    for (;;) {
        isam::NextKey(b, k, r, key);
        if (!isam::IsamSucceeded) break;
        out.push_back({key, r});
    }
    EXPECT_EQ(isam::IsamError, isam::ErrNextKeyEnd);
    return out;
}

IndexReport StoreView::checkIndex(int k) const {
    IndexReport rep;
    std::ostringstream err;
    const std::string h = indexHeader(k);
    rep.freeHead = I32At(h, 0);
    rep.freeCount = I32At(h, 4);
    rep.slotCount = I32At(h, 8);
    rep.root = I32At(h, 16);
    rep.entryCount = I32At(h, 22);
    const bool dups = h[20] != 0;
    const int maxItems = pageSize(k);
    // Every page but the root must be at least half full: with 62 items per page that is 31 to 62
    // items, while the root may hold 1 to 62.
    const int minItems = maxItems / 2;
    // Pages run from row 1 to row slotCount, so the file needs slotCount+1 rows of rowSize_ bytes.
    if (static_cast<std::int64_t>(index_.size()) < (static_cast<std::int64_t>(rep.slotCount) + 1) * rowSize_) {
        err << "index file shorter than its pages; ";
    }
    std::set<std::int32_t> visited;
    int leafDepth = -1;
    // Depth-first walk in key order.
    auto walk = [&](auto&& self, std::int32_t p, int depth) -> void {
        // The walk gives up once an error is recorded, so the report names the first fault found
        // and later checks do not build on a broken tree.
        if (!err.str().empty()) return;
        if (p < 1 || p > rep.slotCount) {
            err << "page " << p << " out of range; ";
            return;
        }
        if (!visited.insert(p).second) {
            err << "page " << p << " reached twice; ";
            return;
        }
        // The root is at depth 1, so this refuses any path of more than eight pages before reading
        // the page.
        if (depth > 8) {
            err << "tree deeper than 8; ";
            return;
        }
        const PageView v = page(k, p);
        const bool isRoot = p == rep.root;
        if (v.itemCount < (isRoot ? 1 : minItems) || v.itemCount > maxItems) {
            err << "page " << p << " holds " << v.itemCount << " items; ";
            return;
        }
        // A leaf has no left page, and then every item's page reference must be 0 as well; on an
        // inner page every reference must be non-zero.
        const bool leaf = v.leftPage == 0;
        for (std::int32_t ref : v.pageRefs) {
            if ((ref == 0) != leaf) err << "page " << p << " mixes leaf and inner references; ";
        }
        if (leaf) {
            // The first leaf reached fixes the depth that every other leaf must share; a root that
            // is itself a leaf gives height 1.
            if (leafDepth == -1) leafDepth = depth;
            if (leafDepth != depth) err << "leaves at depths " << leafDepth << " and " << depth << "; ";
            rep.height = std::max(rep.height, depth);
        }
        // Each item's page reference holds the keys between it and the next item, so pushing the
        // item before visiting that subtree keeps the entries in order.
        if (!leaf) self(self, v.leftPage, depth + 1);
        for (int i = 0; i < v.itemCount; ++i) {
            rep.entries.push_back({v.keys[static_cast<std::size_t>(i)], v.dataRefs[static_cast<std::size_t>(i)]});
            if (!leaf) self(self, v.pageRefs[static_cast<std::size_t>(i)], depth + 1);
        }
    };
    // A root of 0 is an empty tree: nothing is walked, so the header must show 0 entries and every
    // page must be on the free chain.
    if (rep.root != 0) walk(walk, rep.root, 1);
    rep.livePages.assign(visited.begin(), visited.end());

    for (std::size_t i = 1; i < rep.entries.size() && err.str().empty(); ++i) {
        const Entry& a = rep.entries[i - 1];
        const Entry& b = rep.entries[i];
        // Entries must rise strictly by KeyLess. Equal keys pass only when the header allows
        // duplicates and their record numbers rise. Example: ("Anna",3) then ("Anna",7) passes
        // with duplicates and fails without.
        const bool ordered = KeyLess(a.key, b.key) || (dups && a.key == b.key && a.ref < b.ref);
        if (!ordered) err << "entries out of order at " << i << " (" << a.key << "," << a.ref << ") (" << b.key << ","
                          << b.ref << "); ";
    }
    if (static_cast<std::int32_t>(rep.entries.size()) != rep.entryCount) {
        err << "tree holds " << rep.entries.size() << " entries, EntryCount " << rep.entryCount << "; ";
    }
    // The free chain: distinct pages off the tree, as many as FreeCount.
    std::set<std::int32_t> chain;
    std::int32_t s = rep.freeHead;
    // A free page's link is its first four bytes. A repeated page records an error, which also
    // ends this loop, so a looping chain cannot run forever.
    while (s != -1 && err.str().empty()) {
        if (s < 1 || s > rep.slotCount) {
            err << "free page " << s << " out of range; ";
            break;
        }
        if (visited.count(s) != 0) err << "free page " << s << " is in the tree; ";
        if (!chain.insert(s).second) err << "free chain loops at " << s << "; ";
        s = I32At(index_, static_cast<std::size_t>(s) * static_cast<std::size_t>(rowSize_) +
                              static_cast<std::size_t>(columnOffset(k)));
    }
    if (err.str().empty() && static_cast<std::int32_t>(chain.size()) != rep.freeCount) {
        err << "free chain has " << chain.size() << " pages, FreeCount " << rep.freeCount << "; ";
    }
    // Every page from 1 to slotCount must be either in the tree or free. Example: 10 pages with 6
    // in the tree and 3 free report 1 lost page.
    if (err.str().empty() && static_cast<std::int32_t>(chain.size() + visited.size()) != rep.slotCount) {
        err << (rep.slotCount - static_cast<std::int32_t>(chain.size() + visited.size()))
            << " pages are neither in the tree nor free; ";
    }
    rep.error = err.str();
    return rep;
}

std::string StoreView::signature() const {
    std::ostringstream sig;
    sig << "data-size " << data_.size() << "\n";
    sig << "data-header " << data_.substr(0, kDataHeaderLen) << "\n";
    const auto chain = dataFreeChain();
    const std::set<std::int32_t> free(chain.begin(), chain.end());
    // A live slot contributes all its bytes; the loop stops early if the file ends before
    // slotCount slots.
    for (std::int32_t r = 1; r <= slotCount(); ++r) {
        const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(slotLen());
        if (at >= data_.size()) break;
        // A free slot: only its link matters.
        sig << "slot " << r << " " << data_.substr(at, free.count(r) ? 4 : static_cast<std::size_t>(slotLen())) << "\n";
    }
    std::int32_t rows = 0;
    // Every key's columns share the rows of the index file, so the row count is the largest page
    // count of any index.
    for (int k = 1; k <= keyCount_; ++k) rows = std::max(rows, I32At(indexHeader(k), 8));
    sig << "index-size " << index_.size() << " rows " << rows << "\n";
    for (int k = 1; k <= keyCount_; ++k) {
        sig << "header " << k << " " << indexHeader(k) << "\n";
        const IndexReport rep = checkIndex(k);
        // Only the used part of each live page counts: the 6-byte head plus itemCount items. Bytes
        // after the last item are left out, and so are the contents of free pages, so stale bytes
        // there do not change the signature.
        for (std::int32_t p : rep.livePages) {
            const PageView v = page(k, p);
            const std::size_t at = static_cast<std::size_t>(p) * static_cast<std::size_t>(rowSize_) +
                                   static_cast<std::size_t>(columnOffset(k));
            sig << "page " << k << "/" << p << " "
                << index_.substr(at, 6 + static_cast<std::size_t>(v.itemCount) * static_cast<std::size_t>(keyLen(k) + 9))
                << "\n";
        }
        std::int32_t s = rep.freeHead;
        // Lists free pages in chain order; the range check and the guard end a broken or looping
        // chain, which checkIndex reports as an error.
        for (int guard = 0; s >= 1 && s <= rep.slotCount && guard <= rep.slotCount; ++guard) {
            sig << "free " << k << "/" << s << "\n";
            s = I32At(index_, static_cast<std::size_t>(s) * static_cast<std::size_t>(rowSize_) +
                                  static_cast<std::size_t>(columnOffset(k)));
        }
    }
    return sig.str();
}

void ShrinkPages(const std::string& indexPath, int pageSize) {
    const std::string index = ReadWholeFile(indexPath);  // row 0 of a new block
    std::string row;
    // Walks the columns of row 0, each as long as its old page length. The new column keeps the
    // 28-byte header, zero-fills the rest and records the new page length and page size. Example:
    // key length 30 with 4 items gives 6 + 4 * 39 = 162 bytes instead of 2424.
    for (std::size_t at = 0; at + kIndexHeaderLen <= index.size();) {
        const std::int32_t oldLen = I32At(index, at + 12);
        // Assumes the old page size is 62, which only holds for a block that has not been shrunk
        // before.
        const int keyLen = (oldLen - 6) / kDefaultPageSize - 9;
        const std::int32_t pageLen = 6 + pageSize * (keyLen + 9);
        std::string column(static_cast<std::size_t>(pageLen), '\0');
        column.replace(0, kIndexHeaderLen, index.substr(at, kIndexHeaderLen));
        PutI32At(column, 12, pageLen);
        PutU16At(column, 26, static_cast<std::uint16_t>(pageSize));
        row += column;
        at += static_cast<std::size_t>(oldLen);
    }
    // The file is rewritten as row 0 alone, so the block has no pages afterwards.
    WriteWholeFile(indexPath, row);
}

void ExpectSoundStore(const std::string& dataPath, const std::string& indexPath) {
    const StoreView view(dataPath, indexPath);
    EXPECT_EQ(view.checkData(), "");
    // EXPECT rather than ASSERT, so every index is checked and reported even after the data file
    // fails its check.
    for (int k = 1; k <= view.keyCount(); ++k) EXPECT_EQ(view.checkIndex(k).error, "") << "index " << k;
}

}  // namespace storetest
