// What a command that prints needs: Qt's print jobs (CUPS printers and the
// PDF printer) and picture loader installed for as long as the object
// lives, with a GUI application on the offscreen platform when there is no
// display; and the print target of --pdf FILE or --printer NAME.
#pragma once

#include <QGuiApplication>
#include <memory>
#include <string>

#include "platform/qt/qtprintjobs.h"
#include "platform/services.h"

namespace cli {

class PrintServices {
public:
    PrintServices();
    PrintServices(const PrintServices&) = delete;
    PrintServices& operator=(const PrintServices&) = delete;

private:
    std::unique_ptr<QGuiApplication> app_;
    platform::qt::QtPrintJobFactory factory_;
    platform::qt::QtPictureLoader loader_;
    platform::ScopedService<platform::PrintJobFactory> factorySlot_{platform::printJobFactorySlot(), &factory_};
    platform::ScopedService<platform::PictureLoader> loaderSlot_{platform::pictureLoaderSlot(), &loader_};
};

// The PDF printer writing pdf when it is given, else the printer named.
platform::PrintTarget PrintTargetFor(const std::string& pdf, const std::string& printer);

}  // namespace cli
