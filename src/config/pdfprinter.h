// The printers that are always there: the print preview and the PDF printer,
// which writes PDF files, on A4 paper in portrait. It is the default printer of the command-line tool and of every
// run where no desktop printer service has been installed.
#pragma once

#include "platform/printer.h"
#include "platform/printsurface.h"

namespace frame {

// The PDF printer's device name, and the name earlier configurations stored
// for it (still selected as the PDF printer).
constexpr const char* PdfDeviceName = platform::PdfPrinterName;
constexpr char OldPdfDeviceName[] = "PDF";
// The print preview, listed before the PDF printer.
constexpr const char* PreviewDeviceName = platform::PreviewPrinterName;
constexpr char PdfDriverName[] = "pdf";
constexpr char PdfPortName[] = "FILE:";

class PdfPrinterService : public platform::PrinterService {
public:
    std::vector<platform::PrinterInfo> printers() const override;
    bool defaultPrinter(platform::PrinterSetup& out, int& errorCode) const override;
    bool canSelect(const std::string& deviceName) const override;
};

// True for the PDF printer's names, old and new.
bool IsPdfDevice(const std::string& deviceName);
bool IsPreviewDevice(const std::string& deviceName);

// The printer service in force: the installed one, else the PDF printer.
platform::PrinterService& ActivePrinterService();

}  // namespace frame
