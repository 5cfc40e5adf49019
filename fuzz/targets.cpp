// The fuzz targets (see targets.h).
#include "targets.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bookkeeping/baseops.h"
#include "bookkeeping/bfdata.h"
#include "bookkeeping/planio.h"
#include "bookkeeping/real48.h"
#include "bookkeeping/vertemplate.h"
#include "config/glodefs.h"
#include "recordstore/checker.h"
#include "recordstore/efiler.h"
#include "recordstore/faultfs.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kConfigFileSize = 318272;
constexpr std::size_t kReal48Size = 6;
constexpr int kMaxKeys = 100;            // indexes a block may have
constexpr int kMaxWalkedRecords = 4096;  // records read by number per input
constexpr int kLengthPrefix = 4;         // FileBlock: two UInt16 lengths
constexpr double kReal48Fraction = 0x1p-39;

fs::path g_root;
fs::path g_data;
bool g_baseReady = false;

void WriteFile(const fs::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A base 1 made anew: the base file, its record and its three files, with
// the accounts the templates post to.
void FreshBase() {
    bf::CloseBase();
    bf::InfoClear();
    bf::BfInfo.namn = "Fuzz";
    if (!g_baseReady) {
        bf::CloseBaseFile();
        isam::CreateFileBlock(bf::DataFileName(bf::BaseFileStem), bf::InfoRecLen, 0, {});
        bf::OpenBaseFile();
        std::int32_t k = 0;
        bf::InfoAddPut(true, k);
        g_baseReady = true;
    }
    bf::SetCurrentBase(1);
    if (!bf::CreateBaseFiles()) std::abort();
    for (const char* bet : {"1910", "1920", "3010", "5010"}) {
        bf::KontoClear();
        bf::Konto.Bet = bet;
        bf::Konto.KTxt = bet;
        std::int32_t r = 0;
        if (!bf::KontoAddPut(true, r)) std::abort();
    }
}

// Every block of the data directory must still be sound.
void RequireSoundBlocks() {
    for (const char* stem : {"Konto01", "Bf01", "BfSums01"}) {
        const isam::CheckReport r = isam::CheckFileBlock((g_data / stem).string());
        if (!r.ok()) std::abort();
    }
}

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* tmp = std::getenv("TMPDIR");
    g_root = fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / ("bffuzz-" + std::to_string(::getpid()));
    g_data = g_root / "data";
    fs::create_directories(g_data);
    fs::create_directories(g_root / "home" / "Documents");
    const std::string home = (g_root / "home").string();
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
    // Flushes prove nothing here and would only slow the runs down.
    static isam::FaultInjectingFileSystem quick;
    quick.setSkipFlushes(true);
    isam::InstallFileSystem(&quick);
    frame::Env().dirSlots[frame::ProgramIndex] = g_data.string();
    frame::Env().baseSlots[frame::ProgramIndex] = 0;
    // In a test program an earlier test may have left the record store
    // running; the bookkeeping starts its own.
    isam::ExitIsam();
    if (!bf::BfStart()) std::abort();
    // Only the folder goes at the end: the bookkeeping's own statics may be
    // gone by then.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_root, ec);
    });
}

void PlanImport(const std::uint8_t* data, std::size_t size) {
    SetUpOnce();
    FreshBase();
    const fs::path file = g_root / "plan.bfr";
    WriteFile(file, data, size);
    bf::ImportPlan(bf::ImportBalance::Opening, file.string());
    bf::ImportPlan(bf::ImportBalance::Closing, file.string());
    bf::CloseBase();
    RequireSoundBlocks();
}

void VoucherTemplate(const std::uint8_t* data, std::size_t size) {
    SetUpOnce();
    FreshBase();
    const fs::path file = g_root / "mall.ver";
    WriteFile(file, data, size);
    const std::int32_t before = bf::BfInfo.verAntal;
    const bool stored = bf::PlayVoucherTemplate(file.string());
    // A stored voucher balances; a refused one leaves nothing behind.
    if (stored != (bf::BfInfo.verAntal == before + 1)) std::abort();
    if (stored && bf::Real48ToDouble(bf::Ver.belopp[0]) != 0.0) std::abort();
    bf::CloseBase();
    RequireSoundBlocks();
}

void ConfigFile(const std::uint8_t* data, std::size_t size) {
    SetUpOnce();
    // The start changes to the data directory the file names; the fuzzer's
    // own folders are relative to where it was started.
    const fs::path cwd = fs::current_path();
    if (frame::EnvFilePath().empty()) {
        // The path is found at the first start; a start without the file gives it.
        frame::EnvInit(frame::ThisProgramIndex, false);
        frame::EnvExit();
    }
    const std::string path = frame::EnvFilePath();
    if (path.empty()) std::abort();
    fs::create_directories(fs::path(path).parent_path());
    // An odd first byte keeps the input's own size (a wrong size is refused
    // and rebuilt); otherwise the bytes repeat to the size of a real file, so
    // that the fields are read.
    std::vector<std::uint8_t> bytes(data, data + size);
    if (size > 0 && (data[0] & 1) == 0) {
        bytes.resize(kConfigFileSize);
        for (std::size_t i = size; i < kConfigFileSize; ++i) bytes[i] = data[i % size];
    }
    WriteFile(path, bytes.data(), bytes.size());
    if (frame::EnvInit(frame::ThisProgramIndex, true) != frame::EnvInitOk) std::abort();
    const frame::TEnvRecord& env = frame::Env();
    if (env.currentLabelEnv < 1 || env.currentLabelEnv > 10 || env.currentReportEnv < 1 || env.currentReportEnv > 10)
        std::abort();
    frame::EnvExit();
    if (fs::file_size(path) != kConfigFileSize) std::abort();
    std::error_code ec;
    fs::current_path(cwd, ec);
}

void FileBlock(const std::uint8_t* data, std::size_t size) {
    SetUpOnce();
    const fs::path block = g_root / "block";
    std::size_t dataLen = size, indexLen = 0;
    if (size >= kLengthPrefix) {
        dataLen = std::min<std::size_t>(U16(data), size - kLengthPrefix);
        indexLen = std::min<std::size_t>(U16(data + 2), size - kLengthPrefix - dataLen);
        data += kLengthPrefix;
        size -= kLengthPrefix;
    }
    // Record operations move one whole record of the length the data header
    // names; the buffers below hold at most 64 KiB, so larger records are not
    // read or added.
    std::int32_t recordLen = 0;
    if (dataLen >= 16) std::memcpy(&recordLen, data + 12, sizeof recordLen);
    const bool recordFits = recordLen > 0 && recordLen <= 65536;
    WriteFile(block.string() + ".DAT", data, dataLen);
    WriteFile(block.string() + ".IX", data + dataLen, indexLen);
    WriteFile(block.string() + ".DIA", data + dataLen + indexLen, size - dataLen - indexLen);
    const std::uintmax_t limit = 4 * (size + 65536);  // a bounded growth: no write far outside the files

    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, block.string());
    if (isam::IsamSucceeded) {
        int keys = 0;
        for (int k = 1; k <= kMaxKeys; ++k) {
            isam::ClearKey(b, k);
            if (!isam::IsamSucceeded) break;
            keys = k;
            // A walk that does not end within one step per byte of the index runs in a circle.
            std::size_t steps = 0;
            for (;;) {
                std::int32_t r = 0;
                std::string key;
                isam::NextKey(b, k, r, key);
                if (!isam::IsamSucceeded) break;
                if (++steps > indexLen + 1) std::abort();
            }
            std::string probe = "M";
            std::int32_t r = 0;
            isam::SearchKey(b, k, r, probe);
            isam::FindKey(b, k, r, "A");
        }
        const std::int32_t len = isam::FileLen(b);
        std::vector<std::uint8_t> rec(65536);
        for (std::int32_t r = 0; r < len && r < kMaxWalkedRecords; ++r) {
            if (recordFits) isam::GetRec(b, r, rec.data());
        }
        // The update paths on whatever the files hold.
        std::vector<std::uint8_t> fresh(rec.size(), 0);
        std::int32_t r = 0;
        if (recordFits) isam::AddRec(b, r, fresh.data());
        for (int k = 1; k <= keys; ++k) {
            isam::AddKey(b, k, r, "NY");
            isam::DeleteKey(b, k, r, "NY");
        }
        isam::CloseFileBlock(b);
        if (b != nullptr) std::abort();
    }
    for (const char* ext : {".DAT", ".IX", ".DIA"}) {
        std::error_code ec;
        const std::uintmax_t n = fs::file_size(block.string() + ext, ec);
        if (!ec && n > limit) std::abort();
    }
    isam::CheckFileBlock(block.string());
}

void Real48(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + kReal48Size <= size; i += kReal48Size) {
        bf::Real48 r{};
        std::memcpy(r.b, data + i, kReal48Size);
        const double v = bf::Real48ToDouble(r);
        if (!std::isfinite(v)) std::abort();
        if (r.b[0] == 0) {
            if (v != 0.0) std::abort();
            continue;
        }
        // Decoding is exact, so encoding the value again gives the same bytes.
        bf::Real48 back{};
        if (!bf::DoubleToReal48(v, back) || std::memcmp(back.b, r.b, kReal48Size) != 0) std::abort();
    }
    for (std::size_t i = 0; i + sizeof(double) <= size; i += sizeof(double)) {
        double v = 0;
        std::memcpy(&v, data + i, sizeof v);
        bf::Real48 r{};
        const bool fits = bf::DoubleToReal48(v, r);
        if (fits != bf::FitsReal48(v)) std::abort();
        if (!fits) continue;
        const double back = bf::Real48ToDouble(r);
        // Rounded to 39 fraction bits; values below the smallest exponent become 0.
        if (back != 0.0 && std::fabs(back - v) > std::fabs(v) * kReal48Fraction) std::abort();
        if (back == 0.0 && std::fabs(v) >= 0x1p-127) std::abort();
    }
}

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets{
        {"plan_import", &PlanImport},   {"voucher_template", &VoucherTemplate}, {"config_file", &ConfigFile},
        {"file_block", &FileBlock},     {"real48", &Real48},
    };
    return targets;
}

}  // namespace fuzz
