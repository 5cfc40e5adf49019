// The data both engines of the store benchmark work on: four key sets (5- and
// 30-byte keys, unique and with duplicates) over the same numbered records,
// made the same way on every run, and the record image stored for each.
//
// Record r (1..count) carries the key KeyOf(r). In a set with duplicates
// every key belongs to DuplicatesPerKey records scattered over the file.
// Keys are letters and digits only, so the record store's key order and a
// byte-wise comparison give the same order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

constexpr int ShortKeyLen = 5;
constexpr int LongKeyLen = 30;
constexpr int DuplicatesPerKey = 4;
constexpr int RecordLen = 73;     // the length of an account record
constexpr int RecordKeyOffset = 4; // after the four-byte DataStatus: length byte, key bytes

struct KeySetShape {
    int keyLen = ShortKeyLen;
    bool duplicates = false;
    std::string name() const;  // e.g. "5 B unique", "30 B dup x4"
    std::string tag() const;   // e.g. "k5u", for file names
};

// The four key sets, in table order.
std::vector<KeySetShape> AllKeySets();
// "k5u" -> its shape; false when unknown.
bool KeySetFromTag(const std::string& tag, KeySetShape& shape);

// The keys of records 1..count, held in one flat block (keyLen bytes each).
class KeySet {
public:
    KeySet(const KeySetShape& shape, std::int32_t count);
    const KeySetShape& shape() const { return shape_; }
    std::int32_t count() const { return count_; }
    const char* key(std::int32_t r) const { return &bytes_[static_cast<std::size_t>(r - 1) * shape_.keyLen]; }
    std::string keyString(std::int32_t r) const { return std::string(key(r), static_cast<std::size_t>(shape_.keyLen)); }
    // The smallest record number carrying the same key as record r (r itself
    // when keys are unique): what a search for that key finds first.
    std::int32_t firstWithKey(std::int32_t r) const { return first_[static_cast<std::size_t>(r - 1)]; }
    // The record image of record r: DataStatus 0, the key, filler.
    void recordImage(std::int32_t r, std::uint8_t* out) const;

private:
    KeySetShape shape_;
    std::int32_t count_;
    std::vector<char> bytes_;
    std::vector<std::int32_t> first_;
};

// The key stored in a record image (for the rebuild's key function).
std::string KeyInRecord(const void* record);

// A small fast generator for the random choices of the lookups: the same
// sequence on every run.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    std::int32_t below(std::int32_t n) { return static_cast<std::int32_t>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

// Order-sensitive checksum of a sequence of (key, record) pairs, to show
// that both engines return the same entries in the same order.
class OrderHash {
public:
    void add(const char* key, std::size_t len, std::int64_t ref);
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

}  // namespace bench
