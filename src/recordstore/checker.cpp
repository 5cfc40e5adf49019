// Integrity checker of a file block (see checker.h). The checker reads the
// three files of a block with plain POSIX reads and knows their layout on its
// own; it shares no code with the engine, so a fault in the engine cannot hide
// the damage it caused.
//
// Order of work: the data header and file size, the data free chain and the
// state of every slot; then the index headers, and per index its tree (walked
// in key order) and its free page chain; finally the journal's size.
#include "recordstore/checker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "text/codepage.h"

namespace isam {

namespace {

// ---------------------------------------------------------------------------
// On-disk layout: described in full at the top of recordstore/btbase.h. The
// checker keeps its own copy of the constants on purpose (see above).

// Header image: the data file stores its first 21 bytes at offset 0, the
// index file all 28 bytes per index in row 0.
constexpr int kHdrFreeHead = 0;
constexpr int kHdrFreeCount = 4;
constexpr int kHdrSlotCount = 8;
constexpr int kHdrSlotLen = 12;         // data: record length; index: page length
constexpr int kHdrKeyCountOrRoot = 16;  // data: number of indexes (low byte); index: root page
constexpr int kHdrInUseOrDups = 20;     // data: in-use flag; index: duplicates allowed
constexpr int kHdrEntryCount = 22;
constexpr int kHdrPageSize = 26;
constexpr int kDataHeaderLen = 21;
constexpr int kIndexHeaderLen = 28;
static_assert(kHdrInUseOrDups + 1 == kDataHeaderLen, "the data header ends after the in-use byte");
static_assert(kHdrPageSize + 2 == kIndexHeaderLen, "the index header ends after PageSize");

// Compact index page: ItemCount (UInt16), LeftPage (Int32), then items of
// DataRef (Int32), PageRef (Int32), key length (UInt8) and KeyLen key bytes.
constexpr int kPageItemCount = 0;
constexpr int kPageLeftPage = 2;
constexpr int kPageHeadLen = 6;
constexpr int kItemDataRef = 0;
constexpr int kItemPageRef = 4;
constexpr int kItemKeyLen = 8;
constexpr int kItemFixedLen = 9;
static_assert(kPageLeftPage + 4 == kPageHeadLen, "items follow LeftPage");
static_assert(kItemKeyLen + 1 == kItemFixedLen, "key bytes follow the key length");

constexpr int kMinRecordLen = 21;
constexpr int kMaxKeyCount = 100;
constexpr int kMaxItemsPerPage = 62;  // also the value of a stored PageSize of 0
constexpr int kMinKeyLen = 1;
constexpr int kMaxKeyLen = 30;
constexpr int kMaxTreeHeight = 8;     // capacity of the engine's search path
constexpr std::int32_t kEndOfChain = -1;
constexpr std::int64_t kCleanJournalSize = 1;

// Findings of one kind beyond this number are only counted.
constexpr int kMaxFindingsPerKind = 20;
// Slot or page numbers quoted in one summary finding.
constexpr int kMaxListedNumbers = 10;
// Bytes read at once when the state of every data slot is scanned.
constexpr std::int64_t kScanChunk = 1 << 20;

std::int32_t GetI32(const unsigned char* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t GetU16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// ---------------------------------------------------------------------------
// File names

struct BlockNames {
    std::string data, index, journal;
};

// The extension after the last dot is replaced unless that dot belongs to a
// directory name; otherwise the extension is appended.
std::string ForceExtension(const std::string& name, const std::string& ext) {
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) return name.substr(0, dot + 1) + ext;
    return name + "." + ext;
}

BlockNames NamesOf(const std::string& block) {
    const auto semi = block.find(';');
    const std::string first = semi == std::string::npos ? block : block.substr(0, semi);
    const std::string second = semi == std::string::npos ? block : block.substr(semi + 1);
    return {ForceExtension(first, "DAT"), ForceExtension(second, "IX"), ForceExtension(first, "DIA")};
}

// ---------------------------------------------------------------------------
// Reading

// A file opened read-only under a shared advisory lock, so that a block the
// engine holds open (it locks exclusively) is reported instead of read half
// way through an update.
class ReadOnlyFile {
public:
    enum class Opened { Ok, Missing, Busy, Failed };

    ReadOnlyFile() = default;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile() {
        if (fd_ >= 0) ::close(fd_);
    }

    Opened open(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return errno == ENOENT ? Opened::Missing : Opened::Failed;
        if (::flock(fd_, LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Opened::Busy : Opened::Failed;
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return Opened::Failed;
        size_ = st.st_size;
        return Opened::Ok;
    }

    std::int64_t size() const { return size_; }

    // Reads exactly n bytes at offset; false when they do not all lie inside
    // the file or the read fails.
    bool read(std::int64_t offset, void* buffer, std::size_t n) const {
        if (offset < 0 || offset > size_ || static_cast<std::int64_t>(n) > size_ - offset) return false;
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int fd_ = -1;
    std::int64_t size_ = 0;
};

// ---------------------------------------------------------------------------
// Findings

std::string Num(std::int64_t n) { return std::to_string(n); }

// A key for a message: control characters become '?', the rest is shown as
// it is (in UTF-8 while the message is being built).
std::string ShowKey(const std::string& key) {
    std::string shown;
    for (char c : key) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return "\"" + text::AnsiToUtf8(shown) + "\"";
}

std::string NumberList(const std::vector<std::int32_t>& numbers, std::size_t total) {
    std::string list;
    for (std::size_t i = 0; i < numbers.size(); ++i) list += (i ? ", " : "") + Num(numbers[i]);
    if (total > numbers.size()) list += " ...";
    return list;
}

class Reporter {
public:
    explicit Reporter(CheckReport& report) : report_(report) {}

    // `utf8Text` is the message in UTF-8; it is stored in Windows-1252.
    void add(const std::string& file, CheckKind kind, const std::string& utf8Text) {
        if (++perKind_[kind] > kMaxFindingsPerKind) {
            ++report_.omittedFindings;
            return;
        }
        report_.findings.push_back(CheckFinding{file, kind, text::Utf8ToAnsi(utf8Text)});
    }

private:
    CheckReport& report_;
    std::map<CheckKind, int> perKind_;
};

// ---------------------------------------------------------------------------
// Free chains (records of the data file, pages of an index)

struct ChainResult {
    bool complete = false;        // the chain ended with -1 and every link could be read
    std::vector<bool> onChain;    // by slot number, 0..readableSlots
};

struct ChainSpec {
    std::string file;
    std::string owner;            // "datafilen" or "index 3"
    std::string slotWord;         // "post" or "sida"
    std::int32_t head = 0;
    std::int32_t count = 0;
    std::int32_t slotCount = 0;
    std::int32_t readableSlots = 0;  // slots 1..readableSlots lie inside the file
    std::function<std::optional<std::int32_t>(std::int32_t)> readLink;
};

// Follows the chain from its head. Every slot is visited at most once, so the
// walk ends after at most readableSlots + 1 steps whatever the links say.
ChainResult WalkFreeChain(const ChainSpec& c, Reporter& rep) {
    ChainResult result;
    result.onChain.assign(static_cast<std::size_t>(c.readableSlots) + 1, false);
    std::int32_t slot = c.head;
    std::string from = c.owner + ": kedjans början (FreeHead)";
    std::int64_t length = 0;
    for (;;) {
        if (slot == kEndOfChain) {
            result.complete = true;
            break;
        }
        if (slot < 1 || slot > c.slotCount) {
            rep.add(c.file, CheckKind::FreeChainLink,
                    from + " pekar på " + c.slotWord + " " + Num(slot) + ", utanför 1.." + Num(c.slotCount));
            break;
        }
        if (slot > c.readableSlots) {
            rep.add(c.file, CheckKind::Unreadable,
                    c.owner + ": fri " + c.slotWord + " " + Num(slot) + " ligger bortom filens slut");
            break;
        }
        if (result.onChain[static_cast<std::size_t>(slot)]) {
            rep.add(c.file, CheckKind::FreeChainCycle,
                    c.owner + ": kedjan av fria luckor går i ring; " + c.slotWord + " " + Num(slot) +
                        " nås en andra gång");
            break;
        }
        result.onChain[static_cast<std::size_t>(slot)] = true;
        ++length;
        const auto link = c.readLink(slot);
        if (!link) {
            rep.add(c.file, CheckKind::Unreadable,
                    c.owner + ": länken i fri " + c.slotWord + " " + Num(slot) + " kan inte läsas");
            break;
        }
        from = c.owner + ": länken i fri " + c.slotWord + " " + Num(slot);
        slot = *link;
    }
    if (result.complete && length != c.count) {
        rep.add(c.file, CheckKind::FreeChainCount,
                c.owner + ": kedjan av fria luckor har " + Num(length) + " länkar men FreeCount är " + Num(c.count));
    }
    return result;
}

// ---------------------------------------------------------------------------
// Data file

enum class SlotState : std::uint8_t { Live, Free, Dead };

struct DataView {
    bool headerRead = false;
    bool slotsKnown = false;               // slot states below were read
    int keyCount = 0;
    std::int32_t slotCount = 0;
    std::int32_t slotLen = 0;
    std::vector<SlotState> slots;          // 0..readable slots; index 0 unused
    std::shared_ptr<ReadOnlyFile> file;    // the data file, for reading whole records

    bool live(std::int32_t r) const {
        return slotsKnown && r >= 1 && static_cast<std::size_t>(r) < slots.size() &&
               slots[static_cast<std::size_t>(r)] == SlotState::Live;
    }
    // Record r as stored; empty when it cannot be read.
    std::vector<unsigned char> record(std::int32_t r) const {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(slotLen));
        if (!file || !file->read(static_cast<std::int64_t>(r) * slotLen, bytes.data(), bytes.size())) return {};
        return bytes;
    }
};

struct DataHeader {
    std::int32_t freeHead, freeCount, slotCount, slotLen;
    int keyCount;
    int inUse;
};

DataHeader DecodeDataHeader(const unsigned char* h) {
    return DataHeader{GetI32(h + kHdrFreeHead), GetI32(h + kHdrFreeCount), GetI32(h + kHdrSlotCount),
                      GetI32(h + kHdrSlotLen), h[kHdrKeyCountOrRoot], h[kHdrInUseOrDups]};
}

// Reads the first word (DataStatus or free link) of every slot 1..readable
// in large pieces.
bool ReadFirstWords(const ReadOnlyFile& f, std::int32_t slotLen, std::int32_t readable,
                    std::vector<std::int32_t>& words) {
    words.assign(static_cast<std::size_t>(readable) + 1, 0);
    const std::int64_t perChunk = std::max<std::int64_t>(1, kScanChunk / slotLen);
    std::vector<unsigned char> buffer;
    for (std::int64_t first = 1; first <= readable; first += perChunk) {
        const std::int64_t n = std::min<std::int64_t>(perChunk, readable - first + 1);
        buffer.resize(static_cast<std::size_t>(n * slotLen));
        if (!f.read(first * slotLen, buffer.data(), buffer.size())) return false;
        for (std::int64_t i = 0; i < n; ++i)
            words[static_cast<std::size_t>(first + i)] = GetI32(buffer.data() + i * slotLen);
    }
    return true;
}

void ReportDeadRecords(const std::string& file, const std::vector<std::int32_t>& dead, Reporter& rep) {
    if (dead.empty()) return;
    std::vector<std::int32_t> listed(dead.begin(), dead.begin() + std::min<std::size_t>(dead.size(), kMaxListedNumbers));
    rep.add(file, CheckKind::DeadRecord,
            Num(static_cast<std::int64_t>(dead.size())) +
                " luckor är varken fria eller levande poster (DataStatus skilt från 0): " +
                NumberList(listed, dead.size()));
}

// The bytes of the header slot after the header are written as zeros when
// the file is created and never written again.
void CheckHeaderSlot(const ReadOnlyFile& f, const std::string& path, std::int32_t slotLen, Reporter& rep) {
    // Only what the file holds is read: a damaged header may give any slot length.
    const std::int64_t restLen = std::min<std::int64_t>(slotLen, f.size()) - kDataHeaderLen;
    if (restLen <= 0) return;
    std::vector<unsigned char> rest(static_cast<std::size_t>(restLen));
    if (!f.read(kDataHeaderLen, rest.data(), rest.size())) return;
    std::int64_t nonZero = 0;
    std::size_t first = rest.size();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == 0) continue;
        ++nonZero;
        first = std::min(first, i);
    }
    if (nonZero > 0)
        rep.add(path, CheckKind::HeaderBytes,
                "huvudposten har " + Num(nonZero) + " byte skilda från 0 efter huvudet (byte " + Num(kDataHeaderLen) +
                    ".." + Num(slotLen - 1) + " ska vara 0), den första vid byte " +
                    Num(static_cast<std::int64_t>(first) + kDataHeaderLen));
}

DataView CheckDataFile(const std::string& path, CheckReport& report, Reporter& rep) {
    DataView view;
    view.file = std::make_shared<ReadOnlyFile>();
    ReadOnlyFile& f = *view.file;
    switch (f.open(path)) {
        case ReadOnlyFile::Opened::Ok: break;
        case ReadOnlyFile::Opened::Missing: rep.add(path, CheckKind::MissingFile, "datafilen finns inte"); return view;
        case ReadOnlyFile::Opened::Busy:
            rep.add(path, CheckKind::FileBusy, "datafilen är öppen i ett annat program; stäng den och försök igen");
            return view;
        case ReadOnlyFile::Opened::Failed: rep.add(path, CheckKind::Unreadable, "datafilen kan inte öppnas"); return view;
    }
    unsigned char raw[kDataHeaderLen];
    if (!f.read(0, raw, sizeof raw)) {
        rep.add(path, CheckKind::Unreadable,
                "datafilen är " + Num(f.size()) + " byte, kortare än sitt huvud (" + Num(kDataHeaderLen) + " byte)");
        return view;
    }
    const DataHeader h = DecodeDataHeader(raw);
    view.headerRead = true;
    report.dataRead = true;
    report.recordLen = h.slotLen;
    report.slotCount = h.slotCount;
    report.freeRecords = h.freeCount;
    report.keyCount = h.keyCount;
    view.keyCount = h.keyCount;
    view.slotCount = h.slotCount;

    if (h.keyCount > kMaxKeyCount)
        rep.add(path, CheckKind::DataHeader,
                "huvudet anger " + Num(h.keyCount) + " index, högst " + Num(kMaxKeyCount) + " är möjligt");
    if (h.inUse != 0)
        rep.add(path, CheckKind::DataInUse, "datafilen är märkt som använd (avbruten körning) och måste indexeras om");
    if (h.slotLen < kMinRecordLen) {
        rep.add(path, CheckKind::DataHeader,
                "postlängden " + Num(h.slotLen) + " är mindre än " + Num(kMinRecordLen) + "; posterna kan inte hittas");
        return view;
    }
    if (h.slotCount < 0) {
        rep.add(path, CheckKind::DataHeader, "antalet luckor (SlotCount) är negativt: " + Num(h.slotCount));
        return view;
    }
    view.slotLen = h.slotLen;
    CheckHeaderSlot(f, path, h.slotLen, rep);
    const std::int64_t expected = (static_cast<std::int64_t>(h.slotCount) + 1) * h.slotLen;
    if (f.size() != expected)
        rep.add(path, CheckKind::DataSize,
                "datafilen är " + Num(f.size()) + " byte men ska vara " + Num(expected) + " (" + Num(h.slotCount) +
                    " poster + huvud, " + Num(h.slotLen) + " byte var)");
    const auto readable =
        static_cast<std::int32_t>(std::min<std::int64_t>(h.slotCount, f.size() / h.slotLen - 1));

    ChainSpec chain{path, "datafilen", "post", h.freeHead, h.freeCount, h.slotCount, std::max(readable, 0), {}};
    chain.readLink = [&f, &h](std::int32_t slot) -> std::optional<std::int32_t> {
        unsigned char link[4];
        if (!f.read(static_cast<std::int64_t>(slot) * h.slotLen, link, sizeof link)) return std::nullopt;
        return GetI32(link);
    };
    const ChainResult free = WalkFreeChain(chain, rep);

    std::vector<std::int32_t> words;
    if (readable > 0 && !ReadFirstWords(f, h.slotLen, readable, words)) {
        rep.add(path, CheckKind::Unreadable, "posterna i datafilen kan inte läsas");
        return view;
    }
    view.slots.assign(static_cast<std::size_t>(std::max(readable, 0)) + 1, SlotState::Dead);
    std::vector<std::int32_t> dead;
    for (std::int32_t s = 1; s <= readable; ++s) {
        SlotState& state = view.slots[static_cast<std::size_t>(s)];
        if (free.onChain[static_cast<std::size_t>(s)]) {
            state = SlotState::Free;
        } else if (words[static_cast<std::size_t>(s)] == 0) {
            state = SlotState::Live;
            ++report.liveRecords;
        } else {
            dead.push_back(s);
        }
    }
    // With a broken chain the free slots past the break look dead; they are
    // not reported as such.
    if (free.complete) ReportDeadRecords(path, dead, rep);
    view.slotsKnown = true;
    return view;
}

// ---------------------------------------------------------------------------
// Keys

int CompareKeys(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t ca = text::Cp1252ToUnicode(static_cast<unsigned char>(a[i]));
        const char32_t cb = text::Cp1252ToUnicode(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

struct Entry {
    std::string key;
    std::int32_t ref = 0;
};

// Order of entries in an index: by key; with duplicates allowed, equal keys
// by record number.
int CompareEntries(const Entry& a, const Entry& b, bool dups) {
    const int c = CompareKeys(a.key, b.key);
    if (c != 0 || !dups) return c;
    return a.ref < b.ref ? -1 : a.ref > b.ref ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Index file

struct IndexGeometry {
    int number = 0;
    std::int32_t columnOffset = 0;
    std::int32_t pageLen = 0;
    int pageSize = 0;
    int keyLen = 0;
    bool dups = false;
    std::int32_t freeHead = 0, freeCount = 0, slotCount = 0, root = 0, entryCount = 0;
    std::string name;  // "index 3", for messages
};

// ---------------------------------------------------------------------------
// The program's record types
//
// The program's own files are told by their record length and the key
// length (and for the base's files the duplicates flag) of their one index.
// For them the checker knows how the key derives
// from a stored record (from the record layouts, not from the program's
// code), so it can tell an entry that carries another key than its record's.

// A length-prefixed text of capacity `cap` at `offset` of a record.
std::string StoredText(const std::vector<unsigned char>& rec, std::size_t offset, std::size_t cap) {
    if (offset + 1 + cap > rec.size()) return {};
    const std::size_t n = std::min<std::size_t>(rec[offset], cap);
    return std::string(reinterpret_cast<const char*>(rec.data() + offset + 1), n);
}

constexpr std::size_t kLongKeyCut = 30;

// Account: the account number Bet, string[4] at 4.
std::string AccountKey(const std::vector<unsigned char>& rec) { return StoredText(rec, 4, 4); }
// Month sums: the month, string[7] at 4.
std::string MonthKey(const std::vector<unsigned char>& rec) { return StoredText(rec, 4, 7); }
// Label: the first line of the text (string[240] at 4, lines ended by CR LF).
std::string LabelKey(const std::vector<unsigned char>& rec) {
    std::string text = StoredText(rec, 4, 240);
    if (const auto eol = text.find("\r\n"); eol != std::string::npos) text.resize(eol);
    return text.substr(0, kLongKeyCut);
}
// Giro form: the payee (string[30] at 1600), then "_" and the littera
// (string[2] at 1662) when there is one.
std::string GiroKey(const std::vector<unsigned char>& rec) {
    std::string key = StoredText(rec, 1600, 30);
    const std::string littera = StoredText(rec, 1662, 2);
    if (!littera.empty()) key += "_" + littera;
    return key.substr(0, kLongKeyCut);
}

enum class Dups { No, Yes, Either };

struct RecordType {
    const char* name;  // for messages
    std::int32_t recordLen;
    int keyLen;        // of its one index
    Dups dups;         // the index's duplicates flag (label files of older versions have either)
    std::string (*keyOf)(const std::vector<unsigned char>&);

    bool matches(std::int32_t len, const IndexGeometry& g) const {
        return len == recordLen && g.keyLen == keyLen && (dups == Dups::Either || g.dups == (dups == Dups::Yes));
    }
};

const RecordType kKeyedTypes[] = {
    {"konto", 73, 5, Dups::Yes, AccountKey},
    {"månadssumma", 174, 8, Dups::Yes, MonthKey},
    {"etikett", 248, 30, Dups::Either, LabelKey},
    {"giroblankett", 1708, 30, Dups::Either, GiroKey},
};

// The base file: no index; record n is base n and holds its number as two
// digits (string[2] at 4).
constexpr std::int32_t kBaseRecordLen = 3552;
constexpr std::int32_t kMaxBaseNumber = 99;

// Reads and checks the headers of indexes 1..keyCount. A header whose page
// geometry is invalid hides where the following columns lie, so the headers
// are only usable when all of them are valid.
std::optional<std::vector<IndexGeometry>> ReadIndexHeaders(const ReadOnlyFile& f, const std::string& path,
                                                           int keyCount, Reporter& rep) {
    std::vector<IndexGeometry> indexes;
    std::int64_t offset = 0;
    for (int k = 1; k <= keyCount; ++k) {
        IndexGeometry g;
        g.number = k;
        g.name = "index " + Num(k);
        unsigned char h[kIndexHeaderLen];
        if (!f.read(offset, h, sizeof h)) {
            rep.add(path, CheckKind::Unreadable,
                    g.name + ": huvudet ligger bortom filens slut (filen är " + Num(f.size()) + " byte)");
            return std::nullopt;
        }
        g.columnOffset = static_cast<std::int32_t>(offset);
        g.freeHead = GetI32(h + kHdrFreeHead);
        g.freeCount = GetI32(h + kHdrFreeCount);
        g.slotCount = GetI32(h + kHdrSlotCount);
        g.pageLen = GetI32(h + kHdrSlotLen);
        g.root = GetI32(h + kHdrKeyCountOrRoot);
        g.dups = h[kHdrInUseOrDups] != 0;
        g.entryCount = GetI32(h + kHdrEntryCount);
        const int storedPageSize = GetU16(h + kHdrPageSize);
        g.pageSize = storedPageSize == 0 ? kMaxItemsPerPage : storedPageSize;
        if (g.pageSize > kMaxItemsPerPage) {
            rep.add(path, CheckKind::IndexHeader,
                    g.name + ": " + Num(g.pageSize) + " poster per sida, högst " + Num(kMaxItemsPerPage) + " är möjligt");
            return std::nullopt;
        }
        const std::int64_t body = static_cast<std::int64_t>(g.pageLen) - kPageHeadLen;
        if (body < 0 || body % g.pageSize != 0) {
            rep.add(path, CheckKind::IndexHeader,
                    g.name + ": sidlängden " + Num(g.pageLen) + " passar inte " + Num(g.pageSize) + " poster per sida");
            return std::nullopt;
        }
        const std::int64_t keyLen = body / g.pageSize - kItemFixedLen;
        if (keyLen < kMinKeyLen || keyLen > kMaxKeyLen) {
            rep.add(path, CheckKind::IndexHeader,
                    g.name + ": sidlängden " + Num(g.pageLen) + " ger nyckellängden " + Num(keyLen) + ", tillåtet är " +
                        Num(kMinKeyLen) + ".." + Num(kMaxKeyLen));
            return std::nullopt;
        }
        g.keyLen = static_cast<int>(keyLen);
        if (g.slotCount < 0) {
            rep.add(path, CheckKind::IndexHeader, g.name + ": antalet sidor (SlotCount) är negativt: " + Num(g.slotCount));
            return std::nullopt;
        }
        indexes.push_back(g);
        offset += g.pageLen;
    }
    return indexes;
}

struct Page {
    int itemCount = 0;
    std::int32_t leftPage = 0;
    int itemLen = 0;                   // KeyLen + 9
    std::vector<unsigned char> bytes;  // the compact page as stored

    std::int32_t dataRef(int i) const { return GetI32(item(i) + kItemDataRef); }
    std::int32_t pageRef(int i) const { return GetI32(item(i) + kItemPageRef); }
    int keyLength(int i) const { return item(i)[kItemKeyLen]; }
    std::string keyBytes(int i, int n) const {
        return std::string(reinterpret_cast<const char*>(item(i) + kItemFixedLen), static_cast<std::size_t>(n));
    }

private:
    // Items are counted from 0 here.
    const unsigned char* item(int i) const { return bytes.data() + kPageHeadLen + i * itemLen; }
};

// Walks one index's tree in key order and checks page fill, balance, key
// order and the record each entry points to. Each page is read at most once
// and the descent stops below the engine's maximal height, so a damaged tree
// (cycles, wild page numbers) cannot make the walk run away.
class TreeWalk {
public:
    TreeWalk(const ReadOnlyFile& f, const std::string& path, const IndexGeometry& g, std::int64_t rowSize,
             std::int32_t readablePages, const DataView& data, const RecordType* type, Reporter& rep)
        : f_(f), path_(path), g_(g), rowSize_(rowSize), readablePages_(readablePages), data_(data), type_(type),
          rep_(rep), visited_(static_cast<std::size_t>(readablePages) + 1, false), entriesOf_(data.slots.size(), 0) {}

    void run() {
        if (g_.root == 0) return;
        visit(g_.root, 1, true, g_.name + ": roten (Root)");
    }

    bool complete() const { return complete_; }
    std::int64_t entries() const { return entries_; }
    int height() const { return height_; }
    const std::vector<bool>& visited() const { return visited_; }
    // Entries found per record number (0..readable slots of the data file).
    const std::vector<std::int32_t>& entriesOf() const { return entriesOf_; }

private:
    void visit(std::int32_t page, int depth, bool isRoot, const std::string& from) {
        if (depth > kMaxTreeHeight) {
            if (!tooDeepReported_)
                rep_.add(path_, CheckKind::TooDeep,
                         g_.name + ": trädet är djupare än " + Num(kMaxTreeHeight) + " nivåer");
            tooDeepReported_ = true;
            complete_ = false;
            return;
        }
        if (page < 1 || page > g_.slotCount) {
            rep_.add(path_, CheckKind::PageRef,
                     from + " pekar på sida " + Num(page) + ", utanför 1.." + Num(g_.slotCount));
            complete_ = false;
            return;
        }
        if (page > readablePages_) {
            rep_.add(path_, CheckKind::Unreadable, g_.name + ": sida " + Num(page) + " ligger bortom filens slut");
            complete_ = false;
            return;
        }
        if (visited_[static_cast<std::size_t>(page)]) {
            rep_.add(path_, CheckKind::PageShared,
                     g_.name + ": sida " + Num(page) + " nås en andra gång i trädet (från " + from + ")");
            complete_ = false;
            return;
        }
        visited_[static_cast<std::size_t>(page)] = true;
        const auto p = readPage(page);
        if (!p) {
            rep_.add(path_, CheckKind::Unreadable, g_.name + ": sida " + Num(page) + " kan inte läsas");
            complete_ = false;
            return;
        }
        if (p->itemCount > g_.pageSize) {
            rep_.add(path_, CheckKind::PageOverfull,
                     g_.name + ": sida " + Num(page) + " anger " + Num(p->itemCount) + " poster, högst " +
                         Num(g_.pageSize) + " ryms");
            complete_ = false;
            return;
        }
        checkFill(page, *p, isRoot);
        const bool leaf = checkKind(page, *p, depth);
        height_ = std::max(height_, depth);
        const std::string here = g_.name + ": sida " + Num(page);
        if (p->leftPage != 0) visit(p->leftPage, depth + 1, false, here);
        for (int i = 0; i < p->itemCount; ++i) {
            checkEntry(page, *p, i);
            if (!leaf && p->pageRef(i) != 0) visit(p->pageRef(i), depth + 1, false, here);
        }
    }

    std::optional<Page> readPage(std::int32_t page) const {
        Page p;
        p.itemLen = g_.keyLen + kItemFixedLen;
        p.bytes.resize(static_cast<std::size_t>(g_.pageLen));
        if (!f_.read(page * rowSize_ + g_.columnOffset, p.bytes.data(), p.bytes.size())) return std::nullopt;
        p.itemCount = GetU16(p.bytes.data() + kPageItemCount);
        p.leftPage = GetI32(p.bytes.data() + kPageLeftPage);
        return p;
    }

    void checkFill(std::int32_t page, const Page& p, bool isRoot) {
        const int minItems = g_.pageSize / 2;
        if (isRoot && p.itemCount == 0) {
            rep_.add(path_, CheckKind::PageUnderfilled,
                     g_.name + ": rotsidan " + Num(page) + " är tom; ett tomt index ska ha roten 0");
        } else if (!isRoot && p.itemCount < minItems) {
            rep_.add(path_, CheckKind::PageUnderfilled,
                     g_.name + ": sida " + Num(page) + " har " + Num(p.itemCount) + " poster, minst " +
                         Num(minItems) + " krävs");
        }
    }

    // A leaf has LeftPage 0 and every PageRef 0; an inner page none of them
    // 0. Returns whether the page is a leaf; a page that mixes the two is
    // reported and its existing children are still walked.
    bool checkKind(std::int32_t page, const Page& p, int depth) {
        const bool leaf = p.leftPage == 0;
        bool mixed = false;
        for (int i = 0; i < p.itemCount; ++i) mixed |= (p.pageRef(i) == 0) != leaf;
        if (mixed) {
            rep_.add(path_, CheckKind::Unbalanced,
                     g_.name + ": sida " + Num(page) + " blandar blad- och grenposter (LeftPage och PageRef)");
            complete_ = false;
            return false;
        }
        if (leaf) {
            if (leafDepth_ == 0) {
                leafDepth_ = depth;
            } else if (leafDepth_ != depth && !unbalancedReported_) {
                rep_.add(path_, CheckKind::Unbalanced,
                         g_.name + ": trädet är obalanserat; bladet " + Num(page) + " ligger på nivå " + Num(depth) +
                             ", andra blad på nivå " + Num(leafDepth_));
                unbalancedReported_ = true;
            }
        }
        return leaf;
    }

    void checkEntry(std::int32_t page, const Page& p, int i) {
        ++entries_;
        const std::string where = g_.name + ": sida " + Num(page) + " post " + Num(i + 1);
        int keyLength = p.keyLength(i);
        if (keyLength > g_.keyLen) {
            rep_.add(path_, CheckKind::KeyLength,
                     where + ": nyckeln är " + Num(keyLength) + " tecken, nyckellängden är " + Num(g_.keyLen));
            keyLength = g_.keyLen;
        }
        Entry e{p.keyBytes(i, keyLength), p.dataRef(i)};
        if (previous_ && CompareEntries(*previous_, e, g_.dups) >= 0) {
            const bool same = CompareEntries(*previous_, e, g_.dups) == 0;
            rep_.add(path_, CheckKind::KeyOrder,
                     where + ": " + ShowKey(e.key) + " (post " + Num(e.ref) + ")" +
                         (same ? (g_.dups ? " finns redan med samma postnummer"
                                          : " finns redan i ett index utan dubbletter")
                               : " kommer efter " + ShowKey(previous_->key) + " (post " + Num(previous_->ref) +
                                     ") i ordningen"));
        }
        checkTarget(where, e);
        previous_ = std::move(e);
    }

    void checkTarget(const std::string& where, const Entry& e) {
        if (!data_.slotsKnown) return;
        const std::int32_t ref = e.ref;
        std::string problem;
        if (ref < 1 || ref > data_.slotCount) {
            problem = "utanför datafilens poster 1.." + Num(data_.slotCount);
        } else if (static_cast<std::size_t>(ref) >= data_.slots.size()) {
            problem = "som ligger bortom datafilens slut";
        } else if (data_.slots[static_cast<std::size_t>(ref)] == SlotState::Free) {
            problem = "som är borttagen (ligger bland de fria luckorna)";
        } else if (data_.slots[static_cast<std::size_t>(ref)] == SlotState::Dead) {
            problem = "som inte är levande (DataStatus skilt från 0)";
        } else {
            ++entriesOf_[static_cast<std::size_t>(ref)];
            checkKey(where, e);
            return;
        }
        rep_.add(path_, CheckKind::EntryTarget, where + " pekar på post " + Num(ref) + " " + problem);
    }

    // An entry of a known record type carries the key its record derives.
    void checkKey(const std::string& where, const Entry& e) {
        if (type_ == nullptr) return;
        const std::vector<unsigned char> record = data_.record(e.ref);
        if (record.empty()) return;
        std::string derived = type_->keyOf(record);
        if (derived.size() > static_cast<std::size_t>(g_.keyLen)) derived.resize(static_cast<std::size_t>(g_.keyLen));
        if (derived == e.key) return;
        rep_.add(path_, CheckKind::EntryKey,
                 where + ": nyckeln " + ShowKey(e.key) + " pekar på post " + Num(e.ref) + ", men den posten (" +
                     type_->name + ") har nyckeln " + ShowKey(derived));
    }

    const ReadOnlyFile& f_;
    const std::string& path_;
    const IndexGeometry& g_;
    const std::int64_t rowSize_;
    const std::int32_t readablePages_;
    const DataView& data_;
    const RecordType* type_;
    Reporter& rep_;
    std::vector<bool> visited_;
    std::vector<std::int32_t> entriesOf_;
    std::optional<Entry> previous_;
    bool complete_ = true;
    std::int64_t entries_ = 0;
    int height_ = 0;
    int leafDepth_ = 0;
    bool unbalancedReported_ = false;
    bool tooDeepReported_ = false;
};

// Compares the pages of the tree with the free chain: no page may be in both,
// and none may be in neither. Lost pages are only reported when the tree and
// the chain could both be followed to their end, since pages below a break
// would otherwise look lost.
void CheckPageUse(const std::string& path, const IndexGeometry& g, const TreeWalk& tree, bool treeComplete,
                  const ChainResult& free, std::int32_t readablePages, Reporter& rep) {
    std::vector<std::int32_t> lost;
    std::size_t lostTotal = 0;
    for (std::int32_t p = 1; p <= readablePages; ++p) {
        const bool used = tree.visited()[static_cast<std::size_t>(p)];
        const bool isFree = free.onChain[static_cast<std::size_t>(p)];
        if (used && isFree) {
            rep.add(path, CheckKind::PageUsedAndFree, g.name + ": sida " + Num(p) + " ligger både i trädet och bland de fria sidorna");
        } else if (!used && !isFree) {
            ++lostTotal;
            if (lost.size() < kMaxListedNumbers) lost.push_back(p);
        }
    }
    if (lostTotal > 0 && treeComplete && free.complete) {
        rep.add(path, CheckKind::LostPage,
                g.name + ": " + Num(static_cast<std::int64_t>(lostTotal)) +
                    " sidor finns varken i trädet eller bland de fria sidorna: " + NumberList(lost, lostTotal));
    }
}

// Every live record has exactly one entry in the index. A record without
// one is what a stop between storing a record and its key leaves; it is
// only counted when the whole tree could be walked.
void CheckRecordsEntered(const std::string& path, const IndexGeometry& g, const TreeWalk& tree,
                         const DataView& data, CheckReport& report, Reporter& rep) {
    std::vector<std::int32_t> missing, repeated;
    std::size_t missingTotal = 0, repeatedTotal = 0;
    for (std::size_t r = 1; r < data.slots.size(); ++r) {
        if (data.slots[r] != SlotState::Live) continue;
        const std::int32_t n = tree.entriesOf()[r];
        if (n == 0 && ++missingTotal <= kMaxListedNumbers) missing.push_back(static_cast<std::int32_t>(r));
        if (n > 1 && ++repeatedTotal <= kMaxListedNumbers) repeated.push_back(static_cast<std::int32_t>(r));
    }
    report.recordsWithoutEntry += static_cast<std::int32_t>(missingTotal);
    if (missingTotal > 0)
        rep.add(path, CheckKind::RecordWithoutEntry,
                g.name + ": " + Num(static_cast<std::int64_t>(missingTotal)) +
                    (missingTotal == 1 ? " levande post saknar" : " levande poster saknar") +
                    " nyckel (ett tillägg eller en ändring som avbröts mellan posten och nyckeln): " +
                    NumberList(missing, missingTotal) +
                    "; programmet ordnar dem när det öppnar filen, annars bygg om filen (bftulo base rebuild)");
    if (repeatedTotal > 0)
        rep.add(path, CheckKind::RecordEntries,
                g.name + ": " + Num(static_cast<std::int64_t>(repeatedTotal)) +
                    (repeatedTotal == 1 ? " post har" : " poster har") + " mer än en nyckel: " +
                    NumberList(repeated, repeatedTotal) +
                    "; bygg om filen (bftulo base rebuild)");
}

void CheckOneIndex(const ReadOnlyFile& f, const std::string& path, const IndexGeometry& g, std::int64_t rowSize,
                   const DataView& data, const RecordType* type, CheckReport& report, Reporter& rep) {
    // Pages whose whole area lies inside the file.
    const std::int64_t lastFit = (f.size() - g.columnOffset - g.pageLen) / rowSize;
    const auto readable = static_cast<std::int32_t>(std::clamp<std::int64_t>(lastFit, 0, g.slotCount));

    TreeWalk tree(f, path, g, rowSize, readable, data, type, rep);
    if (g.root < 0 || g.root > g.slotCount) {
        rep.add(path, CheckKind::PageRef,
                g.name + ": roten (Root) är sida " + Num(g.root) + ", utanför 0.." + Num(g.slotCount));
    } else {
        tree.run();
    }
    const bool treeComplete = tree.complete() && g.root >= 0 && g.root <= g.slotCount;
    if (treeComplete && tree.entries() != g.entryCount)
        rep.add(path, CheckKind::EntryCount,
                g.name + ": huvudet anger " + Num(g.entryCount) + " nycklar (EntryCount) men trädet har " +
                    Num(tree.entries()));

    if (treeComplete && data.slotsKnown) CheckRecordsEntered(path, g, tree, data, report, rep);

    ChainSpec chain{path, g.name, "sida", g.freeHead, g.freeCount, g.slotCount, readable, {}};
    chain.readLink = [&f, &g, rowSize](std::int32_t page) -> std::optional<std::int32_t> {
        unsigned char link[4];
        if (!f.read(page * rowSize + g.columnOffset, link, sizeof link)) return std::nullopt;
        return GetI32(link);
    };
    const ChainResult free = WalkFreeChain(chain, rep);
    CheckPageUse(path, g, tree, treeComplete, free, readable, rep);

    report.indexes.push_back(CheckIndexStats{g.number, g.keyLen, g.dups, tree.entries(), tree.height(), g.slotCount,
                                             g.freeCount});
}

void CheckIndexFile(const std::string& path, const DataView& data, CheckReport& report, Reporter& rep) {
    ReadOnlyFile f;
    switch (f.open(path)) {
        case ReadOnlyFile::Opened::Ok: break;
        case ReadOnlyFile::Opened::Missing:
            rep.add(path, CheckKind::MissingFile,
                    "indexfilen finns inte, fast datafilen anger " + Num(data.keyCount) + " index");
            return;
        case ReadOnlyFile::Opened::Busy:
            rep.add(path, CheckKind::FileBusy, "indexfilen är öppen i ett annat program; stäng den och försök igen");
            return;
        case ReadOnlyFile::Opened::Failed: rep.add(path, CheckKind::Unreadable, "indexfilen kan inte öppnas"); return;
    }
    const auto indexes = ReadIndexHeaders(f, path, data.keyCount, rep);
    if (!indexes) return;
    std::int64_t rowSize = 0;
    std::int32_t rowCount = 0;
    for (const IndexGeometry& g : *indexes) {
        rowSize += g.pageLen;
        rowCount = std::max(rowCount, g.slotCount);
    }
    const std::int64_t needed = (static_cast<std::int64_t>(rowCount) + 1) * rowSize;
    if (f.size() < needed)
        rep.add(path, CheckKind::IndexSize,
                "indexfilen är " + Num(f.size()) + " byte men behöver " + Num(needed) + " för " + Num(rowCount) +
                    " sidor om " + Num(rowSize) + " byte per rad");
    const RecordType* type = nullptr;
    if (indexes->size() == 1)
        for (const RecordType& t : kKeyedTypes)
            if (t.matches(data.slotLen, indexes->front())) type = &t;
    for (const IndexGeometry& g : *indexes) CheckOneIndex(f, path, g, rowSize, data, type, report, rep);
}

// Base file: every live record holds its own number.
void CheckBaseRecords(const std::string& path, const DataView& data, Reporter& rep) {
    if (data.slotLen != kBaseRecordLen || data.keyCount != 0 || !data.slotsKnown) return;
    for (std::int32_t r = 1; static_cast<std::size_t>(r) < data.slots.size() && r <= kMaxBaseNumber; ++r) {
        if (!data.live(r)) continue;
        const std::vector<unsigned char> record = data.record(r);
        const std::string expected = (r < 10 ? "0" : "") + Num(r);
        const std::string stored = StoredText(record, 4, 2);
        if (!record.empty() && stored != expected)
            rep.add(path, CheckKind::RecordKey,
                    "post " + Num(r) + " (bas " + Num(r) + ") anger basnumret " + ShowKey(stored) + " i stället för " +
                        ShowKey(expected));
    }
}

// ---------------------------------------------------------------------------
// Journal

void CheckJournal(const std::string& path, CheckReport& report, Reporter& rep) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A block that was never opened has no journal yet.
        if (errno != ENOENT) rep.add(path, CheckKind::Unreadable, "journalen kan inte läsas");
        return;
    }
    report.journalPresent = true;
    if (st.st_size == 0) {
        rep.add(path, CheckKind::JournalEmpty, "journalen är tom; blocket kan inte öppnas förrän den tagits bort");
    } else if (st.st_size > kCleanJournalSize) {
        rep.add(path, CheckKind::JournalDirty,
                "journalen innehåller en oavslutad uppdatering (" + Num(st.st_size) +
                    " byte); den ångras när blocket öppnas nästa gång");
    }
}

}  // namespace

const char* CheckKindName(CheckKind kind) {
    switch (kind) {
        case CheckKind::MissingFile: return "missing-file";
        case CheckKind::FileBusy: return "file-busy";
        case CheckKind::Unreadable: return "unreadable";
        case CheckKind::DataHeader: return "data-header";
        case CheckKind::DataInUse: return "data-in-use";
        case CheckKind::DataSize: return "data-size";
        case CheckKind::DeadRecord: return "dead-record";
        case CheckKind::FreeChainLink: return "free-chain-link";
        case CheckKind::FreeChainCycle: return "free-chain-cycle";
        case CheckKind::FreeChainCount: return "free-chain-count";
        case CheckKind::IndexHeader: return "index-header";
        case CheckKind::IndexSize: return "index-size";
        case CheckKind::PageRef: return "page-ref";
        case CheckKind::PageOverfull: return "page-overfull";
        case CheckKind::PageUnderfilled: return "page-underfilled";
        case CheckKind::PageShared: return "page-shared";
        case CheckKind::Unbalanced: return "unbalanced";
        case CheckKind::TooDeep: return "too-deep";
        case CheckKind::KeyLength: return "key-length";
        case CheckKind::KeyOrder: return "key-order";
        case CheckKind::EntryCount: return "entry-count";
        case CheckKind::EntryTarget: return "entry-target";
        case CheckKind::PageUsedAndFree: return "page-used-and-free";
        case CheckKind::LostPage: return "lost-page";
        case CheckKind::JournalEmpty: return "journal-empty";
        case CheckKind::JournalDirty: return "journal-dirty";
        case CheckKind::HeaderBytes: return "header-bytes";
        case CheckKind::RecordWithoutEntry: return "record-without-entry";
        case CheckKind::RecordEntries: return "record-entries";
        case CheckKind::EntryKey: return "entry-key";
        case CheckKind::RecordKey: return "record-key";
    }
    return "unknown";
}

bool CheckReport::has(CheckKind kind) const {
    return std::any_of(findings.begin(), findings.end(), [kind](const CheckFinding& f) { return f.kind == kind; });
}

std::int64_t CheckReport::totalEntries() const {
    std::int64_t total = 0;
    for (const CheckIndexStats& s : indexes) total += s.entries;
    return total;
}

CheckReport CheckFileBlock(const std::string& name) {
    CheckReport report;
    const BlockNames names = NamesOf(name);
    report.dataPath = names.data;
    report.indexPath = names.index;
    report.journalPath = names.journal;
    Reporter rep(report);

    const DataView data = CheckDataFile(names.data, report, rep);
    if (!data.headerRead) return report;
    if (data.keyCount >= 1 && data.keyCount <= kMaxKeyCount) CheckIndexFile(names.index, data, report, rep);
    CheckBaseRecords(names.data, data, rep);
    CheckJournal(names.journal, report, rep);
    return report;
}

}  // namespace isam
