// The small dialogs the configuration dialog opens: the font dialog, the
// printer choice, the page set-up and the picture-file dialog. The dialog
// reaches them through this interface, so tests answer them without a
// window; QtKonfigDialogs shows the real ones.
#pragma once

#include <string>
#include <vector>

#include "config/setupstore.h"
#include "platform/printsurface.h"

class QWidget;

namespace konfig {

// What the printer choice shows and returns.
struct PrinterChoice {
    std::string device;       // UTF-8, as the printer service lists it
    int paperCode = 9;        // platform paper code
    int orientation = 1;      // platform::OrientationPortrait / Landscape
};

class KonfigDialogs {
public:
    virtual ~KonfigDialogs() = default;
    // Starts with font; true (and the chosen font) when the user confirmed.
    virtual bool chooseFont(QWidget* owner, platform::FontSpec& font) = 0;
    // Lists printers; true when the user confirmed a choice.
    virtual bool choosePrinter(QWidget* owner, const std::vector<std::string>& printers, PrinterChoice& choice) = 0;
    // Margins in millimetres and the paper; true when confirmed.
    virtual bool pageSetup(QWidget* owner, frame::MarginsMm& margins, PrinterChoice& paper) = 0;
    // A picture file (UTF-8 path); false when the user cancelled.
    virtual bool choosePicture(QWidget* owner, std::string& fileName) = 0;
};

// The desktop's dialogs with Swedish texts.
class QtKonfigDialogs : public KonfigDialogs {
public:
    bool chooseFont(QWidget* owner, platform::FontSpec& font) override;
    bool choosePrinter(QWidget* owner, const std::vector<std::string>& printers, PrinterChoice& choice) override;
    bool pageSetup(QWidget* owner, frame::MarginsMm& margins, PrinterChoice& paper) override;
    bool choosePicture(QWidget* owner, std::string& fileName) override;
};

}  // namespace konfig
