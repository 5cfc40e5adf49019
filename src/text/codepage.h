// Code-page conversion. Texts in files and in the record store are single-byte
// Windows-1252 texts held in std::string; texts on screen and on the command
// line are UTF-8 (or QString at the window layer).
#pragma once

#include <string>

namespace text {

// Windows-1252 byte -> Unicode code point. Bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code point of the same value.
char32_t Cp1252ToUnicode(unsigned char b);

// Unicode code point -> Windows-1252 byte; '?' when the code page has none.
unsigned char UnicodeToCp1252(char32_t c);

std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);  // invalid UTF-8 bytes become '?'

// Code page 850 byte -> Windows-1252 byte (published mapping; characters the
// Windows page lacks become '?').
unsigned char Oem850ToAnsi(unsigned char b);

// Code page 437 ("PC8", the code page of the accountants' exchange files)
// and Windows-1252, byte by byte. Characters the other page lacks (box
// drawing, Greek letters; the euro sign, Š, Ž...) become '?'.
unsigned char Oem437ToAnsi(unsigned char b);
unsigned char AnsiToOem437(unsigned char b);
std::string Oem437ToAnsi(const std::string& s);
std::string AnsiToOem437(const std::string& s);

// FromOem: when the text holds at least one of the OEM codes of Å Ä Ö å ä ö É
// é Ü ü Æ æ the whole text (cut to 1024 bytes) is converted from code page
// 850; otherwise it is returned unchanged.
std::string FromOem(const std::string& s);
// ToOem: the conversion to the OEM code page is switched off; returns s.
std::string ToOem(const std::string& s);

}  // namespace text
