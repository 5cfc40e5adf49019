// Key sets and record images of the store benchmark.
#include "benchdata.h"

#include <cstring>
#include <numeric>

namespace bench {

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::uint64_t kAlphabetSize = 62;
constexpr std::uint64_t kShortSpace = 916132832;  // 62^5: every 5-character key
constexpr std::uint64_t kShortMultiplier = 1000003;  // odd and not a multiple of 31: a bijection of kShortSpace
constexpr std::uint64_t kShortOffset = 987654321;
constexpr std::uint64_t kOrderMultiplier = 48271;
constexpr std::uint64_t kOrderOffset = 12345;
constexpr int kSharedPrefixShift = 6;  // 64 consecutive key numbers share the first 25 bytes of a long key
constexpr std::uint8_t kFillerSeed = 0x5A;

std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Five characters that differ for every key number below kShortSpace.
void UniqueTail(std::uint64_t id, char* out) {
    std::uint64_t v = (id * kShortMultiplier + kShortOffset) % kShortSpace;
    for (int i = ShortKeyLen - 1; i >= 0; --i) {
        out[i] = kAlphabet[v % kAlphabetSize];
        v /= kAlphabetSize;
    }
}

void MakeKey(std::uint64_t id, int keyLen, char* out) {
    const int prefix = keyLen - ShortKeyLen;
    std::uint64_t state = id >> kSharedPrefixShift;
    for (int i = 0; i < prefix; ++i) out[i] = kAlphabet[SplitMix(state) % kAlphabetSize];
    UniqueTail(id, out + prefix);
}

// A multiplier that makes x -> (a x + c) mod n a bijection of 0..n-1.
std::uint64_t CoprimeMultiplier(std::uint64_t n) {
    std::uint64_t a = kOrderMultiplier;
    while (std::gcd(a, n) != 1) ++a;
    return a;
}

}  // namespace

std::string KeySetShape::name() const {
    return std::to_string(keyLen) + " B " + (duplicates ? "dup x" + std::to_string(DuplicatesPerKey) : "unique");
}

std::string KeySetShape::tag() const { return "k" + std::to_string(keyLen) + (duplicates ? "d" : "u"); }

std::vector<KeySetShape> AllKeySets() {
    return {{ShortKeyLen, false}, {ShortKeyLen, true}, {LongKeyLen, false}, {LongKeyLen, true}};
}

bool KeySetFromTag(const std::string& tag, KeySetShape& shape) {
    for (const KeySetShape& s : AllKeySets()) {
        if (s.tag() == tag) {
            shape = s;
            return true;
        }
    }
    return false;
}

KeySet::KeySet(const KeySetShape& shape, std::int32_t count)
    : shape_(shape), count_(count), bytes_(static_cast<std::size_t>(count) * shape.keyLen),
      first_(static_cast<std::size_t>(count)) {
    const auto n = static_cast<std::uint64_t>(count);
    const std::uint64_t a = CoprimeMultiplier(n);
    std::vector<std::int32_t> firstOfId(static_cast<std::size_t>(count), 0);
    for (std::int32_t r = 1; r <= count; ++r) {
        std::uint64_t id = (a * static_cast<std::uint64_t>(r - 1) + kOrderOffset) % n;
        if (shape.duplicates) id /= DuplicatesPerKey;
        MakeKey(id, shape.keyLen, &bytes_[static_cast<std::size_t>(r - 1) * shape.keyLen]);
        std::int32_t& first = firstOfId[static_cast<std::size_t>(id)];
        if (first == 0) first = r;
        first_[static_cast<std::size_t>(r - 1)] = first;
    }
}

void KeySet::recordImage(std::int32_t r, std::uint8_t* out) const {
    std::memset(out, 0, RecordLen);  // DataStatus 0: a live record
    out[RecordKeyOffset] = static_cast<std::uint8_t>(shape_.keyLen);
    std::memcpy(out + RecordKeyOffset + 1, key(r), static_cast<std::size_t>(shape_.keyLen));
    for (int i = RecordKeyOffset + 1 + shape_.keyLen; i < RecordLen; ++i) {
        out[i] = static_cast<std::uint8_t>(kFillerSeed + r + i);
    }
}

std::string KeyInRecord(const void* record) {
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    return std::string(reinterpret_cast<const char*>(bytes + RecordKeyOffset + 1), bytes[RecordKeyOffset]);
}

std::uint64_t Rng::next() { return SplitMix(state_); }

// The record numbers alone fix the order (each entry has its own); the key
// is checked through its first and last eight bytes, where the keys differ.
void OrderHash::add(const char* key, std::size_t len, std::int64_t ref) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    auto mix = [this](std::uint64_t w) {
        h_ = (h_ ^ w) * kPrime;
        h_ ^= h_ >> 29;
    };
    const std::size_t n = len < kWord ? len : kWord;
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::memcpy(&head, key, n);
    std::memcpy(&tail, key + len - n, n);
    mix(head ^ (tail << 1));
    mix(static_cast<std::uint64_t>(ref) ^ (static_cast<std::uint64_t>(len) << 40));
}

}  // namespace bench
