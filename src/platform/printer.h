// The printer service: which printers exist, which one is the default and
// with what paper, orientation and margins, and whether a printer can be
// selected by its device name. The configuration keeps the answers in the
// printer part of every print setup.
//
// Nothing here depends on Qt. The program's frame supplies a default that
// always offers one printer writing PDF files; the window layer installs an
// implementation over the desktop's printers (CUPS) in printerServiceSlot().
#pragma once

#include <string>
#include <vector>

namespace platform {

// Paper codes as stored in the print setups.
constexpr int PaperA4 = 9;
constexpr int PaperEnvelopeDL = 27;
constexpr int PaperFanfoldGerman = 40;
constexpr int PaperLetter = 1;
constexpr int PaperLegal = 5;
constexpr int PaperA3 = 8;
constexpr int PaperA5 = 11;
constexpr int PaperB5 = 13;

// The papers a user can choose by name, with their sizes in millimetres.
struct PaperKind {
    int code;
    const char* name;
    double widthMm;
    double heightMm;
};
inline constexpr PaperKind PaperKinds[] = {
    {PaperA4, "A4", 210, 297},         {PaperA5, "A5", 148, 210},       {PaperA3, "A3", 297, 420},
    {PaperB5, "B5", 176, 250},         {PaperLetter, "Letter", 215.9, 279.4},
    {PaperLegal, "Legal", 215.9, 355.6}, {PaperEnvelopeDL, "DL", 110, 220},
    {PaperFanfoldGerman, "Fanfold", 215.9, 304.8},
};

// The paper of a code, or nullptr for a code not in the table.
inline const PaperKind* PaperByCode(int code) {
    for (const PaperKind& p : PaperKinds)
        if (p.code == code) return &p;
    return nullptr;
}
// The paper of a name (case-insensitive, ASCII), or nullptr.
inline const PaperKind* PaperByName(const std::string& name) {
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    for (const PaperKind& p : PaperKinds)
        if (lower(p.name) == lower(name)) return &p;
    return nullptr;
}

constexpr int OrientationPortrait = 1;
constexpr int OrientationLandscape = 2;

// Names of a printer, UTF-8.
struct PrinterInfo {
    std::string deviceName;  // the name the user sees and selects by
    std::string driverName;
    std::string portName;
};

// A printer with its default page.
struct PrinterSetup {
    PrinterInfo names;
    int orientation = OrientationPortrait;
    int paperCode = PaperA4;
    // Page margins in hundredths of a millimetre.
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
};

class PrinterService {
public:
    virtual ~PrinterService() = default;
    virtual std::vector<PrinterInfo> printers() const = 0;
    // The default printer. False when there is none; errorCode then tells why
    // (the service's own number, shown to the user in the message line).
    virtual bool defaultPrinter(PrinterSetup& out, int& errorCode) const = 0;
    virtual bool canSelect(const std::string& deviceName) const = 0;
};

// The service in force; nullptr means the frame's built-in default. Replace
// it with platform::ScopedService (services.h) in tests.
inline PrinterService*& printerServiceSlot() {
    static PrinterService* service = nullptr;
    return service;
}

}  // namespace platform
