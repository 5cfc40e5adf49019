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

// Swedish letters as named entities; other characters as they are; cut at 255.
std::string HtmlEntities(const std::string& s);

std::string FillStr(char ch, int n);                            // empty for n <= 0
std::string PadRight(const std::string& s, char ch, int width);  // never shortens
std::string PadBlanks(const std::string& s, int width);
std::string TrimBlanks(const std::string& s);                   // a text of blanks keeps one

std::string IntStr(std::int64_t v, int w);
std::string IntStrZero(std::int64_t v, int w);
std::string RealStr(double v, int w);      // two decimals
std::string RealStrZero(double v, int w);

bool FileExists(const std::string& name);
bool DirectoryExists(const std::string& name);

}  // namespace text
