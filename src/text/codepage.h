// Code-page conversion. Texts in files and in the record store are single-byte
// Windows-1252 texts held in std::string; texts on screen and on the command
// line are UTF-8 (or QString at the window layer).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
// The code of a text file the program reads (plan files, voucher templates).
// Files written by this program and its predecessors are Windows-1252, some
// lines with OEM letters; files written on this system by an editor are UTF-8.
// A file is taken as UTF-8 when its bytes are valid UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF) and hold at least one byte above
// 0x7F; otherwise it is Windows-1252 and each line goes through FromOem.
enum class TextFileCoding { Windows1252, Utf8 };

// Learns the code of a file from its bytes, given in pieces of any size.
class TextFileCodingDetector {
public:
    void feed(std::string_view bytes);
    TextFileCoding coding() const;  // after the last piece
private:
    bool invalid_ = false;
    bool nonAscii_ = false;
    int pending_ = 0;          // continuation bytes still expected
    char32_t value_ = 0;       // the code point being assembled
    char32_t minimum_ = 0;     // its smallest value that is not overlong
};
TextFileCoding DetectTextFileCoding(std::string_view bytes);

// One line of such a file as Windows-1252: UTF-8 converted (characters the
// code page lacks become '?'), Windows-1252 through FromOem.
std::string DecodeTextFileLine(const std::string& raw, TextFileCoding coding);

// ToOem: the conversion to the OEM code page is switched off; returns s.
std::string ToOem(const std::string& s);

}  // namespace text
