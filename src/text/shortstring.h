// Fixed-capacity texts as they are stored in records and files.
//
// ShortString<N> is a length-prefixed string[N]: one length byte (0..N)
// followed by N character bytes; bytes after the length are not significant.
// CharArray<N> is a zero-terminated char[N].
//
// Both are plain byte layouts without padding, so they can sit inside packed
// record structs that are written to disk as they are. Reading never trusts
// the stored bytes: a length byte above N is read as N, and a char array
// without a terminator is read up to its end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace text {

template <std::size_t N>
struct ShortString {
    static_assert(N >= 1 && N <= 255, "string[N] holds at most 255 characters");
    std::uint8_t len;
    char data[N];

    static constexpr std::size_t capacity() { return N; }

    std::string str() const { return std::string(data, std::min<std::size_t>(len, N)); }
    std::size_t size() const { return std::min<std::size_t>(len, N); }
    bool empty() const { return size() == 0; }

    // Stores s cut to N characters; the unused bytes are zeroed so that files
    // written from the same contents are identical.
    void set(const std::string& s) {
        const std::size_t n = std::min(s.size(), N);
        len = static_cast<std::uint8_t>(n);
        std::memcpy(data, s.data(), n);
        std::memset(data + n, 0, N - n);
    }
    ShortString& operator=(const std::string& s) {
        set(s);
        return *this;
    }
};

template <std::size_t N>
struct CharArray {
    char data[N];

    static constexpr std::size_t capacity() { return N - 1; }

    std::string str() const { return std::string(data, strnlen(data, N)); }

    // Stores s cut to N - 1 characters followed by zeros.
    void set(const std::string& s) {
        const std::size_t n = std::min(s.size(), N - 1);
        std::memcpy(data, s.data(), n);
        std::memset(data + n, 0, N - n);
    }
    CharArray& operator=(const std::string& s) {
        set(s);
        return *this;
    }
};

static_assert(sizeof(ShortString<2>) == 3);
static_assert(sizeof(ShortString<255>) == 256);
static_assert(sizeof(CharArray<1025>) == 1025);

}  // namespace text
