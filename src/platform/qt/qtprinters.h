// The printer service over the desktop's printers (CUPS through Qt Print
// Support). When the desktop has no default printer the fallback service
// answers (the program's built-in PDF printer), and its printers are always
// listed after the desktop's.
#pragma once

#include "platform/printer.h"

namespace platform::qt {

// Port name given to every desktop printer.
constexpr char CupsPortName[] = "CUPS:";

class QtPrinterService final : public PrinterService {
public:
    // fallback must outlive this service.
    explicit QtPrinterService(PrinterService& fallback) : fallback_(fallback) {}
    std::vector<PrinterInfo> printers() const override;
    bool defaultPrinter(PrinterSetup& out, int& errorCode) const override;
    bool canSelect(const std::string& deviceName) const override;
private:
    PrinterService& fallback_;
};

}  // namespace platform::qt
