// The built-in PDF printer and the choice of the printer service in force.
#include "config/pdfprinter.h"

namespace frame {

namespace {
// The device, driver and port names of the PDF printer, shared by its listing and its default
// setup.
platform::PrinterInfo pdfNames() { return {PdfDeviceName, PdfDriverName, PdfPortName}; }
}  // namespace

// The preview comes first, then the PDF printer; both use the PDF driver and port names.
std::vector<platform::PrinterInfo> PdfPrinterService::printers() const {
    return {{PreviewDeviceName, PdfDriverName, PdfPortName}, pdfNames()};
}

bool IsPdfDevice(const std::string& deviceName) {
    return deviceName == PdfDeviceName || deviceName == OldPdfDeviceName;
}

bool IsPreviewDevice(const std::string& deviceName) { return deviceName == PreviewDeviceName; }

// Always succeeds with error 0. The setup is reset first, so every field that is not set here
// keeps its default value.
bool PdfPrinterService::defaultPrinter(platform::PrinterSetup& out, int& errorCode) const {
    out = platform::PrinterSetup{};
    out.names = pdfNames();
    out.orientation = platform::OrientationPortrait;
    out.paperCode = platform::PaperA4;
    errorCode = 0;
    return true;
}

// Also accepts OldPdfDeviceName, so setups stored under the earlier name can still be selected.
bool PdfPrinterService::canSelect(const std::string& deviceName) const {
    return IsPdfDevice(deviceName) || IsPreviewDevice(deviceName);
}

// The slot is read on every call, so a service installed later takes over. The PDF service is
// built on first use and is returned whenever the slot is null.
platform::PrinterService& ActivePrinterService() {
    static PdfPrinterService pdf;
    platform::PrinterService* installed = platform::printerServiceSlot();
    return installed ? *installed : pdf;
}

}  // namespace frame
