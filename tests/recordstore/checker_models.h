// Blocks the checker tests start from: a sound block with a data file of 120
// slots (three of them free) and two indexes, a unique one on account-like
// keys and one with duplicates on group keys; and a block with one index
// laid out in any tree shape.
#pragma once

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "recordstore/checker.h"
#include "recordstore/checker_blockwriter.h"

namespace checkertest {

using namespace blockwriter;

// Page numbers of the sound block's indexes: the root and its three leaves,
// and (in the unique index) one free page.
constexpr std::int32_t kRootPage = 1;
constexpr std::int32_t kFirstLeaf = 2;
constexpr std::int32_t kMiddleLeaf = 3;
constexpr std::int32_t kLastLeaf = 4;
constexpr std::int32_t kFreePage = 5;
constexpr std::int32_t kSoundSlots = 120;
const std::vector<std::int32_t> kSoundFreeChain = {60, 17, 5};

inline std::string AccountKey(std::int32_t r) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "KONTO%04d", static_cast<int>(r));
    return buffer;
}

inline std::string GroupKey(std::int32_t r) { return "G" + std::to_string(r % 7); }

inline Shape SoundShape() { return Inner({Leaf(38), Leaf(38), Leaf(39)}); }

inline BlockModel SoundBlock() {
    BlockModel m;
    m.data = MakeData(kSoundSlots, kSoundFreeChain, 2);
    std::vector<Entry> byAccount, byGroup;
    for (std::int32_t r = 1; r <= kSoundSlots; ++r) {
        if (!IsLive(m.data, r)) continue;
        byAccount.push_back({AccountKey(r), r});
        byGroup.push_back({GroupKey(r), r});
    }
    std::sort(byGroup.begin(), byGroup.end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.ref < b.ref; });

    IndexSpec accounts;
    accounts.keyLen = 10;
    LayOutTree(accounts, SoundShape(), byAccount);
    accounts.slotCount = kFreePage;
    accounts.freeHead = kFreePage;
    accounts.freeCount = 1;
    accounts.freeLinks[kFreePage] = -1;

    IndexSpec groups;
    groups.keyLen = 4;
    groups.dups = true;
    LayOutTree(groups, SoundShape(), byGroup);

    m.indexes = {accounts, groups};
    return m;
}

// A block of EntriesIn(shape) live records and one unique index of that shape.
inline BlockModel TreeBlock(const Shape& shape) {
    BlockModel m;
    const int n = EntriesIn(shape);
    m.data = MakeData(n, {}, 1);
    std::vector<Entry> entries;
    for (std::int32_t r = 1; r <= n; ++r) entries.push_back({AccountKey(r), r});
    IndexSpec x;
    x.keyLen = 10;
    LayOutTree(x, shape, entries);
    m.indexes = {x};
    return m;
}

inline std::set<std::string> KindsOf(const isam::CheckReport& r) {
    std::set<std::string> kinds;
    for (const isam::CheckFinding& f : r.findings) kinds.insert(isam::CheckKindName(f.kind));
    return kinds;
}

inline std::string Describe(const isam::CheckReport& r) {
    std::string all;
    for (const isam::CheckFinding& f : r.findings)
        all += std::string(isam::CheckKindName(f.kind)) + " in " + f.file + ": " + f.what + "\n";
    return all;
}

}  // namespace checkertest
