// Shared pieces of the base-operation tests: a fixture with a base file
// in a temporary data directory on which bases, accounts and vouchers are
// made through the bookkeeping's own operations.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bftestsupport.h"
#include "bookkeeping/baseops.h"
#include "bookkeeping/bfdata.h"
#include "bookkeeping/voucherentry.h"
#include "platform/services.h"
#include "progress/counters.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace bftest {

using testfakes::ReadBytes;

inline std::set<std::string> FileNamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// A base file in a temporary data directory, with the answering presenter.
class BasesFixture : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        MakeBaseFile();
    }
    void TearDown() override {
        settings::ResetCounters();
        StoreFixture::TearDown();
    }

    // A new base through the "ny" operation, which closes the open base
    // (writing its information back) before it clears the buffer.
    int AddBase(const std::string& name) {
        bf::BaseInfoInput input;
        input.name = name;
        EXPECT_TRUE(bf::NewBase(input)) << text::LastMessage();
        return bf::CurrentBase();
    }

    // Adds bases named names[0], names[1], ... (numbers 1, 2, ...); the last
    // stays open and current.
    void MakeBases(const std::vector<std::string>& names) {
        for (const std::string& n : names) AddBase(n);
    }

    // Posts one voucher through the voucher entry; rows are (account, side, amount).
    struct Row {
        std::string account;
        char side;
        std::string amount;
    };
    bool Post(const std::string& text, const std::vector<Row>& rows) {
        bf::VoucherEntry entry;
        entry.setVoucherText(text);
        for (const Row& r : rows) {
            entry.setAccount(r.account);
            entry.setSide(std::string(1, r.side));
            if (r.side != '=') entry.setAmount(r.amount);
            if (!entry.acceptRow()) return false;
        }
        return entry.ok();
    }

    double Balance(const std::string& bet) {
        EXPECT_TRUE(FindAccount(bet)) << bet;
        return bf::Amount(bf::Konto.utSaldo);
    }

    std::filesystem::path DataPath(const std::string& name) const { return std::filesystem::path(dir.str()) / name; }

    // Answers every question Yes unless a test says otherwise.
    testfakes::RecordingPresenter presenter{platform::BoxYes};
    platform::ScopedService<platform::MessagePresenter> presenterGuard{platform::services().presenter, &presenter};
};

}  // namespace bftest
