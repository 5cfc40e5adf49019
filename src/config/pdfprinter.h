// The printer that is always there: it writes PDF files, on A4 paper in
// portrait. It is the default printer of the command-line tool and of every
// run where no desktop printer service has been installed.
#pragma once

#include "platform/printer.h"

namespace frame {

constexpr char PdfDeviceName[] = "PDF";
constexpr char PdfDriverName[] = "pdf";
constexpr char PdfPortName[] = "FILE:";

class PdfPrinterService : public platform::PrinterService {
public:
    std::vector<platform::PrinterInfo> printers() const override;
    bool defaultPrinter(platform::PrinterSetup& out, int& errorCode) const override;
    bool canSelect(const std::string& deviceName) const override;
};

// The printer service in force: the installed one, else the PDF printer.
platform::PrinterService& ActivePrinterService();

}  // namespace frame
