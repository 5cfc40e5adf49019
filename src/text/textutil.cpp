// Swedish case mapping, HTML entities, filling and trimming, the number and
// amount texts of lists and reports, the typed-number conversion and the
// plain file checks.
#include "text/textutil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace text {

namespace {

constexpr std::size_t MaxShortText = 255;  // capacity of a length-prefixed text
constexpr int MaxNumberText = 32;
constexpr char Blank = ' ';

// Windows-1252 letters (and the upper-case letters they map to).
constexpr unsigned char Ch_A_grave = 0xC0, Ch_A_uml = 0xC4, Ch_A_ring = 0xC5, Ch_AE = 0xC6, Ch_C_cedil = 0xC7,
                        Ch_E_acute = 0xC9, Ch_N_tilde = 0xD1, Ch_O_uml = 0xD6, Ch_U_uml = 0xDC;
constexpr unsigned char Ch_a_uml = 0xE4, Ch_a_ring = 0xE5, Ch_ae = 0xE6, Ch_c_cedil = 0xE7, Ch_e_acute = 0xE9,
                        Ch_n_tilde = 0xF1, Ch_o_uml = 0xF6, Ch_u_uml = 0xFC;
constexpr unsigned char CaseOffset = 'a' - 'A';

// Upper case of the Windows-1252 bytes 0xE0..0xFF; 0 keeps the byte as it is
// (ã, õ, ø, ý, ð, þ and ÷ have no upper-case form here).
constexpr unsigned char kUpperHigh[32] = {
    'A', 'A', 'A', 0, Ch_A_uml, Ch_A_ring, Ch_AE, Ch_C_cedil,   // à á â ã ä å æ ç
    'E', Ch_E_acute, 'E', 'E', 'I', 'I', 'I', 'I',               // è é ê ë ì í î ï
    0, Ch_N_tilde, 'O', 'O', 'O', 0, Ch_O_uml, 0,                // ð ñ ò ó ô õ ö ÷
    0, 'U', 'U', 'U', Ch_U_uml, 0, 0, 'Y'};                       // ø ù ú û ü ý þ ÿ
constexpr unsigned char FirstHighLower = 0xE0;

struct LowerPair {
    unsigned char upper, lower;
};
constexpr LowerPair kLowerSwedish[] = {
    {Ch_A_uml, Ch_a_uml}, {Ch_A_ring, Ch_a_ring}, {Ch_AE, Ch_ae},         {Ch_C_cedil, Ch_c_cedil},
    {Ch_E_acute, Ch_e_acute}, {Ch_N_tilde, Ch_n_tilde}, {Ch_O_uml, Ch_o_uml}, {Ch_U_uml, Ch_u_uml},
};

struct Entity {
    unsigned char letter;
    const char* name;
};
constexpr Entity kEntities[] = {
    {Ch_A_uml, "&Auml;"},  {Ch_A_ring, "&Aring;"}, {Ch_AE, "&AElig;"}, {Ch_E_acute, "&Eacute;"},
    {Ch_O_uml, "&Ouml;"},  {Ch_U_uml, "&Uuml;"},   {Ch_a_uml, "&auml;"}, {Ch_a_ring, "&aring;"},
    {Ch_ae, "&aelig;"},    {Ch_e_acute, "&eacute;"}, {Ch_o_uml, "&ouml;"}, {Ch_u_uml, "&uuml;"},
};

// Lays out digits (of |v|) after fill characters to width w; see textutil.h.
std::string numberText(const std::string& digits, bool negative, char fill, int w) {
    const int width = std::min(w, MaxNumberText);
    const int pad = width - static_cast<int>(digits.size());
    if (pad > 0) {
        std::string out(static_cast<std::size_t>(pad), fill);
        if (negative) out[0] = '-';
        return out + digits;
    }
    return negative ? "-" + digits : digits;
}

std::string magnitudeDigits(std::int64_t v) {
    // The magnitude as unsigned, so that the smallest int64 has one too.
    const std::uint64_t mag = v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return std::to_string(mag);
}

// Adds one to a text of decimal digits.
void incrementDigits(std::string& digits) {
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

constexpr int SignificantDigits = 15;  // what a double holds reliably
constexpr int Decimals = 2;

// |v| with two decimals: v is first written with 15 significant digits, and
// that decimal number is rounded half away from zero.
std::string amountDigits(double mag) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", SignificantDigits - 1, mag);  // d.dddddddddddddde+XX
    std::string significant(1, buf[0]);
    significant.append(buf + 2, SignificantDigits - 1);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    const int keep = exponent + 1 + Decimals;  // digits up to the second decimal

    std::string hundredths;  // |v| * 100, as decimal digits
    bool roundUp = false;
    if (keep <= 0) {
        roundUp = keep == 0 && significant[0] >= '5';
    } else if (keep >= SignificantDigits) {
        hundredths = significant + std::string(static_cast<std::size_t>(keep - SignificantDigits), '0');
    } else {
        hundredths = significant.substr(0, static_cast<std::size_t>(keep));
        roundUp = significant[static_cast<std::size_t>(keep)] >= '5';
    }
    if (hundredths.empty()) hundredths = "0";
    if (roundUp) incrementDigits(hundredths);

    const auto firstNonZero = hundredths.find_first_not_of('0');
    hundredths.erase(0, std::min(firstNonZero, hundredths.size()));
    if (hundredths.size() < Decimals + 1) hundredths.insert(0, Decimals + 1 - hundredths.size(), '0');
    hundredths.insert(hundredths.size() - Decimals, 1, '.');
    return hundredths;
}

std::string amountText(double v, char fill, int w) {
    if (std::isfinite(v)) {
        const std::string digits = amountDigits(std::fabs(v));
        std::string out = numberText(digits, v < 0, fill, w);
        if (static_cast<int>(out.size()) <= MaxNumberText) return out;
    }
    return std::string(static_cast<std::size_t>(std::clamp(w, 1, MaxNumberText)), '*');
}

}  // namespace

unsigned char UpperCh(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - CaseOffset);
    if (c >= FirstHighLower) {
        const unsigned char up = kUpperHigh[c - FirstHighLower];
        return up != 0 ? up : c;
    }
    return c;
}

unsigned char LowerCh(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + CaseOffset);
    for (const LowerPair& p : kLowerSwedish)
        if (p.upper == c) return p.lower;
    return c;
}

std::string UpperStr(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(UpperCh(static_cast<unsigned char>(c)));
    return out;
}

std::string LowerStr(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(LowerCh(static_cast<unsigned char>(c)));
    return out;
}

std::string HtmlEntities(const std::string& s) {
    std::string out;
    for (char c : s) {
        std::string piece(1, c);
        for (const Entity& e : kEntities)
            if (e.letter == static_cast<unsigned char>(c)) piece = e.name;
        if (out.size() + piece.size() > MaxShortText) break;
        out += piece;
    }
    return out;
}

std::string FillStr(char ch, int n) {
    if (n <= 0) return {};
    return std::string(std::min(static_cast<std::size_t>(n), MaxShortText), ch);
}

std::string PadRight(const std::string& s, char ch, int width) {
    const int target = std::min(width, static_cast<int>(MaxShortText));
    if (static_cast<int>(s.size()) >= target) return s;
    return s + std::string(static_cast<std::size_t>(target) - s.size(), ch);
}

std::string PadBlanks(const std::string& s, int width) { return PadRight(s, Blank, width); }

std::string TrimBlanks(const std::string& s) {
    std::size_t n = s.size();
    while (n > 1 && s[n - 1] == Blank) --n;
    return s.substr(0, n);
}

std::string IntStr(std::int64_t v, int w) { return numberText(magnitudeDigits(v), v < 0, Blank, w); }

std::string IntStrZero(std::int64_t v, int w) { return numberText(magnitudeDigits(v), v < 0, '0', w); }

std::string RealStr(double v, int w) { return amountText(v, Blank, w); }

std::string RealStrZero(double v, int w) { return amountText(v, '0', w); }

bool FileExists(const std::string& name) {
    std::error_code ec;
    const auto st = std::filesystem::status(name, ec);
    return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

bool DirectoryExists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_directory(name, ec) && !ec;
}

std::int32_t ParseLongPrefix(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == Blank) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // Magnitude up to one past INT32_MAX, which is enough for both limits.
    constexpr std::int64_t cap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t mag = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) mag = std::min(mag * 10 + (s[i] - '0'), cap);
    const std::int64_t value = negative ? -mag : mag;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace text
