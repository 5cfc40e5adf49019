// The bookkeeping commands of bftulo, run as a separate process on a
// temporary home folder and data directory: a whole year kept through the
// command line and checked against a hand calculation, and bad inputs that
// must be refused with a clear message while every file block stays sound.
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

#include "bkclitest.h"

namespace {

namespace fs = std::filesystem;

using namespace bkclitest;

// Voucher i of the year: its rows as given on the command line and as the
// hand calculation books them.
struct ScriptRow {
    std::string account;
    char side;
    Cents amount;
    bool balancing;  // written "=": the tool fills in the amount
};

// The kind of voucher follows i % 4, so the 100 vouchers of the year hold 25 of each kind, and the
// rows of each kind balance. For i = 3 the invoice books 4010 + 66.69 against 2440 - 33.33 and
// 2440 - 33.36.
std::vector<ScriptRow> VoucherOfTheYear(int i) {
    switch (i % 4) {
        case 0:  // a sale paid to the bank
            // The amount grows with i: i = 4 gives 10000 + 548 = 10548 cents, "105.48". The bank
            // row is balancing, so only the tool derives its amount, while the hand book posts
            // 105.48 for it.
            return {{"3010", '-', 10000 + i * 137, false}, {"1930", '+', 10000 + i * 137, true}};
        case 1:  // a purchase paid in cash
            // i = 1 gives 125 cents, "1.25". Neither row is balancing, so both amounts are given
            // on the command line.
            return {{"4010", '+', 125 * i, false}, {"1910", '-', 125 * i, false}};
        case 2:  // the rent
            return {{"5010", '+', 50000, false}, {"1930", '-', 50000, true}};
        default:  // an invoice split over two rows
            // Two rows go to the same account 2440, and only the last one is left for the tool to
            // fill in.
            return {{"4010", '+', 6666 + i, false}, {"2440", '-', 3333, false}, {"2440", '-', 3333 + i, true}};
    }
}

// Each row becomes "account:side:amount", or "account:=" for a balancing row. For i = 1 the
// arguments are "--base 1 voucher post --text Ver 1 4010:+:1.25 1910:-:1.25".
std::vector<std::string> PostArgs(int i) {
    std::vector<std::string> args{"--base", "1", "voucher", "post", "--text", "Ver " + std::to_string(i)};
    for (const ScriptRow& r : VoucherOfTheYear(i))
        args.push_back(r.account + ":" + (r.balancing ? std::string("=") : std::string(1, r.side) + ":" + AmountText(r.amount)));
    return args;
}

TEST_F(BookkeepingCli, AYearKeptThroughTheCommandLineGivesTheHandCalculatedBalances) {
    HandBook book;
    StartYear(book);
    // Before any voucher, the import with --ibalans must give exactly the openings that StartYear
    // wrote into the hand book.
    ASSERT_EQ(Accounts(1), book.expected());

    constexpr int VoucherCountOfTheYear = 100;
    for (int i = 1; i <= VoucherCountOfTheYear; ++i) {
        const ToolRun r = Ok(PostArgs(i));
        // Ok only records a failure, so this assert stops the year at the first refused voucher.
        ASSERT_EQ(r.exitCode, 0) << "voucher " << i;
        // Every row is booked with its scripted amount, the balancing one too, so a wrong amount
        // filled in by the tool shows up as a balance difference.
        for (const ScriptRow& row : VoucherOfTheYear(i)) book.post(row.account, row.side, row.amount);
    }
    EXPECT_EQ(VoucherCount(1), VoucherCountOfTheYear);
    EXPECT_EQ(Accounts(1), book.expected());

    // The exports of the year.
    const fs::path vouchers = root / "ver2024.bfr";
    const fs::path planOut = root / "plan2024.bfr";
    Ok({"--base", "1", "vouchers", "export", vouchers.string()});
    Ok({"--base", "1", "plan", "export", planOut.string()});
    const std::string exported = ReadText(vouchers);
    int voucherLines = 0, rowLines = 0;
    std::istringstream lines(exported);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 only matches at the start, so this counts lines that begin with
        // "*ver," and, below, "*nr,".
        voucherLines += line.rfind("*ver,", 0) == 0;
        rowLines += line.rfind("*nr,", 0) == 0;
    }
    EXPECT_EQ(voucherLines, 100);
    // Three kinds have two rows and the invoice has three, so 25 * 2 * 3 + 25 * 3 = 225 row lines.
    EXPECT_EQ(rowLines, 25 * 2 + 25 * 2 + 25 * 2 + 25 * 3);
    EXPECT_NE(exported.find("*ver,4,"), std::string::npos);
    EXPECT_NE(exported.find("*nr,  2,1930,+,"), std::string::npos);

    // A rebuild recomputes the same balances and totals from the openings
    // and the vouchers. Balanced vouchers leave the total of all postings at
    // the sum of the openings, 0 here.
    const QJsonObject kept = Info(1);
    // The openings sum to 5000.00 + 20000.00 - 25000.00 = 0, and every voucher balances.
    EXPECT_EQ(kept["sumAll"].toString().toStdString(), "0.00");
    EXPECT_EQ(kept["vouchers"].toInt(), VoucherCountOfTheYear);
    Ok({"--base", "1", "base", "rebuild"});
    EXPECT_EQ(Accounts(1), book.expected());
    // The whole information object, totals included, must come out of the rebuild unchanged.
    EXPECT_EQ(Info(1), kept);
    EXPECT_EQ(VoucherCount(1), VoucherCountOfTheYear);
    ExpectStoreSound();

    // The next year in a new base: the closing balances of the year as openings.
    const Plan closing = Accounts(1);
    Ok({"base", "new", "--name", "N\xC3\xA4sta \xC3\xA5r", "--from", "2025-01-01", "--to", "2025-12-31"});
    // With --ubalans the outgoing balances of the exported plan become the openings, which the
    // loop checks account by account.
    Ok({"--base", "2", "plan", "import", planOut.string(), "--ubalans"});
    const Plan next = Accounts(2);
    ASSERT_EQ(next.size(), closing.size());
    for (const auto& [bet, figures] : closing) {
        SCOPED_TRACE(bet);
        EXPECT_EQ(next.at(bet).inSaldo, figures.utSaldo);
        EXPECT_EQ(next.at(bet).utSaldo, figures.utSaldo);
        EXPECT_EQ(next.at(bet).debet, "0.00");
        EXPECT_EQ(next.at(bet).kredit, "0.00");
    }

    // The old base reset for a new period: result accounts start from 0.
    Ok({"--base", "1", "--yes", "base", "reset"});
    EXPECT_EQ(VoucherCount(1), 0);
    HandBook reset;
    for (const auto& [bet, a] : book.accounts)
        reset.accounts[bet].in = bet >= "29" ? 0 : a.in + a.debet - a.kredit;
    EXPECT_EQ(Accounts(1), reset.expected());

    // A voucher of the new period gets number 1; a rebuild keeps every balance.
    const ToolRun first = Ok({"--base", "1", "--json", "voucher", "post", "--text", "F\xC3\xB6rsta", "1930:-:100.00", "5010:+:100.00"});
    // Voucher numbers restart after the reset, so the JSON output of the first post must carry
    // number 1.
    EXPECT_NE(first.out.find("\"nr\":1"), std::string::npos) << first.out;
    // '-' goes to kredit and '+' to debet in HandBook::post, mirroring the two rows of the
    // voucher.
    reset.post("1930", '-', 10000);
    reset.post("5010", '+', 10000);
    Ok({"--base", "1", "base", "rebuild"});
    EXPECT_EQ(Accounts(1), reset.expected());
    ExpectStoreSound();
}

TEST_F(BookkeepingCli, BaseCommandsListCopyBackUpAndDeleteBases) {
    HandBook book;
    StartYear(book);
    Ok({"base", "new", "--name", "Andra", "--from", "2024-01-01", "--to", "2024-12-31"});
    // The copy of base 1 becomes base 3. The listing below expects it with the same caption and
    // checked, and slot 4 vacant and disabled.
    Ok({"--base", "1", "base", "copy"});

    const ToolRun list = Ok({"--json", "base", "list"});
    const std::string expectedStart = "{\"caption\":\"\xC3\x85rets bok\",\"checked\":false,\"enabled\":true,\"nr\":1}\n"
                                      "{\"caption\":\"Andra\",\"checked\":false,\"enabled\":true,\"nr\":2}\n"
                                      "{\"caption\":\"\xC3\x85rets bok\",\"checked\":true,\"enabled\":true,\"nr\":3}\n"
                                      "{\"caption\":\"vakant\",\"checked\":false,\"enabled\":false,\"nr\":4}\n";
    // Only the start of the listing is compared, so whatever slots follow slot 4 do not matter.
    EXPECT_EQ(list.out.substr(0, expectedStart.size()), expectedStart);
    // '#' is replaced by the two-digit base number, and the account and voucher files of the copy
    // must match base 1 byte for byte.
    for (const char* f : {"Konto#.DAT", "Konto#.IX", "Bf#.DAT"}) {
        std::string a = f, b = f;
        a.replace(a.find('#'), 1, "01");
        b.replace(b.find('#'), 1, "03");
        EXPECT_EQ(ReadText(data / a), ReadText(data / b)) << b;
    }
    EXPECT_EQ(Accounts(3), book.expected());

    const fs::path backup = root / "backup";
    fs::create_directories(backup);
    const ToolRun saved = Ok({"--base", "2", "base", "backup", backup.string()});
    EXPECT_NE(saved.out.find("BfDataBas nr.02 kopierad till " + backup.string()), std::string::npos) << saved.out;
    // The backup holds the base file and all files of base 2.
    for (const char* f : {"BfTulo.DAT", "Konto02.DAT", "Konto02.IX", "Bf02.DAT", "BfSums02.DAT", "BfSums02.IX"})
        EXPECT_TRUE(fs::exists(backup / f)) << f;

    // Deleting asks; without --yes nothing is deleted.
    const ToolRun asked = Run({"base", "delete", "2"});
    // An unconfirmed delete exits with 1, and the files of base 2 must still be there.
    EXPECT_EQ(asked.exitCode, 1);
    EXPECT_NE(asked.err.find("BfDataBas: Andra 2024-12-31 raderas"), std::string::npos) << asked.err;
    EXPECT_TRUE(fs::exists(data / "Konto02.DAT"));
    Ok({"--yes", "base", "delete", "2"});
    EXPECT_FALSE(fs::exists(data / "Konto02.DAT"));
    // After the delete, the plain listing shows slot 2 as deleted.
    EXPECT_NE(Ok({"base", "list"}).out.find("2 raderad\n"), std::string::npos);

    // A changed end date.
    const ToolRun changed = Ok({"--json", "base", "set", "1", "--to", "2025-06-30"});
    EXPECT_NE(changed.out.find("\"to\":\"2025-06-30\""), std::string::npos) << changed.out;
    ExpectStoreSound();
}

TEST_F(BookkeepingCli, AccountChangesKeepTheBaseTotalsAsTheRegisterDoes) {
    HandBook book;
    StartYear(book);
    // The account is added with opening 300.00, its opening is changed to 450.00, and it is then
    // moved to the designation 1940. The base totals must follow each of these steps.
    Ok({"--base", "1", "account", "add", "1020", "--name", "Bankgiro", "--opening", "300.00", "--side", "+"});
    Ok({"--base", "1", "account", "set", "1020", "--opening", "450.00", "--name", "BG"});
    Ok({"--base", "1", "account", "set", "1020", "--new-bet", "1940"});
    // A rebuild makes the totals anew from the accounts themselves: the
    // totals the commands kept must be the same.
    const QJsonObject kept = Info(1);
    // The openings of the imported plan sum to 0, so only the 450.00 of the new account remains.
    EXPECT_EQ(kept["sumAll"].toString().toStdString(), "450.00");
    EXPECT_EQ(kept["sum1020"].toString().toStdString(), "0.00");
    // 25450.00 is 5000.00 + 20000.00 + 450.00, the openings of 1910, 1930 and the moved 1940.
    EXPECT_EQ(kept["groupOpenings"].toArray()[1].toString().toStdString(), "25450.00");
    Ok({"--base", "1", "base", "rebuild"});
    EXPECT_EQ(Info(1), kept);
    const Plan plan = Accounts(1);
    EXPECT_EQ(plan.count("1020"), 0u);
    ASSERT_EQ(plan.count("1940"), 1u);
    EXPECT_EQ(plan.at("1940").inSaldo, "450.00");

    struct Refusal {
        std::vector<std::string> args;
        std::string message;  // UTF-8, part of standard error
    };
    const Refusal refusals[] = {
        {{"account", "add", "1910", "--name", "Igen"}, "Kontobeteckningen finns redan registrerad. \"1910\" M\xC3\xA5ste vara unik."},
        {{"account", "add", "0", "--name", "Noll"}, "Kontobeteckningen kan inte vara \"0000\""},
        {{"account", "add", "12A4", "--name", "Fel"}, "endast numeriskt v\xC3\xA4rde till\xC3\xA5tet mellan 0..9999!"},
        {{"account", "add", "1950", "--name", "Sida", "--side", "x"}, "endast plus (+), minus (-)"},
        {{"account", "add", "1950", "--name", "Budget", "--budget", "-1"}, "mellan 0.00..9999999.99!"},
        {{"account", "add", "1950", "--name", "Belopp", "--opening", "12x"}, "\"12x\" \xC3\xA4r inget belopp"},
        {{"account", "set", "1960", "--name", "Saknas"}, "kontot finns inte i databasen"},
        {{"account", "delete", "1910"}, "Konto \"1910\" ej nollst\xC3\xA4lld!"},
    };
    // Every refusal runs on base 1, must exit with 1 and must name its reason on standard error.
    for (const Refusal& r : refusals) {
        std::vector<std::string> args{"--base", "1"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        SCOPED_TRACE(r.message);
        const ToolRun run = Run(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
    }
    // None of the refused commands may change an account, so the plan stays as it was after the
    // rebuild.
    EXPECT_EQ(Accounts(1), plan);

    // An account without an opening or postings can be deleted, unlike 1910 above, and deleting it
    // leaves the plan as before.
    Ok({"--base", "1", "account", "add", "1950", "--name", "Tom"});
    const ToolRun deleted = Ok({"--base", "1", "account", "delete", "1950"});
    EXPECT_NE(deleted.out.find("KontoRecord \"1950\", raderad..."), std::string::npos) << deleted.out;
    EXPECT_EQ(Accounts(1), plan);
    ExpectStoreSound();
}

TEST_F(BookkeepingCli, BadInputIsRefusedWithAClearMessageAndTheFilesStaySound) {
    HandBook book;
    StartYear(book);
    // One voucher is posted so that each case below can check that the count stays at 1.
    ASSERT_EQ(Ok(PostArgs(1)).exitCode, 0);
    const Plan before = Accounts(1);
    const fs::path notADirectory = WriteText("fil.txt", "ingen katalog");

    std::string sixtyFields = "1910,Kassa,+,,1.00,0,1.00";
    // The line starts with seven fields and the loop adds 54, so it has 61, more than the 55 the
    // message names.
    for (int i = 7; i <= 60; ++i) sixtyFields += ",x";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;  // UTF-8, part of standard error
        // false leaves out the test's own --data-dir, so the case can name another directory.
        bool onData = true;
    };
    const fs::path letters = WriteText("bokstav.bfr", "1910,Kassa,+,,12AB.00,0.00,5000.00\r\n");
    const fs::path wide = WriteText("bred.bfr", sixtyFields + "\r\n");
    const fs::path empty = WriteText("tom.bfr", "");
    // The template posts to 9999, which is not in the plan.
    const fs::path unknown = WriteText("okand.ver", "; mall\r\nHyra\r\n5010,4500.00,+\r\n9999,4500.00,-\r\n");
    const Case cases[] = {
        {"letters in an amount", {"--base", "1", "plan", "import", letters.string(), "--ibalans"}, "\"12AB.00\" \xC3\xA4r inget belopp"},
        {"sixty fields", {"--base", "1", "plan", "import", wide.string(), "--ubalans"}, "har fler \xC3\xA4n 55 f\xC3\xA4lt"},
        {"empty file", {"--base", "1", "plan", "import", empty.string(), "--ibalans"}, "Importfilen \xC3\xA4r tom"},
        {"unknown account in a template", {"--base", "1", "voucher", "play", unknown.string()}, "kontot finns inte i databasen"},
        {"unbalanced voucher", {"--base", "1", "voucher", "post", "--text", "Obalans", "1910:+:10.00", "1930:-:9.99"},
         "verifikationen ej balanserad"},
        {"unknown account in a voucher", {"--base", "1", "voucher", "post", "--text", "Saknas", "1910:+:10.00", "9999:-:10.00"},
         "kontot finns inte i databasen"},
        {"a base that does not exist", {"--base", "5", "account", "list"}, "Databas ej vald/ datafiler saknas!"},
        {"a data directory that is a file", {"--data-dir", notADirectory.string(), "account", "list"},
         "Kan ej byta till biblioteket \"" + notADirectory.string() + "\" 020", false},
        {"a data directory that is missing", {"--data-dir", (root / "saknas").string(), "init"},
         "Kan ej byta till biblioteket \"" + (root / "saknas").string() + "\" 002", false},
        {"a directory without a base file", {"--data-dir", root.string(), "account", "list"},
         "Datafiler saknas/ ej i aktuellt bibliotek", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = Run(c.args, c.onData);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // After every refused case, the accounts, the voucher count and each file block must be as
        // they were before.
        EXPECT_EQ(Accounts(1), before);
        EXPECT_EQ(VoucherCount(1), 1);
        ExpectStoreSound();
    }
    // The case with the missing data directory must not create it.
    EXPECT_FALSE(fs::exists(root / "saknas"));
}

TEST_F(BookkeepingCli, UsageErrorsExitWith2AndTouchNothing) {
    HandBook book;
    StartYear(book);
    const Plan before = Accounts(1);
    // Malformed commands must exit with 2, which keeps them apart from the refusals with exit 1 in
    // the other tests.
    const std::vector<std::vector<std::string>> cases = {
        {"voucher", "post", "--text", "x", "1910:+"},
        {"voucher", "post", "--text", "x", "1910:=:5.00", "1930:-:5.00"},
        {"voucher", "post", "1910:+:5.00", "1930:-:5.00"},
        {"voucher", "post", "--text", "x"},
        {"base", "new", "--name", "x"},
        {"base", "new", "--name", "x", "--from", "2024-02-30", "--to", "2024-12-31"},
        {"base", "new", "--name", "x", "--from", "2024-01-01", "--to", "2024-12-31", "--group", "9=1000"},
        {"base", "set", "1"},
        {"base", "delete", "9"},
        {"base", "backup"},
        {"account", "add", "1950"},
        {"account", "add", "1950", "--name", "alldeles f\xC3\xB6r l\xC3\xA5ngt"},
        {"plan", "import", "fil.bfr"},
        {"plan", "import", "fil.bfr", "--ibalans", "--ubalans"},
        {"account", "list", "extra"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(Run(args).exitCode, 2);
    }
    EXPECT_EQ(Accounts(1), before);
    // StartYear posts no voucher, so 0 shows that none of these commands posted one.
    EXPECT_EQ(VoucherCount(1), 0);
}

}  // namespace
