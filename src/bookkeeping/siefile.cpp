// Record lines, fields, amounts, dates and the checksum of the accountants'
// exchange files (see siefile.h).
#include "bookkeeping/siefile.h"

#include <array>
#include <cmath>

namespace bf::sie {

namespace {

// The quote, backslash and brace characters have a meaning only at the places ReadToken and
// ParseRecord look for them; inside a plain token a brace is kept as text unless the token is an
// item of an object list.
constexpr char Quote = '"';
constexpr char Escape = '\\';
constexpr char ListOpen = '{';
constexpr char ListClose = '}';
// The reflected CRC-32 polynomial; MakeCrcTable turns it into one 32-bit entry per byte value so
// Checksum::add can take a whole byte per step.
constexpr std::uint32_t CrcPolynomial = 0xEDB88320u;
constexpr std::size_t SieDateLen = 8;
constexpr std::size_t IsoDateLen = 10;
// ParseCents refuses a third decimal, so "1.005" fails and is not rounded.
constexpr int MaxDecimals = 2;

// Every byte up to the blank, control characters and NUL included, separates fields; the cast
// keeps code page 437 letters from 0x80 up inside tokens.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // Eight shifts of the reflected algorithm, one per bit of i.
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ CrcPolynomial : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<std::uint32_t, 256> CrcTable = MakeCrcTable();

// Reads one plain or quoted token starting at i; stops at a separator, or
// (outside quotes) at a brace when stopAtBrace.
std::string ReadToken(const std::string& line, std::size_t& i, bool stopAtBrace) {
    std::string out;
    // A quoted token ends at its closing quote even when more text follows without a separator,
    // and that text is read as the next field; an unterminated quote ends with the line.
    if (i < line.size() && line[i] == Quote) {
        ++i;
        while (i < line.size() && line[i] != Quote) {
            // A backslash is dropped only before a quote or another backslash, so "C:\dir" keeps
            // its backslash, the rule FieldText relies on when it writes.
            if (line[i] == Escape && i + 1 < line.size() && (line[i + 1] == Quote || line[i + 1] == Escape)) ++i;
            out += line[i++];
        }
        if (i < line.size()) ++i;  // the closing quote
        return out;
    }
    while (i < line.size() && !IsSeparator(line[i]) && !(stopAtBrace && (line[i] == ListOpen || line[i] == ListClose)))
        out += line[i++];
    return out;
}

void SkipSeparators(const std::string& line, std::size_t& i) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
}

// Gregorian rules: 2000-02-29 is accepted, 1900-02-29 and any year 0 are not.
bool ValidDate(int year, int month, int day) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= Days[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool AllDigits(const std::string& s, std::size_t from, std::size_t count) {
    // Indexes past the end count as non-digits, so a short string fails instead of being read out
    // of range.
    for (std::size_t k = from; k < from + count; ++k)
        if (k >= s.size() || !IsDigit(s[k])) return false;
    return true;
}

}  // namespace

Record ParseRecord(const std::string& line) {
    Record r;
    std::size_t i = 0;
    SkipSeparators(line, i);
    // Anything that does not begin with "#" after blanks ("{", "}", plain text) comes back with an
    // empty label, which callers treat as "not a record".
    if (i >= line.size() || line[i] != '#') return r;
    while (i < line.size() && !IsSeparator(line[i])) {
        char c = line[i++];
        // The label is upper-cased by hand, ASCII only, so "#ver" and "#VER" both match the
        // reader's comparisons.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        r.label += c;
    }
    for (;;) {
        SkipSeparators(line, i);
        if (i >= line.size()) break;
        Field f;
        if (line[i] == ListOpen) {
            f.list = true;
            ++i;
            for (;;) {
                SkipSeparators(line, i);
                if (i >= line.size()) break;
                if (line[i] == ListClose) {
                    ++i;
                    break;
                }
                const std::size_t before = i;
                // A quoted item such as "" gives an empty item and still moves i forward.
                f.items.push_back(ReadToken(line, i, true));
                // An opening brace inside a list gives an empty item without moving i; stepping
                // over it here keeps the loop from repeating forever.
                if (i == before) ++i;  // a stray brace inside the list
            }
        } else {
            f.text = ReadToken(line, i, false);
        }
        r.fields.push_back(std::move(f));
    }
    return r;
}

std::string TrimmedLine(const std::string& line) {
    std::size_t b = 0;
    std::size_t e = line.size();
    while (b < e && IsSeparator(line[b])) ++b;
    while (e > b && IsSeparator(line[e - 1])) --e;
    return line.substr(b, e - b);
}

std::string FieldText(const std::string& text) {
    // An empty text must be written as "" or the field would disappear and shift the fields after
    // it.
    bool quote = text.empty();
    for (char c : text)
        if (IsSeparator(c) || c == Quote || c == ListOpen || c == ListClose || c == Escape) quote = true;
    if (!quote) return text;
    std::string out(1, Quote);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == Quote) {
            out += Escape;
        } else if (c == Escape) {
            // Read as an escape when a quote (escaped or closing) or another backslash follows.
            const bool last = k + 1 == text.size();
            // For a\"b the backslash is doubled and the quote escaped, giving "a\\\"b"; a
            // backslash as the last character is doubled so it cannot escape the closing quote.
            if (last || text[k + 1] == Quote || text[k + 1] == Escape) out += Escape;
        }
        // Control characters are written as blanks; a tab inside a text therefore reads back as a
        // blank.
        out += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
    }
    out += Quote;
    return out;
}

// Quotes, escape backslashes, braces and separators are already gone in a parsed Record, so this
// concatenation is exactly the byte sequence the checksum covers.
std::string ChecksumText(const Record& r) {
    std::string out = r.label;
    for (const Field& f : r.fields) {
        if (!f.list) {
            out += f.text;
            continue;
        }
        for (const std::string& item : f.items) out += item;
    }
    return out;
}

void Checksum::add(const std::string& bytes) {
    // One table lookup per byte; the start value and the final inversion live in the class.
    for (char ch : bytes) crc_ = (crc_ >> 8) ^ CrcTable[(crc_ ^ static_cast<unsigned char>(ch)) & 0xFFu];
}

bool ParseCents(const std::string& text, std::int64_t& cents) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t whole = 0;
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
        whole = whole * 10 + (text[i] - '0');
        // Checking after each digit keeps whole within 99 999 999 999, so whole * 100 + 99 cannot
        // overflow int64.
        if (whole > MaxCents / 100) return false;
    }
    // At least one digit before the point is needed: ".5" and "-" are refused, while "12." is
    // accepted as 1200.
    if (digits == 0) return false;
    std::int64_t fraction = 0;
    int decimals = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            if (++decimals > MaxDecimals) return false;
            fraction = fraction * 10 + (text[i] - '0');
        }
    }
    if (i != text.size()) return false;
    // The fraction is scaled to two places: "-12.5" gives fraction 5 → 50, v = 1250, cents =
    // -1250.
    for (; decimals < MaxDecimals; ++decimals) fraction *= 10;
    const std::int64_t v = whole * 100 + fraction;
    if (v > MaxCents) return false;
    cents = negative ? -v : v;
    return true;
}

std::string CentsText(std::int64_t cents) {
    const std::int64_t a = cents < 0 ? -cents : cents;
    // -5 cents becomes a = 5, frac "05", text "-0.05".
    std::string frac = std::to_string(a % 100);
    if (frac.size() < 2) frac = "0" + frac;
    return (cents < 0 ? "-" : "") + std::to_string(a / 100) + "." + frac;
}

// llround rounds halves away from zero, so 0.125 becomes 13 cents and -0.125 becomes -13.
std::int64_t ToCents(double amount) { return static_cast<std::int64_t>(std::llround(amount * 100.0)); }

bool IsoDateFromSie(const std::string& sieDate, std::string& iso) {
    // Length and digits are checked first, so the std::stoi calls below always get digits and
    // cannot throw.
    if (sieDate.size() != SieDateLen || !AllDigits(sieDate, 0, SieDateLen)) return false;
    if (!ValidDate(std::stoi(sieDate.substr(0, 4)), std::stoi(sieDate.substr(4, 2)), std::stoi(sieDate.substr(6, 2))))
        return false;
    iso = sieDate.substr(0, 4) + "-" + sieDate.substr(4, 2) + "-" + sieDate.substr(6, 2);
    return true;
}

bool SieDateFromIso(const std::string& iso, std::string& sieDate) {
    // Only the exact form yyyy-mm-dd passes, e.g. "2024-03-15" becomes "20240315"; "2024-3-15" is
    // refused.
    if (iso.size() != IsoDateLen || iso[4] != '-' || iso[7] != '-' || !AllDigits(iso, 0, 4) || !AllDigits(iso, 5, 2) ||
        !AllDigits(iso, 8, 2))
        return false;
    if (!ValidDate(std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)), std::stoi(iso.substr(8, 2)))) return false;
    sieDate = iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2);
    return true;
}

}  // namespace bf::sie
