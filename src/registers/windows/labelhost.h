// The label printing's questions and progress in a window: the copy count
// through the number dialog, the progress lines in the window's status bar.
#pragma once

#include <QFont>

#include "registers/labelprint.h"

namespace registers {

class TEDialog;

class WindowLabelHost : public LabelPrintHost {
public:
    explicit WindowLabelHost(TEDialog* owner) : owner_(owner) {}
    std::int32_t askNumber(const std::string& prompt, std::int32_t initial) override;
    void status(int line, const std::string& text) override;
    void count(int i, int n) override;

private:
    TEDialog* owner_;
};

// The current label setup's font as the window shows it.
QFont LabelSetupFont(const frame::TFontRec& f);

}  // namespace registers
