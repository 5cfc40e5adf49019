// The label printing's window side.
#include "registers/windows/labelhost.h"

#include "config/fontrec.h"
#include "platform/qt/qtprintjobs.h"
#include "reports/windows/rapportdlg.h"
#include "text/codepage.h"
#include "ui/edialog.h"
#include "ui/getlong.h"

namespace registers {

WindowLabelHost::WindowLabelHost(TEDialog* owner) : owner_(owner) {}

// Ending here closes a progress window left open by a printout that never called end.
WindowLabelHost::~WindowLabelHost() { end(); }

void WindowLabelHost::begin(const std::string& title, const std::string& device) {
    // Assigning a new window destroys any window left from an earlier begin.
    progress_ = std::make_unique<reports::TrapportDlg>(owner_);
    progress_->showDevice(device);
    progress_->showJobTitle(title);
}

void WindowLabelHost::end() { progress_.reset(); }

// Outside begin and end there is no window, so nothing counts as cancelled.
bool WindowLabelHost::cancelled() { return progress_ != nullptr && progress_->poll(); }

std::int32_t WindowLabelHost::askNumber(const std::string& prompt, std::int32_t initial) {
    return settings::GetLong(owner_, initial, prompt);
}

void WindowLabelHost::status(int line, const std::string& text) {
    // Without a running printout the status is dropped; otherwise the text goes through AnsiToUtf8
    // before the window shows it.
    if (progress_ != nullptr) progress_->showStatus(line, text::AnsiToUtf8(text));
}

void WindowLabelHost::count(int i, int n) {
    if (progress_ != nullptr) progress_->showCount(i, n);
}

QFont LabelSetupFont(const frame::TFontRec& f) { return platform::qt::QtFont(frame::FontFromRec(f)); }

}  // namespace registers
