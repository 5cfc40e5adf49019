// Print services for the commands that print.
#include "cli/printservices.h"

#include <cstdlib>

#include "platform/printsurface.h"

namespace cli {

namespace {

// Qt's print jobs need a GUI application; without a display it runs on the
// offscreen platform.
std::unique_ptr<QGuiApplication> guiApplication() {
    if (QCoreApplication::instance()) return nullptr;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bftulo";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

// The application must exist before the factory and loader are made.
PrintServices::PrintServices() : app_(guiApplication()) {}

platform::PrintTarget PrintTargetFor(const std::string& pdf, const std::string& printer) {
    platform::PrintTarget target;
    target.deviceName = pdf.empty() ? printer : platform::PdfPrinterName;
    target.outputFile = pdf;
    return target;
}

}  // namespace cli
