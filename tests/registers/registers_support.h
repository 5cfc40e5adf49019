// Shared pieces of the register tests: a record store started in a
// temporary data directory, a label setup built from its figures, and a
// print host that answers the copy question and records the progress.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "config/glodefs.h"
#include "platform/recordingsurface.h"
#include "recordstore/efiler.h"
#include "registers/labelprint.h"

namespace regtest {

class TempDir {
public:
    TempDir() {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int i = 0;; ++i) {
            path_ = base / ("bfreg-" + std::to_string(::getpid()) + "-" + std::to_string(i));
            std::error_code ec;
            if (std::filesystem::create_directory(path_, ec)) break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// The record store running with the data directory in a fresh folder.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        frame::Env().dataDir = dir.str();
        isam::ExitIsam();
        isam::InitIsam(0, 50);
        ASSERT_TRUE(isam::IsamSucceeded);
    }
    void TearDown() override { isam::ExitIsam(); }
    TempDir dir;
};

inline void SetFont(frame::TFontRec& f, int size) {
    std::memset(&f, 0, sizeof f);
    f.size = size;
    f.height = 0;  // the size in points holds
    f.name = "Courier New";
    f.style = frame::StyleBold;
}

// A label setup: margins, label size, pitch, columns, rows and copies, with
// the fonts Courier New 16, 12 and 10.
inline frame::TLabelEnv LabelSetup(int left, int top, int width, int height, int colPitch, int rowPitch, int cols,
                              int rows, int copies) {
    frame::TLabelEnv e;
    std::memset(&e, 0, sizeof e);
    e.left = left;
    e.top = top;
    e.width = static_cast<std::uint16_t>(width);
    e.height = static_cast<std::uint16_t>(height);
    e.colPitch = static_cast<std::uint16_t>(colPitch);
    e.rowPitch = static_cast<std::uint16_t>(rowPitch);
    e.columns = static_cast<std::uint16_t>(cols);
    e.rows = static_cast<std::uint16_t>(rows);
    e.copies = copies;
    SetFont(e.printer.stor, 16);
    SetFont(e.printer.mellan, 12);
    SetFont(e.printer.liten, 10);
    return e;
}

class FakeHost : public registers::LabelPrintHost {
public:
    std::int32_t askNumber(const std::string& prompt, std::int32_t initial) override {
        asked.push_back(prompt);
        initials.push_back(initial);
        return answer;
    }
    void status(int line, const std::string& text) override { statuses.push_back(std::to_string(line) + ":" + text); }
    void count(int i, int n) override { counts.push_back(std::to_string(i) + "/" + std::to_string(n)); }
    bool cancelled() override { return cancelAfterStatuses >= 0 && static_cast<int>(statuses.size()) >= cancelAfterStatuses; }

    std::int32_t answer = 1;
    int cancelAfterStatuses = -1;
    std::vector<std::string> asked;
    std::vector<std::int32_t> initials;
    std::vector<std::string> statuses;
    std::vector<std::string> counts;
};

// Installs a recording print job factory for one test.
class RecordingPrinter {
public:
    explicit RecordingPrinter(int pageWidth = 4960, int pageHeight = 7016, int dpi = 600)
        : factory(pageWidth, pageHeight, dpi), previous_(platform::printJobFactorySlot()) {
        platform::printJobFactorySlot() = &factory;
    }
    ~RecordingPrinter() { platform::printJobFactorySlot() = previous_; }
    const platform::Recording& last() const { return *factory.recordings.back(); }
    platform::RecordingJobFactory factory;

private:
    platform::PrintJobFactory* previous_;
};

}  // namespace regtest
