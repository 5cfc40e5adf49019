// The fixture of the bookkeeping command-line tests: a temporary home and
// data directory, the tool run on them, the accounts and totals read back as
// JSON, the store check of every file block, and a base with a plan of the
// year whose balances a hand calculation keeps.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "toolrun.h"

namespace bkclitest {

namespace fs = std::filesystem;

using clitest::ToolRun;

using Cents = std::int64_t;

// "1234.50" and "-12.00" from an amount in cents.
inline std::string AmountText(Cents c) {
    const Cents a = c < 0 ? -c : c;
    std::string frac = std::to_string(a % 100);
    if (frac.size() < 2) frac = "0" + frac;
    return (c < 0 ? "-" : "") + std::to_string(a / 100) + "." + frac;
}

// The figures of one account as `account list --json` gives them.
struct AccountFigures {
    std::string inSaldo, utSaldo, debet, kredit;
    bool operator==(const AccountFigures&) const = default;
};
using Plan = std::map<std::string, AccountFigures>;

inline std::ostream& operator<<(std::ostream& os, const AccountFigures& a) {
    return os << "in " << a.inSaldo << " ut " << a.utSaldo << " debet " << a.debet << " kredit " << a.kredit;
}

// Balances kept by hand, in cents.
struct HandBook {
    struct Account {
        Cents in = 0, debet = 0, kredit = 0;
    };
    std::map<std::string, Account> accounts;
    void post(const std::string& bet, char side, Cents amount) {
        (side == '+' ? accounts[bet].debet : accounts[bet].kredit) += amount;
    }
    Plan expected() const {
        Plan p;
        for (const auto& [bet, a] : accounts)
            p[bet] = {AmountText(a.in), AmountText(a.in + a.debet - a.kredit), AmountText(a.debet), AmountText(a.kredit)};
        return p;
    }
};

class BookkeepingCli : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "bkcli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        data = root / "data";
        fs::create_directories(data);
        ASSERT_NE(std::getenv("BFTULO_BIN"), nullptr);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Runs the tool on the test's data directory (unless args name another).
    ToolRun Run(std::vector<std::string> args, bool onData = true) const {
        if (onData) args.insert(args.begin(), {"--data-dir", data.string()});
        return clitest::RunTool(root, args);
    }

    // Runs a command that must succeed.
    ToolRun Ok(const std::vector<std::string>& args) const {
        const ToolRun r = Run(args);
        std::string line;
        for (const auto& a : args) line += a + " ";
        EXPECT_EQ(r.exitCode, 0) << line << "\n" << r.err;
        return r;
    }

    Plan Accounts(int base) const {
        const ToolRun r = Ok({"--base", std::to_string(base), "--json", "account", "list"});
        Plan plan;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            QJsonParseError error{};
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
            EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
            plan[o["Bet"].toString().toStdString()] = {
                o["inSaldo"].toString().toStdString(), o["utSaldo"].toString().toStdString(),
                o["debet"].toString().toStdString(), o["kredit"].toString().toStdString()};
        }
        return plan;
    }

    // The information of a base with its totals (`base show --json`).
    QJsonObject Info(int base) const {
        const ToolRun r = Ok({"--base", std::to_string(base), "--json", "base", "show"});
        return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    }

    int VoucherCount(int base) const {
        const ToolRun r = Ok({"--base", std::to_string(base), "--json", "voucher", "list"});
        int n = 0;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) n += !line.empty();
        return n;
    }

    // Every file block of the data directory passes the integrity check.
    void ExpectStoreSound() const {
        std::vector<std::string> args{"store", "check", "BfTulo"};
        for (int b = 1; b <= 8; ++b) {
            const std::string nn = (b < 10 ? "0" : "") + std::to_string(b);
            if (!fs::exists(data / ("Konto" + nn + ".DAT"))) continue;
            for (const char* stem : {"Konto", "Bf", "BfSums"}) args.push_back(stem + nn);
        }
        const ToolRun r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    }

    fs::path WriteText(const std::string& name, const std::string& bytes) const {
        const fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    static std::string ReadText(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A base file and one base with the plan of the year imported.
    void StartYear(HandBook& book) {
        Ok({"init"});
        Ok({"base", "new", "--name", "\xC3\x85rets bok", "--from", "2024-01-01", "--to", "2024-12-31"});
        const fs::path plan = WriteText("plan.bfr",
                                        "; kontoplan\r\n"
                                        "1910,Kassa,+,,5000.00,0.00,5000.00\r\n"
                                        "1930,Bank,+,5555-1234,20000.00,0.00,20000.00\r\n"
                                        "2010,Eget kap,-,,-25000.00,0.00,-25000.00\r\n"
                                        "2440,Levskuld,-,,0.00,0.00,0.00\r\n"
                                        "3010,F\xF6rs\xE4lj,-,,0.00,90000.00,0.00\r\n"
                                        "4010,Ink\xF6p,+,,0.00,0.00,0.00\r\n"
                                        "5010,Hyra,+,,0.00,6000.00,0.00\r\n");
        Ok({"--base", "1", "plan", "import", plan.string(), "--ibalans"});
        book.accounts["1910"].in = 500000;
        book.accounts["1930"].in = 2000000;
        book.accounts["2010"].in = -2500000;
        for (const char* bet : {"2440", "3010", "4010", "5010"}) book.accounts[bet].in = 0;
    }

    fs::path root;
    fs::path data;
};

}  // namespace bkclitest
