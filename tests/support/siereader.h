// A small reader of the accountants' exchange files (SIE 4) for the tests,
// written from the format's description and kept apart from the program's
// own reader, so that an export is checked by something that did not write
// it: the file is split into CR LF lines, code page 437 is turned into
// UTF-8, and each record line into its label and fields (blanks and tabs
// separate fields; "..." quotes a field, \" is a quote inside it; {...} is
// an object list, kept as one field with its braces).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sietest {

// Code page 437 bytes to UTF-8 for the letters a Swedish file holds; any
// other byte above 0x7F comes back as "<NN>" so that a test sees it.
inline std::string Utf8FromPc8(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        switch (b) {
            case 0x86: out += "\u00e5"; break;  // å
            case 0x84: out += "\u00e4"; break;  // ä
            case 0x94: out += "\u00f6"; break;  // ö
            case 0x8F: out += "\u00c5"; break;  // Å
            case 0x8E: out += "\u00c4"; break;  // Ä
            case 0x99: out += "\u00d6"; break;  // Ö
            case 0x82: out += "\u00e9"; break;  // é
            case 0x81: out += "\u00fc"; break;  // ü
            default:
                if (b < 0x80) {
                    out += static_cast<char>(b);
                } else {
                    static const char* hex = "0123456789ABCDEF";
                    out += std::string("<") + hex[b >> 4] + hex[b & 15] + ">";
                }
        }
    }
    return out;
}

// UTF-8 to code page 437 for the same letters (the test files are written with it).
inline std::string Pc8FromUtf8(const std::string& utf8) {
    static const std::pair<const char*, char> letters[] = {
        {"\u00e5", '\x86'}, {"\u00e4", '\x84'}, {"\u00f6", '\x94'}, {"\u00c5", '\x8F'},
        {"\u00c4", '\x8E'}, {"\u00d6", '\x99'}, {"\u00e9", '\x82'}, {"\u00fc", '\x81'}};
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        bool found = false;
        for (const auto& [u, b] : letters) {
            const std::string s = u;
            if (utf8.compare(i, s.size(), s) == 0) {
                out += b;
                i += s.size();
                found = true;
                break;
            }
        }
        if (!found) out += utf8[i++];
    }
    return out;
}

struct Rec {
    std::string label;                // "#KONTO", or "{" / "}"
    std::vector<std::string> fields;  // UTF-8; an object list keeps its braces
};

struct SieText {
    std::vector<Rec> records;
    bool allLinesEndInCrLf = true;
    bool bytesBeyondAscii = false;  // anything that is not a Swedish letter of code page 437
};

inline Rec SplitLine(const std::string& line) {
    Rec r;
    std::vector<std::string> words;
    std::size_t i = 0;
    auto blank = [&](char c) { return c == ' ' || c == '\t'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i >= line.size()) break;
        std::string w;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
                w += line[i];
            }
            ++i;
        } else if (line[i] == '{') {
            while (i < line.size() && line[i] != '}') w += line[i++];
            if (i < line.size()) w += line[i++];
        } else {
            while (i < line.size() && !blank(line[i])) w += line[i++];
        }
        words.push_back(w);
    }
    if (words.empty()) return r;
    r.label = words[0];
    r.fields.assign(words.begin() + 1, words.end());
    return r;
}

inline SieText ReadSie(const std::string& bytes) {
    SieText t;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string::npos) {
            t.allLinesEndInCrLf = false;
            nl = bytes.size();
        }
        std::string line = bytes.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        else t.allLinesEndInCrLf = false;
        pos = nl + 1;
        const std::string utf8 = Utf8FromPc8(line);
        if (utf8.find('<') != std::string::npos && line.find('<') == std::string::npos) t.bytesBeyondAscii = true;
        Rec r = SplitLine(utf8);
        if (!r.label.empty()) t.records.push_back(r);
    }
    return t;
}

// The CRC-32 of the format's checksum, computed bit by bit.
inline std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

}  // namespace sietest
