// Test-side writer of file blocks: lays out a data file, an index file and a
// journal byte by byte from a plain description, independently of the engine,
// so that tests can build sound blocks and damage them on purpose. Every
// header field is written as given, also when it is impossible. The layouts
// are those described at the top of recordstore/btbase.h; the constants are
// repeated here only so that the writer does not depend on the engine.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/tempdir.h"

namespace blockwriter {

constexpr int kDataHeaderLen = 21;
constexpr int kIndexHeaderLen = 28;
constexpr int kPageHeadLen = 6;
constexpr int kItemFixedLen = 9;
constexpr int kItemsPerPage = 62;

inline void PutI32(std::string& b, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

inline void PutU16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// ---------------------------------------------------------------------------
// Data file

struct DataFileSpec {
    std::int32_t recordLen = 40;                // layout of the slots
    std::optional<std::int32_t> storedSlotLen;  // header value when it should differ from recordLen
    std::int32_t freeHead = -1;
    std::int32_t freeCount = 0;
    std::int32_t slotCount = 0;
    std::int32_t keyCount = 1;                  // all four bytes are written
    std::uint8_t inUse = 0;
    std::vector<std::int32_t> firstWords;       // DataStatus or free link of slots 1..slotCount (index 0 unused)
};

// slotCount live records (DataStatus 0); the slots of `chain` are freed in
// that order, the first being the chain's head.
inline DataFileSpec MakeData(std::int32_t slotCount, const std::vector<std::int32_t>& chain = {},
                             std::int32_t keyCount = 1) {
    DataFileSpec d;
    d.slotCount = slotCount;
    d.keyCount = keyCount;
    d.firstWords.assign(static_cast<std::size_t>(slotCount) + 1, 0);
    d.freeHead = chain.empty() ? -1 : chain.front();
    d.freeCount = static_cast<std::int32_t>(chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i)
        d.firstWords[static_cast<std::size_t>(chain[i])] = i + 1 < chain.size() ? chain[i + 1] : -1;
    return d;
}

inline bool IsLive(const DataFileSpec& d, std::int32_t r) {
    return r >= 1 && r <= d.slotCount && d.firstWords[static_cast<std::size_t>(r)] == 0;
}

inline std::string DataFileBytes(const DataFileSpec& d) {
    const auto len = static_cast<std::size_t>(d.recordLen);
    std::string b((static_cast<std::size_t>(d.slotCount) + 1) * len, '\0');
    PutI32(b, 0, d.freeHead);
    PutI32(b, 4, d.freeCount);
    PutI32(b, 8, d.slotCount);
    PutI32(b, 12, d.storedSlotLen.value_or(d.recordLen));
    PutI32(b, 16, d.keyCount);
    b[20] = static_cast<char>(d.inUse);
    for (std::int32_t s = 1; s <= d.slotCount; ++s) {
        const std::size_t at = static_cast<std::size_t>(s) * len;
        PutI32(b, at, d.firstWords[static_cast<std::size_t>(s)]);
        for (std::size_t i = 4; i < len; ++i) b[at + i] = static_cast<char>('a' + (s + i) % 26);  // record data
    }
    return b;
}

// ---------------------------------------------------------------------------
// Index file

struct Item {
    std::int32_t dataRef = 0;
    std::int32_t pageRef = 0;
    std::string key;
    int storedKeyLen = -1;  // length byte when it should differ from key.size()
};

struct PageSpec {
    std::int32_t leftPage = 0;
    std::vector<Item> items;
    int storedItemCount = -1;  // ItemCount when it should differ from items.size()
};

struct IndexSpec {
    int keyLen = 10;
    bool dups = false;
    std::uint16_t storedPageSize = kItemsPerPage;
    std::optional<std::int32_t> storedPageLen;
    std::int32_t freeHead = -1;
    std::int32_t freeCount = 0;
    std::int32_t slotCount = 0;
    std::int32_t root = 0;
    std::int32_t entryCount = 0;
    std::map<std::int32_t, PageSpec> pages;
    std::map<std::int32_t, std::int32_t> freeLinks;  // free page -> next free page

    std::int32_t pageLen() const { return kPageHeadLen + kItemsPerPage * (keyLen + kItemFixedLen); }
};

inline std::string IndexFileBytes(const std::vector<IndexSpec>& indexes) {
    std::int64_t rowSize = 0;
    std::int32_t rows = 0;
    for (const IndexSpec& x : indexes) {
        rowSize += x.pageLen();
        rows = std::max(rows, x.slotCount);
        if (!x.pages.empty()) rows = std::max(rows, x.pages.rbegin()->first);
        if (!x.freeLinks.empty()) rows = std::max(rows, x.freeLinks.rbegin()->first);
    }
    std::string b(static_cast<std::size_t>((rows + 1) * rowSize), '\0');
    std::size_t column = 0;
    for (const IndexSpec& x : indexes) {
        PutI32(b, column + 0, x.freeHead);
        PutI32(b, column + 4, x.freeCount);
        PutI32(b, column + 8, x.slotCount);
        PutI32(b, column + 12, x.storedPageLen.value_or(x.pageLen()));
        PutI32(b, column + 16, x.root);
        b[column + 20] = x.dups ? 1 : 0;
        PutI32(b, column + 22, x.entryCount);
        PutU16(b, column + 26, x.storedPageSize);
        const std::size_t itemLen = static_cast<std::size_t>(x.keyLen + kItemFixedLen);
        for (const auto& [number, page] : x.pages) {
            if (page.items.size() > kItemsPerPage) throw std::logic_error("a page holds at most 62 items");
            const std::size_t at = static_cast<std::size_t>(number * rowSize) + column;
            PutU16(b, at, static_cast<std::uint16_t>(page.storedItemCount >= 0 ? page.storedItemCount
                                                                              : static_cast<int>(page.items.size())));
            PutI32(b, at + 2, page.leftPage);
            for (std::size_t i = 0; i < page.items.size(); ++i) {
                const Item& it = page.items[i];
                const std::size_t ia = at + kPageHeadLen + i * itemLen;
                PutI32(b, ia, it.dataRef);
                PutI32(b, ia + 4, it.pageRef);
                const std::string key = it.key.substr(0, static_cast<std::size_t>(x.keyLen));
                b[ia + 8] = static_cast<char>(it.storedKeyLen >= 0 ? it.storedKeyLen : static_cast<int>(key.size()));
                b.replace(ia + kItemFixedLen, key.size(), key);
            }
        }
        for (const auto& [page, link] : x.freeLinks) PutI32(b, static_cast<std::size_t>(page * rowSize) + column, link);
        column += static_cast<std::size_t>(x.pageLen());
    }
    return b;
}

// The shape of a tree: a leaf with `items` items, or an inner page with
// `items` items and items + 1 children.
struct Shape {
    int items = 0;
    std::vector<Shape> children;
};

inline Shape Leaf(int items) { return Shape{items, {}}; }
inline Shape Inner(std::vector<Shape> children) {
    return Shape{static_cast<int>(children.size()) - 1, std::move(children)};
}

inline int EntriesIn(const Shape& s) {
    int n = s.items;
    for (const Shape& c : s.children) n += EntriesIn(c);
    return n;
}

struct Entry {
    std::string key;
    std::int32_t ref = 0;
};

// Lays the entries (already in index order) out in a tree of the given shape
// with pages firstPage, firstPage + 1, ... in pre-order; sets Root,
// SlotCount and EntryCount of the index.
inline void LayOutTree(IndexSpec& x, const Shape& shape, const std::vector<Entry>& entries,
                       std::int32_t firstPage = 1) {
    if (EntriesIn(shape) != static_cast<int>(entries.size())) throw std::logic_error("shape and entries differ");
    std::size_t next = 0;
    std::int32_t nextPage = firstPage;
    auto build = [&](auto& self, const Shape& s) -> std::int32_t {
        const std::int32_t number = nextPage++;
        PageSpec page;
        if (!s.children.empty()) page.leftPage = self(self, s.children[0]);
        for (int i = 0; i < s.items; ++i) {
            const Entry& e = entries[next++];
            Item it{e.ref, 0, e.key};
            if (!s.children.empty()) it.pageRef = self(self, s.children[static_cast<std::size_t>(i) + 1]);
            page.items.push_back(it);
        }
        x.pages[number] = page;
        return number;
    };
    x.root = build(build, shape);
    x.slotCount = std::max(x.slotCount, nextPage - 1);
    x.entryCount = static_cast<std::int32_t>(entries.size());
}

// ---------------------------------------------------------------------------
// A whole block

struct BlockModel {
    DataFileSpec data;
    std::vector<IndexSpec> indexes;
    std::optional<std::string> journal = std::string(1, '\0');  // a clean journal
};

using testfakes::ReadBytes;
using testfakes::WriteBytes;

// Writes base.DAT, base.IX (when the block has indexes) and base.DIA (when
// the model has a journal).
inline void WriteBlock(const std::filesystem::path& base, const BlockModel& m) {
    WriteBytes(base.string() + ".DAT", DataFileBytes(m.data));
    if (!m.indexes.empty()) WriteBytes(base.string() + ".IX", IndexFileBytes(m.indexes));
    if (m.journal) WriteBytes(base.string() + ".DIA", *m.journal);
}

using testfakes::TempDir;

}  // namespace blockwriter
