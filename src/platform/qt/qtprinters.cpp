// Desktop printers: names from QPrinterInfo, the default page (paper,
// orientation, margins) from the printer's default page layout.
#include "platform/qt/qtprinters.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace platform::qt {

namespace {

// Margins are handed on in hundredths of a millimetre.
constexpr double HundredthsPerMm = 100.0;

// Every desktop printer gets the same port name, CupsPortName, whatever its real connection.
PrinterInfo namesOf(const QPrinterInfo& p) {
    return {p.printerName().toStdString(), p.makeAndModel().toStdString(), CupsPortName};
}

// Rounds to the nearest hundredth; for example, a 12.7 mm margin becomes 1270.
int hundredths(double mm) { return static_cast<int>(std::lround(mm * HundredthsPerMm)); }

PrinterSetup setupOf(const QPrinterInfo& info) {
    PrinterSetup s;
    s.names = namesOf(info);
    QPrinter printer(info);
    const QPageLayout layout = printer.pageLayout();
    // Any orientation other than Landscape is reported as portrait.
    s.orientation = layout.orientation() == QPageLayout::Landscape ? OrientationLandscape : OrientationPortrait;
    const int paper = layout.pageSize().windowsId();
    // Page sizes without a Windows paper id (0 or less) leave paperCode as PrinterSetup sets it.
    if (paper > 0) s.paperCode = paper;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    s.marginLeft = hundredths(m.left());
    s.marginTop = hundredths(m.top());
    s.marginRight = hundredths(m.right());
    s.marginBottom = hundredths(m.bottom());
    return s;
}

}  // namespace

std::vector<PrinterInfo> QtPrinterService::printers() const {
    std::vector<PrinterInfo> all;
    // Desktop printers come first, then the fallback's. A name present in both is listed twice,
    // not merged.
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters()) all.push_back(namesOf(p));
    for (const PrinterInfo& p : fallback_.printers()) all.push_back(p);
    return all;
}

bool QtPrinterService::defaultPrinter(PrinterSetup& out, int& errorCode) const {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no desktop default, the fallback fills in both out and errorCode; otherwise errorCode
    // is reset to 0.
    if (info.isNull()) return fallback_.defaultPrinter(out, errorCode);
    out = setupOf(info);
    errorCode = 0;
    return true;
}

bool QtPrinterService::canSelect(const std::string& deviceName) const {
    // A name Qt knows is accepted at once; any other name is left to the fallback to decide.
    if (!QPrinterInfo::printerInfo(QString::fromStdString(deviceName)).isNull()) return true;
    return fallback_.canSelect(deviceName);
}

}  // namespace platform::qt
