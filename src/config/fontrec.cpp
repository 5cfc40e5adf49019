// Stored fonts and machine fonts.
#include "config/fontrec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "text/codepage.h"
#include "text/textutil.h"

namespace frame {

namespace {

// The character set written into every stored font, whatever the record held when it was read.
constexpr int DefaultCharSet = 1;
constexpr char Sans[] = "Liberation Sans";
constexpr char Mono[] = "Liberation Mono";
constexpr char Serif[] = "Liberation Serif";

// A shorter s simply compares unequal, so a prefix longer than the name never matches.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

std::string MachineFontFamily(const std::string& storedAnsi) {
    // Matching ignores surrounding blanks and letter case, so " courier new " becomes "COURIER
    // NEW" and the prefix test below sends it to the mono family.
    const std::string name = text::UpperStr(text::TrimBlanks(storedAnsi));
    if (name.empty() || name == " " || name == "ARIAL" || name == "HELVETICA" || name == "MS SANS SERIF") return Sans;
    if (startsWith(name, "COURIER")) return Mono;
    if (name == "TIMES NEW ROMAN" || name == "TIMES" || name == "MS SERIF") return Serif;
    // An unmatched name keeps its own spelling, only trimmed, and goes from Windows-1252 to UTF-8.
    return text::AnsiToUtf8(text::TrimBlanks(storedAnsi));
}

std::string StoredFontName(const std::string& familyUtf8) {
    // One stored name per family, so "Helvetica" or "MS Sans Serif" read in is written back as
    // "Arial".
    if (familyUtf8 == Sans) return "Arial";
    if (familyUtf8 == Mono) return "Courier New";
    if (familyUtf8 == Serif) return "Times New Roman";
    return text::Utf8ToAnsi(familyUtf8);
}

platform::FontSpec FontFromRec(const TFontRec& rec) {
    platform::FontSpec f;
    // Stored colours are 0x00BBGGRR.
    const auto c = static_cast<std::uint32_t>(rec.color);
    // Swaps the red and blue bytes and drops the top byte: stored 0x000000FF (pure red) becomes
    // 0xFF0000 in the spec.
    f.color = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    // A size of 0 or below leaves the spec's own point size.
    if (rec.size > 0) f.pointSize = rec.size;
    if (rec.height != 0) {
        // The sign of the height is ignored: -16 pixels gives 16 * 72 / 96 = 12 points, and a
        // height of 1 gives 0.75, which rounds to 1, with max keeping at least 1.
        f.pointSize = std::max(1, static_cast<int>(std::lround(std::abs(rec.height) * 72.0 / StoredFontPixelsPerInch)));
    }
    f.family = MachineFontFamily(rec.name.str());
    // A name that maps to the mono family reads as fixed pitch even when its stored pitch is the
    // default.
    f.fixedPitch = rec.pitch == PitchFixed || f.family == Mono;
    f.bold = (rec.style & StyleBold) != 0;
    f.italic = (rec.style & StyleItalic) != 0;
    f.underline = (rec.style & StyleUnderline) != 0;
    f.strikeOut = (rec.style & StyleStrikeOut) != 0;
    return f;
}

void FontToRec(const platform::FontSpec& font, TFontRec& rec) {
    rec.charSet = DefaultCharSet;
    const std::uint32_t c = font.color & 0xFFFFFF;
    // Bits above the 24 colour bits are masked off before the bytes are swapped back.
    rec.color = static_cast<std::int32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    rec.size = font.pointSize;
    // The height is stored positive: 12 points gives 12 * 96 / 72 = 16 pixels, which reads back as
    // 12 points.
    rec.height = static_cast<std::int32_t>(std::lround(font.pointSize * static_cast<double>(StoredFontPixelsPerInch) / 72.0));
    // A longer name is cut to the record's capacity.
    rec.name = StoredFontName(font.family).substr(0, FontNameCapacity);
    rec.pitch = font.fixedPitch ? PitchFixed : PitchDefault;
    rec.style = static_cast<std::uint8_t>((font.bold ? StyleBold : 0) | (font.italic ? StyleItalic : 0) |
                                          (font.underline ? StyleUnderline : 0) | (font.strikeOut ? StyleStrikeOut : 0));
}

}  // namespace frame
