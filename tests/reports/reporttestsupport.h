// What the report tests share: a report setup made in code (fonts, margins,
// columns, footer, pictures), a recording print-job factory installed for
// the test, and a progress window that remembers what it was shown and
// cancels when told to.
#pragma once

#include <string>
#include <vector>

#include "config/envrecord.h"
#include "config/fontrec.h"
#include "config/printerenv.h"
#include "platform/recordingsurface.h"
#include "platform/services.h"
#include "reports/reportprogress.h"

namespace reporttest {

// A setup with Arial 16/12/8 (stor, mellan, liten), margins in hundredths
// of a millimetre, one column, footer "fot", no pictures.
inline frame::TReportEnv MakeSetup(int columns = 1, int left = 0, int top = 0, int right = 0, int bottom = 0) {
    frame::TReportEnv e{};
    auto font = [](int size, bool bold) {
        platform::FontSpec f;
        f.family = "Liberation Sans";
        f.pointSize = size;
        f.bold = bold;
        frame::TFontRec r{};
        frame::FontToRec(f, r);
        r.height = 0;  // the size holds
        return r;
    };
    e.printer.stor = font(16, true);
    e.printer.mellan = font(12, false);
    e.printer.liten = font(8, false);
    e.printer.columns = columns;
    e.printer.deviceName = "PDF-fil";
    frame::SetPrinterEnvMargins(e.printer, left, top, right, bottom);
    e.footer = "fot";
    return e;
}

// Installs a recording factory for the lifetime of the object.
struct RecordingPrinter {
    explicit RecordingPrinter(int w = 4960, int h = 7016, int dpi = 600) : factory(w, h, dpi) {}
    platform::RecordingJobFactory factory;
    platform::ScopedService<platform::PrintJobFactory> slot{platform::printJobFactorySlot(), &factory};
    const platform::Recording& last() const { return *factory.recordings.back(); }
};

// Remembers what the writer showed; asks to cancel after `cancelAfterPolls`
// polls (-1 never). alive tells whether the window still exists.
struct ProgressLog {
    std::vector<std::string> shown;
    int polls = 0;
    int cancelAfterPolls = -1;
    bool alive = false;
};

class FakeProgress final : public reports::ReportProgress {
public:
    explicit FakeProgress(ProgressLog& log) : log_(log) { log_.alive = true; }
    ~FakeProgress() override { log_.alive = false; }
    void showDevice(const std::string& s) override { log_.shown.push_back("device " + s); }
    void showJobTitle(const std::string& s) override { log_.shown.push_back("job " + s); }
    void showPageCount(int n) override { log_.shown.push_back("pages " + std::to_string(n)); }
    void showCount(int done, int total) override {
        log_.shown.push_back("count " + std::to_string(done) + "/" + std::to_string(total));
    }
    void showStatus(int line, const std::string& s) override {
        log_.shown.push_back("status" + std::to_string(line) + " " + s);
    }
    bool poll() override {
        ++log_.polls;
        return log_.cancelAfterPolls >= 0 && log_.polls > log_.cancelAfterPolls;
    }

private:
    ProgressLog& log_;
};

inline reports::ProgressFactory ProgressInto(ProgressLog& log) {
    return [&log] { return std::make_unique<FakeProgress>(log); };
}

}  // namespace reporttest
