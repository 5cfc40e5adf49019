// The label printing's window side.
#include "registers/windows/labelhost.h"

#include <QCoreApplication>

#include "config/fontrec.h"
#include "platform/qt/qtprintjobs.h"
#include "ui/edialog.h"
#include "ui/getlong.h"

namespace registers {

std::int32_t WindowLabelHost::askNumber(const std::string& prompt, std::int32_t initial) {
    return settings::GetLong(owner_, initial, prompt);
}

void WindowLabelHost::status(int line, const std::string& text) {
    if (owner_ != nullptr && line == 1) owner_->setStatusText(text);
}

void WindowLabelHost::count(int i, int n) { QCoreApplication::processEvents(); }

QFont LabelSetupFont(const frame::TFontRec& f) { return platform::qt::QtFont(frame::FontFromRec(f)); }

}  // namespace registers
