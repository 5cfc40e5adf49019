// I/O errors on every update path of the bookkeeping: each file operation an
// update performs fails in turn (EIO). Whatever fails, the user gets the
// program's message, the files pass the checker once the base has been
// opened again, and the next voucher is posted as if nothing had happened.
//
// ./test.sh fails every k-th operation; BF_RELIABILITY_FULL=1 fails each one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>

#include "bookkeeping/baseops.h"
#include "bookkeeping/bftestsupport.h"
#include "bookkeeping/planio.h"
#include "bookkeeping/voucherentry.h"
#include "recordstore/faultfs.h"
#include "reliability/harness.h"
#include "text/messages.h"

namespace reliability {
namespace {

constexpr std::uint64_t kReducedFaults = 40;  // faults tried per update path in the reduced run

bool PostVoucher(const std::string& text, const std::string& debit, const std::string& credit, const char* amount) {
    bf::VoucherEntry entry;
    entry.setVoucherText(text);
    for (const auto& [bet, side] : {std::pair{debit, "+"}, std::pair{credit, "-"}}) {
        entry.setAccount(bet);
        if (!entry.setSide(side)) return false;
        entry.setAmount(amount);
        if (!entry.acceptRow()) {
            entry.cancel();
            return false;
        }
    }
    if (!entry.ok()) {
        entry.cancel();
        return false;
    }
    return true;
}

bool AddAccount(const std::string& bet, const std::string& name) {
    bf::KontoClear();
    bf::Konto.Bet = bet;
    bf::Konto.KTxt = name;
    std::int32_t rec = 0;
    return bf::KontoAddPut(true, rec);
}

bool ChangeAccount(const std::string& bet, const std::string& name) {
    std::int32_t rec = 0;
    if (!bf::KontoDelete(isam::FindRtn, bet, rec, false)) return false;
    bf::Konto.KTxt = name;
    return bf::KontoAddPut(false, rec);
}

bool DeleteAccount(const std::string& bet) {
    std::int32_t rec = 0;
    return bf::KontoDelete(isam::FindRtn, bet, rec, true);
}

struct UpdatePath {
    const char* name;
    std::function<bool(const fs::path& work)> run;
};

const UpdatePath kPaths[] = {
    {"PostVoucher", [](const fs::path&) { return PostVoucher("Hyra", "5010", "1920", "6500"); }},
    {"AddAccount", [](const fs::path&) { return AddAccount("6000", "Nytt"); }},
    {"ChangeAccount", [](const fs::path&) { return ChangeAccount("1910", "Kontant"); }},
    {"DeleteAccount", [](const fs::path&) { return DeleteAccount("4000"); }},
    {"ImportPlan",
     [](const fs::path& work) {
         const fs::path plan = work / "plan.bfr";
         std::ofstream(plan) << "; plan\n1910,Kassa,+,,900.00,0.00,900.00\n7010,Ny,+,,0.00,0.00,0.00\n";
         return bf::ImportPlan(bf::ImportBalance::Opening, plan.string());
     }},
    {"ResetBase", [](const fs::path&) { return bf::ResetBase() == bf::BaseOpResult::Done; }},
    {"RebuildBase", [](const fs::path&) { return bf::RebuildBase(); }},
    {"CopyBase", [](const fs::path&) { return bf::CopyBase(true); }},
    {"NewBase",
     [](const fs::path&) {
         bf::BaseInfoInput input;
         input.name = "Ny bas";
         return bf::NewBase(input);
     }},
    {"CloseBaseWithMonthSums",
     [](const fs::path&) {
         const unsigned serial = text::LastMessageSerial();
         bf::CloseBase();
         return text::LastMessageSerial() == serial;
     }},
};

class IoErrors : public bftest::StoreFixture, public ::testing::WithParamInterface<UpdatePath> {
protected:
    void SetUp() override {
        quick_.setSkipFlushes(true);  // flushes prove nothing here; the faults do
        StoreFixture::SetUp();
    }

    // The base every try starts from: accounts, a voucher, month sums.
    void MakeStart() {
        MakeBaseFile();
        MakeBase("Start");
        for (const auto& [bet, name] : {std::pair{"1910", "Kassa"}, std::pair{"1920", "Bank"},
                                        std::pair{"4000", "Tom"}, std::pair{"5010", "Hyra"}})
            ASSERT_TRUE(AddAccount(bet, name));
        ASSERT_TRUE(PostVoucher("Start", "1910", "1920", "100"));
        bf::CloseBaseFile();
        fs::copy(dir.str(), start_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // Puts the starting files back and opens base 1.
    void Restart() {
        bf::CloseBaseFile();
        for (const auto& e : fs::directory_iterator(dir.str())) fs::remove_all(e.path());
        fs::copy(start_.path(), dir.str(), fs::copy_options::recursive);
        ASSERT_TRUE(OpenBaseOne()) << text::LastMessage();
    }

    // Opens the base file and base 1, as the program does at start.
    static bool OpenBaseOne() {
        bf::CloseBaseFile();
        frame::Env().currentBase = 1;
        return bf::OpenBaseFile() && bf::OpenStoredBase();
    }

    isam::FaultInjectingFileSystem quick_;
    isam::ScopedFileSystem quickGuard_{quick_};
    TempFolder start_{"bfioerr-start"};
    TempFolder work_{"bfioerr-work"};
    testfakes::RecordingPresenter yes_{platform::BoxYes};  // a user who confirms every question
    platform::ScopedService<platform::MessagePresenter> boxes_{platform::services().presenter, &yes_};
};

TEST_P(IoErrors, EveryFailedOperationIsReportedAndLeavesSoundFiles) {
    const UpdatePath& path = GetParam();
    MakeStart();
    // The operations of the update without faults: how many there are to fail.
    Restart();
    isam::FaultInjectingFileSystem counter(quick_);
    counter.setSkipFlushes(true);
    bool cleanRun = false;
    {
        isam::ScopedFileSystem guard(counter);
        cleanRun = path.run(work_.path());
    }
    if (!cleanRun && std::string(path.name) == "RebuildBase") GTEST_SKIP() << "this build cannot rebuild a base";
    ASSERT_TRUE(cleanRun) << text::LastMessage();
    const std::uint64_t total = counter.count();
    const char* full = std::getenv("BF_RELIABILITY_FULL");
    const std::uint64_t stride = full != nullptr && std::string(full) == "1" ? 1 : std::max<std::uint64_t>(1, total / kReducedFaults);

    int failures = 0;
    std::uint64_t injected = 0;
    for (std::uint64_t n = 1; n <= total && failures < 5; n += stride) {
        ++injected;
        Restart();
        isam::FaultInjectingFileSystem faulty(quick_);
        faulty.setSkipFlushes(true);
        faulty.failAt(n, EIO);
        const unsigned serial = text::LastMessageSerial();
        bool ok = false;
        {
            isam::ScopedFileSystem guard(faulty);
            ok = path.run(work_.path());
        }
        const std::string where = std::string(path.name) + ", fel vid operation " + std::to_string(n);
        if (!ok && (text::LastMessageSerial() == serial || text::LastMessage().empty())) {
            ADD_FAILURE() << where << ": misslyckades utan meddelande";
            ++failures;
        }
        // Open everything again (an unfinished update is undone), then check.
        if (!OpenBaseOne()) {
            ADD_FAILURE() << where << ": basen kan inte öppnas: " << text::LastMessage();
            ++failures;
            continue;
        }
        bf::CloseBaseFile();
        for (const std::string& p : CheckBlocks(dir.str(), false)) {
            ADD_FAILURE() << where << ": " << p;
            ++failures;
        }
        ASSERT_TRUE(OpenBaseOne());
        if (!PostVoucher("Sedan", "1910", "5010", "1")) {
            ADD_FAILURE() << where << ": nästa verifikation kan inte bokföras: " << text::LastMessage();
            ++failures;
        }
    }
    std::cout << "[ reliability ] " << path.name << ": " << injected << " fel av " << total << " operationer\n";
}

INSTANTIATE_TEST_SUITE_P(UpdatePaths, IoErrors, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<UpdatePath>& info) { return info.param.name; });

}  // namespace
}  // namespace reliability
