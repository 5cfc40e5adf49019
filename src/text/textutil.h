// Text helpers used by the whole program: Swedish case mapping, HTML
// entities, filling and trimming, and the fixed number and amount formats of
// lists and reports. All texts are Windows-1252 bytes in std::string.
#pragma once

#include <cstdint>
#include <string>

namespace text {

unsigned char UpperCh(unsigned char c);
unsigned char LowerCh(unsigned char c);
std::string UpperStr(const std::string& s);
std::string LowerStr(const std::string& s);

// Swedish letters as named entities; other characters as they are. The
// result holds at most 255 characters and never ends in a cut entity.
std::string HtmlEntities(const std::string& s);

// Filling stops at 255 characters, the capacity of the program's texts.
std::string FillStr(char ch, int n);                            // empty for n <= 0
std::string PadRight(const std::string& s, char ch, int width);  // never shortens
std::string PadBlanks(const std::string& s, int width);
std::string TrimBlanks(const std::string& s);                   // a text of blanks keeps one

// Number texts of at least w characters (at most 32): the digits of |v|
// after fill characters (blanks, or zeros for the ...Zero forms); a negative
// number's first fill character becomes "-", or "-" goes in front when there
// is no fill.
std::string IntStr(std::int64_t v, int w);
std::string IntStrZero(std::int64_t v, int w);
// Amounts with two decimals. The amount is first taken as the decimal number
// of its 15 significant digits and then rounded half away from zero, so
// 0.125 gives 0.13 and 2.675 gives 2.68 although neither is exact in binary.
// An amount whose text would need more than 32 characters (or that is not a
// number) is shown as stars in the width asked for (1..32).
std::string RealStr(double v, int w);
std::string RealStrZero(double v, int w);

// A file (not a folder) or a folder of that name exists. The name is a path
// of the file system as it stands.
bool FileExists(const std::string& name);
bool DirectoryExists(const std::string& name);

// The integer at the start of a typed text: leading blanks and a sign are
// allowed, the number stops at the first character that is not a digit, and
// a text without digits gives 0. Values beyond the 32-bit range give the
// nearest limit.
std::int32_t ParseLongPrefix(const std::string& s);

}  // namespace text
