// The built-in PDF printer and the choice of the printer service in force.
#include "config/pdfprinter.h"

namespace frame {

namespace {
platform::PrinterInfo pdfNames() { return {PdfDeviceName, PdfDriverName, PdfPortName}; }
}  // namespace

std::vector<platform::PrinterInfo> PdfPrinterService::printers() const { return {pdfNames()}; }

bool PdfPrinterService::defaultPrinter(platform::PrinterSetup& out, int& errorCode) const {
    out = platform::PrinterSetup{};
    out.names = pdfNames();
    out.orientation = platform::OrientationPortrait;
    out.paperCode = platform::PaperA4;
    errorCode = 0;
    return true;
}

bool PdfPrinterService::canSelect(const std::string& deviceName) const { return deviceName == PdfDeviceName; }

platform::PrinterService& ActivePrinterService() {
    static PdfPrinterService pdf;
    platform::PrinterService* installed = platform::printerServiceSlot();
    return installed ? *installed : pdf;
}

}  // namespace frame
