// The program's entry: the single-instance guard, the desktop services, the
// splash window, the main window and the message loop.
#include <QApplication>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "config/pdfprinter.h"
#include "app/bfmainw.h"
#include "app/entry.h"
#include "app/splashform.h"
#include "platform/printer.h"
#include "platform/qt/qtprinters.h"
#include "platform/qt/qtprintjobs.h"
#include "reports/windows/reportwindows.h"
#include "platform/qt/qtservices.h"
#include "platform/qt/singleinstance.h"
#include "platform/qt/termination.h"
#include "app/about.h"
#include "config/programinfo.h"
#include "text/messages.h"

namespace {

constexpr int ErrorKind = 301;  // an error box

std::vector<std::string> arguments(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

int run(QApplication& app, const std::vector<std::string>& args) {
    auto splash = std::make_unique<frame::TSplashScreen>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    QApplication::setApplicationName(settings::ApplicationTitle);

    std::unique_ptr<frame::TMainForm> mainForm;
    try {
        mainForm = std::make_unique<frame::TMainForm>(args);
    } catch (...) {
        splash.reset();
        throw;
    }
    splash.reset();
    if (mainForm->startCode() != 0) return mainForm->startCode();
    mainForm->show();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    platform::qt::SingleInstanceGuard guard;
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(settings::ProgramPicture(64)));
    platform::qt::QtServices desktop;
    frame::PdfPrinterService pdfPrinter;
    platform::qt::QtPrinterService printers(pdfPrinter);
    platform::ScopedService<platform::PrinterService> printerSlot(platform::printerServiceSlot(), &printers);
    // Print jobs (CUPS, the PDF printer, the preview) and picture files for
    // the report writer; the register windows print through it.
    platform::qt::QtPrintJobFactory printJobs;
    platform::ScopedService<platform::PrintJobFactory> printJobSlot(platform::printJobFactorySlot(), &printJobs);
    platform::qt::QtPictureLoader pictures;
    platform::ScopedService<platform::PictureLoader> pictureSlot(platform::pictureLoaderSlot(), &pictures);
    reports::ReportListPrinter listPrinter;
    registers::SetListPrinter(&listPrinter);
    // A session that ends or a terminal that closes ends the program as its
    // quit button does: the base is closed and the configuration written.
    platform::qt::TerminationSignals termination([] { QCoreApplication::quit(); });

    if (frame::RefuseSecondInstance(guard)) return 0;
    try {
        return run(app, arguments(argc, argv));
    } catch (const std::exception& e) {
        text::MsgBox(ErrorKind, e.what());
    } catch (...) {
        text::MsgBox(ErrorKind, "?");
    }
    return 1;
}
