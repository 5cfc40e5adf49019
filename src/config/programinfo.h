// The program's identity as its windows show it (title, version, build
// date) and the maker's addresses behind the link labels.
#pragma once

namespace settings {

constexpr char ApplicationTitle[] = "bftulow64";
constexpr char ProgramVersion[] = ".2024";   // follows the program id in the main caption
constexpr char VersionText[] = " 2024";      // follows "ver " in the about box
constexpr char BuildDate[] = " 240416";
constexpr char CreditLine[] = "bokföringstulo, skrivet för hushåll och småföretag,";  // UTF-8

// The maker's addresses. The web label shows the host; the mail label shows
// the first address.
constexpr char MakerWebHost[] = "tulo.example.org";
constexpr char MakerMail[] = "info@tulo.example.org";
constexpr char MakerMailCopy[] = "support@tulo.example.org";
constexpr char MakerDocumentation[] = "https://tulo.example.org/doc/";
constexpr char ManualFile[] = "tulo.pdf";

}  // namespace settings
