// What the report writer shows while it prints (the progress window
// "rapport" of the desktop) and how the user stops it. The writer reaches
// the window only through this interface, so tests and the command-line
// tool run reports with a silent one. Texts are UTF-8.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace reports {

class ReportProgress {
public:
    virtual ~ReportProgress() = default;
    virtual void showDevice(const std::string& deviceLine) = 0;  // "device,driver,port"
    virtual void showJobTitle(const std::string& title) = 0;
    virtual void showPageCount(int pages) = 0;
    virtual void showCount(int done, int total) = 0;
    // Free status lines 1, 2, 3 and 5 of the window.
    virtual void showStatus(int line, const std::string& text) = 0;
    // Lets the user interface handle pending events; true once the user has
    // asked to cancel.
    virtual bool poll() = 0;
};

// Shows nothing and never cancels.
class SilentProgress final : public ReportProgress {
public:
    void showDevice(const std::string&) override {}
    void showJobTitle(const std::string&) override {}
    void showPageCount(int) override {}
    void showCount(int, int) override {}
    void showStatus(int, const std::string&) override {}
    bool poll() override { return false; }
};

// Makes the progress window of a report when the report starts; it is freed
// when the report ends (the desktop's window enables its owner again then).
using ProgressFactory = std::function<std::unique_ptr<ReportProgress>()>;

}  // namespace reports
