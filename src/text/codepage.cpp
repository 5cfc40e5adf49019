// Code-page tables and conversions between Windows-1252, code page 850 and UTF-8.
#include "text/codepage.h"

#include <array>
#include <cstdint>

namespace text {

namespace {

// Unicode code points of the Windows-1252 bytes 0x80..0xFF. The five bytes the
// code page leaves undefined keep their own value.
constexpr std::array<char16_t, 128> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF};

// Windows-1252 bytes of the code page 850 bytes 0x80..0xFF; '?' (0x3F) where
// the Windows page has no such character (box drawing and a few symbols).
constexpr std::array<unsigned char, 128> kOem850ToAnsi = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7,
    0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9,
    0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA,
    0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xC1, 0xC2, 0xC0,
    0xA9, 0x3F, 0x3F, 0x3F, 0x3F, 0xA2, 0xA5, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xE3, 0xC3,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xA4,
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x3F, 0xCD, 0xCE,
    0xCF, 0x3F, 0x3F, 0x3F, 0x3F, 0xA6, 0xCC, 0x3F,
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE,
    0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
    0xAD, 0xB1, 0x3F, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8,
    0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0x3F, 0xA0};

// The OEM codes of Å Ä Ö å ä ö É é Ü ü Æ æ that mark a text as OEM text.
constexpr unsigned char kOemMarkers[] = {0x8F, 0x8E, 0x99, 0x86, 0x84, 0x94, 0x90, 0x82, 0x9A, 0x81, 0x92, 0x91};

// FromOem converts at most this many bytes. A longer text that holds a marker comes back cut to
// this length.
constexpr std::size_t kMaxOemConversion = 1024;

// Writes code point c as 1 to 4 UTF-8 bytes. For example, U+00E9 is below 0x800, so it gives
// 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; advances i. Returns U+FFFD for a bad sequence.
char32_t nextUtf8(const std::string& s, std::size_t& i) {
    // The caller guarantees i < s.size(). A bad lead byte or continuation byte consumes one byte
    // only, so decoding picks up again at the next byte.
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut short by the end of the string gives U+FFFD and advances a single byte.
    if (i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += 1 + extra;
    return c;
}

}  // namespace

// ASCII maps to itself. Bytes 0x80..0xFF are looked up in the table.
char32_t Cp1252ToUnicode(unsigned char b) { return b < 0x80 ? b : kCp1252High[b - 0x80]; }

unsigned char UnicodeToCp1252(char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(c);
    // This is a linear search over the 128 high entries. Code points with no entry give '?'.
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == c) return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

std::string AnsiToUtf8(const std::string& ansi) {
    std::string out;
    // This only reserves space: each byte from 0x80 up grows to 2 or 3 UTF-8 bytes.
    out.reserve(ansi.size() + ansi.size() / 4);
    for (char ch : ansi) appendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(ch)));
    return out;
}

std::string Utf8ToAnsi(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) out += static_cast<char>(UnicodeToCp1252(nextUtf8(utf8, i)));
    return out;
}

unsigned char Oem850ToAnsi(unsigned char b) { return b < 0x80 ? b : kOem850ToAnsi[b - 0x80]; }

std::string FromOem(const std::string& s) {
    bool oem = false;
    // The scan stops at the first marker byte found. A text with no marker is returned unchanged
    // and is not cut.
    for (char ch : s) {
        for (unsigned char m : kOemMarkers) {
            if (static_cast<unsigned char>(ch) == m) oem = true;
        }
        if (oem) break;
    }
    if (!oem) return s;
    std::string out = s.substr(0, kMaxOemConversion);
    // Every byte of the cut text is converted, including bytes that were already Windows-1252
    // letters.
    for (char& ch : out) ch = static_cast<char>(Oem850ToAnsi(static_cast<unsigned char>(ch)));
    return out;
}

std::string ToOem(const std::string& s) { return s; }

// The state (pending_, value_, minimum_) carries over between calls, so a sequence split across
// two chunks is still checked. Once invalid_ is set, later calls return at once.
void TextFileCodingDetector::feed(std::string_view bytes) {
    for (char ch : bytes) {
        if (invalid_) return;
        const auto b = static_cast<unsigned char>(ch);
        // This is set before the sequence is checked, so any byte from 0x80 up counts as
        // non-ASCII.
        if (b >= 0x80) nonAscii_ = true;
        if (pending_ > 0) {
            if ((b & 0xC0) != 0x80) {
                invalid_ = true;
                return;
            }
            value_ = (value_ << 6) | (b & 0x3F);
            // The value is checked when the sequence completes. minimum_ rejects overlong forms:
            // C0 80 decodes to 0, which is below 0x80, so the input is invalid. Values above
            // 0x10FFFF and UTF-16 surrogates are also rejected.
            if (--pending_ == 0 && (value_ < minimum_ || value_ > 0x10FFFF || (value_ >= 0xD800 && value_ <= 0xDFFF)))
                invalid_ = true;
            continue;
        }
        if (b < 0x80) continue;
        if ((b & 0xE0) == 0xC0) {
            pending_ = 1;
            value_ = b & 0x1F;
            minimum_ = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            pending_ = 2;
            value_ = b & 0x0F;
            minimum_ = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            pending_ = 3;
            value_ = b & 0x07;
            minimum_ = 0x10000;
        } else {
            // A stray continuation byte or a lead byte from 0xF8 up makes the input invalid.
            invalid_ = true;
        }
    }
}

TextFileCoding TextFileCodingDetector::coding() const {
    // UTF-8 is reported only for valid input that ends on a complete sequence and has at least one
    // non-ASCII byte. Pure ASCII reports Windows-1252.
    return (!invalid_ && pending_ == 0 && nonAscii_) ? TextFileCoding::Utf8 : TextFileCoding::Windows1252;
}

TextFileCoding DetectTextFileCoding(std::string_view bytes) {
    TextFileCodingDetector detector;
    detector.feed(bytes);
    return detector.coding();
}

std::string DecodeTextFileLine(const std::string& raw, TextFileCoding coding) {
    // UTF-8 lines are converted to Windows-1252. Other lines go through FromOem, so Windows-1252
    // text without OEM marker bytes is returned unchanged.
    return coding == TextFileCoding::Utf8 ? Utf8ToAnsi(raw) : FromOem(raw);
}

}  // namespace text
