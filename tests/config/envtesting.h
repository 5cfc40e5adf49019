// Support for the configuration tests: a temporary home folder per test
// (HOME, XDG_CONFIG_HOME and the working directory point into it and are put
// back afterwards), the recording message presenter, a fake
// printer service, and readers of the raw bytes of the configuration file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/envrecord.h"
#include "config/glodefs.h"
#include "config/printerenv.h"
#include "platform/printer.h"
#include "platform/services.h"
#include "support/fakeservices.h"
#include "support/tempdir.h"
#include "text/messages.h"

namespace envtesting {

namespace fs = std::filesystem;

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
private:
    const char* name_;
    std::optional<std::string> old_;
};

// A fresh folder under $TMPDIR with HOME and the XDG folders in it; the
// working directory is its "work" subfolder while the object lives.
class TempHome {
public:
    TempHome()
        : root_(folder_.path()),
          home_("HOME", root_.string()),
          config_("XDG_CONFIG_HOME", (root_ / ".config").string()),
          documents_("XDG_DOCUMENTS_DIR", (root_ / "Documents").string()),
          oldCwd_(fs::current_path()) {
        fs::create_directories(work());
        fs::current_path(work());
    }
    ~TempHome() {
        std::error_code ec;
        fs::current_path(oldCwd_, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    fs::path root() const { return root_; }
    fs::path work() const { return root_ / "work"; }
    fs::path configFolder() const { return root_ / ".config" / "BFTULOW64"; }
    fs::path configFile() const { return configFolder() / "BFTULOW64.P64"; }
    fs::path dataHome() const { return root_ / "Documents" / "BFTULOW64" / "data"; }
    fs::path textFolder() const { return root_ / "Documents" / "BFTULOW64" / "text"; }

private:
    testfakes::TempDir folder_{"glodefs"};
    fs::path root_;
    ScopedEnv home_;
    ScopedEnv config_;
    ScopedEnv documents_;
    fs::path oldCwd_;
};

// Printers by name; the default is the first one unless there are none.
class FakePrinters : public platform::PrinterService {
public:
    std::vector<platform::PrinterSetup> installed;
    int noDefaultError = 4104;

    std::vector<platform::PrinterInfo> printers() const override {
        std::vector<platform::PrinterInfo> out;
        for (const auto& p : installed) out.push_back(p.names);
        return out;
    }
    bool defaultPrinter(platform::PrinterSetup& out, int& errorCode) const override {
        if (installed.empty()) {
            errorCode = noDefaultError;
            return false;
        }
        out = installed.front();
        return true;
    }
    bool canSelect(const std::string& deviceName) const override {
        for (const auto& p : installed)
            if (p.names.deviceName == deviceName) return true;
        return false;
    }
};

inline platform::PrinterSetup printer(const std::string& device, int orientation = platform::OrientationPortrait,
                                      int paper = platform::PaperA4) {
    platform::PrinterSetup p;
    p.names = {device, device + "-driver", device + "-port"};
    p.orientation = orientation;
    p.paperCode = paper;
    return p;
}

// A test of the configuration: its own home, boxes recorded, and the
// configuration ended and the printer selection forgotten afterwards.
class EnvTest : public ::testing::Test {
protected:
    void TearDown() override {
        frame::EnvExit();
        frame::ResetThePrinter();
    }
    TempHome home;
    testfakes::RecordingPresenter boxes{platform::BoxNo};  // declines every question
    platform::ScopedService<platform::MessagePresenter> presenter{platform::services().presenter, &boxes};
};

// ---- raw file bytes --------------------------------------------------------

using Bytes = std::vector<unsigned char>;

inline Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline std::int64_t intAt(const Bytes& b, std::size_t offset, int width, bool isSigned = true) {
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b.at(offset + static_cast<std::size_t>(i));
    if (isSigned && width < 8 && (v >> (8 * width - 1)) != 0) return static_cast<std::int64_t>(v) - (std::int64_t{1} << (8 * width));
    return static_cast<std::int64_t>(v);
}

// string[n] at offset: length byte then characters.
inline std::string shortStringAt(const Bytes& b, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(b.data() + offset + 1), b.at(offset));
}

// char[n] at offset, up to its zero.
inline std::string charArrayAt(const Bytes& b, std::size_t offset, std::size_t n) {
    const char* p = reinterpret_cast<const char*>(b.data() + offset);
    return std::string(p, strnlen(p, n));
}

// File offsets, written out from the file layout.
constexpr std::size_t LabelAt(int a) { return 60352 + 9776 * static_cast<std::size_t>(a - 1); }
constexpr std::size_t ReportAt(int a) { return 158112 + 16016 * static_cast<std::size_t>(a - 1); }
constexpr std::size_t SetupNameAt(int element) { return 59359 + 41 * static_cast<std::size_t>(element); }
constexpr std::size_t LabelPrinter = 40;
constexpr std::size_t ReportPrinter = 1096;
constexpr std::size_t DirSlotAt(int index) { return 7344 + 1025 * static_cast<std::size_t>(index); }

}  // namespace envtesting
