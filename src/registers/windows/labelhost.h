// The label printing's questions and progress in windows: the copy count
// through the number dialog, the progress in the report progress window
// (with its Cancel button) while the printout runs.
#pragma once

#include <QFont>
#include <memory>

#include "registers/labelprint.h"

namespace reports {
class ReportProgress;
}

namespace registers {

class TEDialog;

class WindowLabelHost : public LabelPrintHost {
public:
    explicit WindowLabelHost(TEDialog* owner);
    ~WindowLabelHost() override;
    std::int32_t askNumber(const std::string& prompt, std::int32_t initial) override;
    void begin(const std::string& title, const std::string& device) override;
    void end() override;
    void status(int line, const std::string& text) override;
    void count(int i, int n) override;
    bool cancelled() override;

private:
    TEDialog* owner_;
    std::unique_ptr<reports::ReportProgress> progress_;
};

// The current label setup's font as the window shows it.
QFont LabelSetupFont(const frame::TFontRec& f);

}  // namespace registers
