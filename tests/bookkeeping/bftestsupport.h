// Shared pieces of the bookkeeping tests: the settable clock and temporary
// folder of tests/support, and a fixture that starts the record store in
// such a folder with the base file and one open base made through the
// bookkeeping's own operations.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "bookkeeping/bfdata.h"
#include "config/glodefs.h"
#include "platform/services.h"
#include "recordstore/efiler.h"
#include "support/fakeservices.h"
#include "support/tempdir.h"
#include "text/codepage.h"

namespace bftest {

using testfakes::FakeClock;
using testfakes::TempDir;

// Windows-1252 text from UTF-8 source text.
inline std::string Ansi(const char* utf8) { return text::Utf8ToAnsi(utf8); }

// Points the configuration at a temporary data directory, starts the
// bookkeeping (record store included) and installs the fake clock.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        frame::Env().dirSlots[frame::ProgramIndex] = dir.str();
        frame::Env().baseSlots[frame::ProgramIndex] = 0;
        // The bookkeeping starts the record store itself: one that an
        // earlier test of the same program left running is stopped first.
        isam::ExitIsam();
        ASSERT_TRUE(bf::BfStart());
        ASSERT_EQ(bf::DataDirectory(), dir.str());
    }
    void TearDown() override { bf::BfEnd(); }

    // Creates an empty base file and opens it.
    void MakeBaseFile() {
        isam::CreateFileBlock(bf::DataFileName(bf::BaseFileStem), bf::InfoRecLen, 0, {});
        ASSERT_TRUE(isam::IsamSucceeded);
        ASSERT_TRUE(bf::OpenBaseFile());
    }

    // Adds a base record named `name` and creates and opens its files.
    int MakeBase(const std::string& name) {
        bf::InfoClear();
        bf::BfInfo.namn = name;
        std::int32_t k = 0;
        EXPECT_TRUE(bf::InfoAddPut(true, k));
        EXPECT_TRUE(bf::CreateBaseFiles());
        EXPECT_TRUE(bf::BaseOpen);
        return k;
    }

    // Adds an account with opening balance and default side.
    std::int32_t AddAccount(const std::string& bet, const std::string& name, double inSaldo = 0.0,
                            char dkCh = ' ') {
        bf::KontoClear();
        bf::Konto.Bet = bet;
        bf::Konto.KTxt = name;
        bf::Konto.dkCh = dkCh;
        EXPECT_TRUE(bf::SetAmount(bf::Konto.inSaldo, inSaldo));
        EXPECT_TRUE(bf::SetAmount(bf::Konto.utSaldo, inSaldo));
        std::int32_t rec = 0;
        EXPECT_TRUE(bf::KontoAddPut(true, rec));
        return rec;
    }

    // Reads an account by number into the account buffer.
    bool FindAccount(const std::string& bet) {
        std::int32_t rc = 0;
        bool exst = false, fileEnd = false;
        bf::KontoSelect(isam::FindRtn, bet, rc, exst, fileEnd);
        return exst;
    }

    TempDir dir;
    FakeClock clock;
    platform::ScopedService<platform::Clock> clockGuard{platform::services().clock, &clock};
};

// A fixture with the base file and one open base "Testbas".
class BaseFixture : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        MakeBaseFile();
        base = MakeBase("Testbas");
        ASSERT_EQ(base, 1);
    }
    int base = 0;
};

}  // namespace bftest
