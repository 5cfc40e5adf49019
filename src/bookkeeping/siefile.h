// The text of the accountants' exchange files (SIE type 4): how one record
// line is split into its label and fields and how a field is written, the
// amounts and dates of the format, and its CRC-32 checksum (#KSUMMA).
//
// A file is a sequence of lines ended by CR LF (LF alone is read too), in
// code page 437 ("#FORMAT PC8"). A record line starts with its label, "#"
// and upper-case letters, followed by fields separated by blanks or tabs:
//
//   #KONTO 1910 Kassa
//   #FNAMN "Eriksson & Son \"Bygg\" AB"
//   #VER A 12 20240331 "Hyra mars"
//   {
//      #TRANS 1910 {} -4500.00
//      #TRANS 5010 {} 4500.00
//   }
//
// A field holding blanks, tabs, quotes or braces (or nothing) is written in
// double quotes, a quote inside it as \" (and a backslash that would
// otherwise be read as one, as \\; a control character such as a tab is
// written as a blank). An object list is written in braces,
// its items separated by blanks. Amounts have a point and up to two
// decimals, a leading "-" when negative (debit positive, credit negative);
// dates are yyyymmdd. The lines "{" and "}" open and close the rows of the
// voucher record before them. Readers skip labels they do not know.
//
// Checksum: when a file holds #KSUMMA, its first #KSUMMA (without a value)
// starts the sum and the last one gives it: a CRC-32 (reflected polynomial
// 0xEDB88320, start and final mask 0xFFFFFFFF) over, for every record line
// in between, the label's bytes followed by the bytes of each field's
// contents as stored in the file (without separators, surrounding quotes,
// escape backslashes, braces or line ends); an object list contributes its
// items in order. The value is written as an unsigned decimal number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bf::sie {

constexpr const char* LineEnd = "\r\n";
constexpr std::size_t MaxLineLen = 4096;  // longer lines are refused by the reader

// One field of a record line.
struct Field {
    std::string text;                // plain or quoted text (escapes resolved)
    bool list = false;               // an object list in braces
    std::vector<std::string> items;  // the items of an object list
};

// One record line. The label is in upper case with its "#"; empty for a
// line that is not a record (blank, "{", "}").
struct Record {
    std::string label;
    std::vector<Field> fields;
    // The text of field i, empty when there is no such field.
    std::string text(std::size_t i) const { return i < fields.size() ? fields[i].text : std::string(); }
};

// Splits one line (without its line end). Bytes are kept as they stand in
// the file; control characters other than the tab separate fields. An
// unterminated quote or brace ends with the line.
Record ParseRecord(const std::string& line);

// The line without blanks and tabs around it, to recognise "{" and "}".
std::string TrimmedLine(const std::string& line);

// A text field as it is written (see above).
std::string FieldText(const std::string& text);

// The bytes a record contributes to the checksum.
std::string ChecksumText(const Record& r);

// CRC-32 over the bytes added so far.
class Checksum {
public:
    void add(const std::string& bytes);
    std::uint32_t value() const { return ~crc_; }

private:
    std::uint32_t crc_ = 0xFFFFFFFFu;
};

// An amount of the format in cents: optional sign, digits, optionally a
// point and one or two decimals. False for anything else, and for more
// than MaxCents.
constexpr std::int64_t MaxCents = 9'999'999'999'999;  // 99 999 999 999.99
bool ParseCents(const std::string& text, std::int64_t& cents);
// Cents as the format writes them: 1234.50, -12.00, 0.00.
std::string CentsText(std::int64_t cents);
// An amount to the cent, as the program stores it.
std::int64_t ToCents(double amount);

// yyyymmdd (a real day) to yyyy-mm-dd and back; false when the text is not a date.
bool IsoDateFromSie(const std::string& sieDate, std::string& iso);
bool SieDateFromIso(const std::string& iso, std::string& sieDate);

}  // namespace bf::sie
