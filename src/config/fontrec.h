// The stored fonts of the print setups and the fonts the print surfaces
// make: Windows font names become the metric-compatible Liberation families
// of the machine and back, so a stored setup prints with the widths it was
// laid out for.
#pragma once

#include "config/envrecord.h"
#include "platform/printsurface.h"

namespace frame {

// Pixels per inch of the stored pixel height (a screen's).
constexpr int StoredFontPixelsPerInch = 96;

// The family the machine draws a stored font name with (UTF-8):
// "Arial"/"Helvetica" → "Liberation Sans", "Courier New"/"Courier…" →
// "Liberation Mono", "Times New Roman"/"Times" → "Liberation Serif"; any
// other name stays as it is (the machine's font matching takes it from
// there), an empty name is "Liberation Sans".
std::string MachineFontFamily(const std::string& storedAnsi);
// The stored name of a machine family (the reverse of the above; others as
// they are, in Windows-1252).
std::string StoredFontName(const std::string& familyUtf8);

// Applies a stored font: colour, size, then the pixel height when it is not
// 0 (a height wins over the size, as stored setups expect: |height| pixels
// at 96 per inch), the name, the pitch and the style.
platform::FontSpec FontFromRec(const TFontRec& rec);
// Stores a font: character set 1 (the default), colour, size, pixel height
// at 96 per inch, the name (at most 80 characters), pitch and style.
void FontToRec(const platform::FontSpec& font, TFontRec& rec);

}  // namespace frame
