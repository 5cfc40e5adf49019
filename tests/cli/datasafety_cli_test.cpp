// Data safety through the command line: a refused voucher changes no byte of
// any file, negative and the largest amounts survive export and import, a
// partial plan import says what it left out and fails, a bookkeeping held by
// another program is reported as such before anything is asked, and the base
// checker finds each kind of damage (and nothing in a sound base) without
// changing a byte.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "bkclitest.h"

namespace {

using namespace bkclitest;

using Files = std::map<std::string, std::string>;

// Tests run the tool through BookkeepingCli's helpers on the folder data and compare its files
// before and after each command.
class DataSafetyCli : public BookkeepingCli {
protected:
    // Every file of a folder with its bytes.
    static Files Snapshot(const fs::path& dir) {
        // Only regular files directly in the folder are taken, keyed by file name; subfolders are
        // skipped.
        Files files;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadText(entry.path());
        return files;
    }

    // A year with a few vouchers; the month record of today exists afterwards.
    void StartWithVouchers() {
        HandBook book;
        StartYear(book);
        Ok({"--base", "1", "voucher", "post", "--text", "Ver 1", "1910:+:123.45", "3010:-:123.45"});
        // Ver 2 includes two 1910 rows of 0.10 that cancel each other.
        Ok({"--base", "1", "voucher", "post", "--text", "Ver 2", "5010:+:6000.00", "1930:=", "1910:+:0.10",
            "1910:-:0.10"});
        Ok({"--base", "1", "voucher", "post", "--text", "Ver 3", "4010:+:19160.82", "2440:=:"});
    }

    // Where a text (Windows-1252) begins in a file; fails the test when absent.
    static std::size_t Find(const std::string& bytes, const std::string& what) {
        // On a miss the failed expectation marks the test and 0 is returned.
        const std::size_t at = bytes.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return at == std::string::npos ? 0 : at;
    }

    void Patch(const std::string& file, std::size_t offset, const std::string& bytes) const {
        // The file is read whole, overwritten in place and written back truncated, so its size
        // never changes; the ASSERT stops a patch that would run past the end.
        std::string content = ReadText(data / file);
        ASSERT_LE(offset + bytes.size(), content.size());
        content.replace(offset, bytes.size(), bytes);
        std::ofstream(data / file, std::ios::binary | std::ios::trunc) << content;
    }

    static std::string DoubleBytes(double v) {
        // The 8 bytes of v in host byte order, for writing a double field straight into a record.
        std::string s(sizeof v, '\0');
        std::memcpy(s.data(), &v, sizeof v);
        return s;
    }
};

TEST_F(DataSafetyCli, ARefusedVoucherChangesNoByteOfAnyFile) {
    // Vouchers exist before the refusals, so the compared files already hold data.
    StartWithVouchers();
    // The unknown account 9999 is on the last row, so the refusal must come after earlier rows
    // were read but before anything is written.
    const fs::path later = WriteText("senare.ver", "; mall\r\nHyra\r\n5010,4500.00,+\r\n1930,100.00,-\r\n9999,4400.00,-\r\n");
    const fs::path unbalanced = WriteText("obalans.ver", "Hyra\r\n5010,4500.00,+\r\n1930,4499.99,-\r\n");
    // 1e28 is too large for the exports to write; reading the template must refuse it.
    const fs::path large = WriteText("stor.ver", "Hyra\r\n5010,4500.00,+\r\n1930,1e28,-\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"unknown account on the last row",
         {"voucher", "post", "--text", "Saknas", "1910:+:10.00", "1930:-:5.00", "9999:-:5.00"},
         "kontot finns inte i databasen"},
        {"unbalanced", {"voucher", "post", "--text", "Obalans", "1910:+:10.00", "1930:-:9.99"},
         "verifikationen ej balanserad"},
        {"a bad amount on the last row", {"voucher", "post", "--text", "Fel", "1910:+:10.00", "1930:-:1O.00"},
         "ange en giltig summa"},
        {"an amount the exports cannot write", {"voucher", "post", "--text", "Stor", "1910:+:10.00", "1930:-:1e28"},
         "beloppet \xC3\xA4r f\xC3\xB6r stort"},
        {"a template with an unknown account last", {"voucher", "play", later.string()}, "kontot finns inte i databasen"},
        {"an unbalanced template", {"voucher", "play", unbalanced.string()}, "verifikationen ej balanserad"},
        {"a template with a huge amount", {"voucher", "play", large.string()}, "beloppet \xC3\xA4r f\xC3\xB6r stort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The snapshot is taken right before each run, so the comparison covers that run alone.
        const Files before = Snapshot(data);
        std::vector<std::string> args{"--base", "1"};
        // Every case runs against base 1.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun r = Run(args);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        const Files after = Snapshot(data);
        ASSERT_EQ(after.size(), before.size());
        // EXPECT_TRUE on == instead of EXPECT_EQ keeps the binary contents out of the failure
        // message; only the file name is printed.
        for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
    }
    // After all refusals the base still passes the checker.
    EXPECT_EQ(Run({"--base", "1", "base", "check"}).exitCode, 0);
}

TEST_F(DataSafetyCli, NegativeAndLargestAmountsSurviveExportAndImport) {
    HandBook book;
    StartYear(book);
    // Both rows are negative, so the voucher balances with amounts below zero.
    Ok({"--base", "1", "voucher", "post", "--text", "Tillbaka", "5010:+:-250.00", "1930:-:-250.00"});
    Ok({"--base", "1", "voucher", "post", "--text", "Stort", "4010:+:9999999999990000000000000000.00", "2440:="});
    const Plan plan = Accounts(1);
    EXPECT_EQ(plan.at("5010").debet, "-250.00");
    // About the largest amount: 28 digits before the point, as stored (a Real48
    // holds some 12 significant digits).
    const std::string largest = plan.at("4010").debet;
    // 28 digits, the point and two decimals make 31 characters. Only the first 11 digits are
    // pinned, because the stored value keeps about 12 significant digits and the rest may differ
    // from the input.
    EXPECT_EQ(largest.size(), 31u) << largest;
    EXPECT_EQ(largest.substr(0, 11), "99999999999");
    // The same figure shows as credit on 2440 and as its negative closing balance.
    EXPECT_EQ(plan.at("2440").kredit, largest);
    EXPECT_EQ(plan.at("2440").utSaldo, "-" + largest);

    const fs::path planFile = root / "plan.bfr";
    const fs::path voucherFile = root / "ver.bfr";
    Ok({"--base", "1", "plan", "export", planFile.string()});
    Ok({"--base", "1", "vouchers", "export", voucherFile.string()});
    // "*" is searched for as a whole field: before a comma, or at line end before CR.
    for (const fs::path& f : {planFile, voucherFile}) {
        // An amount the number texts cannot hold would be written as "*".
        EXPECT_EQ(ReadText(f).find(",*\r"), std::string::npos);
        EXPECT_EQ(ReadText(f).find(",*,"), std::string::npos);
    }
    // The voucher number is written padded to three characters.
    EXPECT_NE(ReadText(voucherFile).find("*nr,  1,5010,+,-250.00"), std::string::npos);
    EXPECT_NE(ReadText(voucherFile).find("*nr,  2,2440,-," + largest), std::string::npos);
    // The plan line ends with the closing balance, here the negative largest amount.
    EXPECT_NE(ReadText(planFile).find("2440,Levskuld,-,,0.00,0.00,-" + largest), std::string::npos);

    // The closing balances become the opening balances of a new base unchanged.
    Ok({"base", "new", "--name", "N\xC3\xA4sta \xC3\xA5r", "--from", "2025-01-01", "--to", "2025-12-31"});
    // Base 2 has no vouchers, so after the import its opening and closing balances must both equal
    // base 1's closing balances, for every account.
    Ok({"--base", "2", "plan", "import", planFile.string(), "--ubalans"});
    const Plan next = Accounts(2);
    for (const auto& [bet, figures] : plan) {
        SCOPED_TRACE(bet);
        EXPECT_EQ(next.at(bet).inSaldo, figures.utSaldo);
        EXPECT_EQ(next.at(bet).utSaldo, figures.utSaldo);
    }
    // And the same file read back into its own base changes no opening balance.
    Ok({"--base", "1", "plan", "import", planFile.string(), "--ibalans"});
    EXPECT_EQ(Accounts(1), plan);
}

TEST_F(DataSafetyCli, APartialPlanImportNamesWhatItLeftOutAndFails) {
    HandBook book;
    StartYear(book);  // 7 accounts
    std::string many = "; fler konton\r\n";
    // 244 accounts numbered 6000..6243 bring the base to 7 + 244 = 251.
    for (int i = 0; i < 244; ++i) many += std::to_string(6000 + i) + ",Konto,+,,0.00,0.00,0.00\r\n";
    Ok({"--base", "1", "plan", "import", WriteText("many.bfr", many).string(), "--ibalans"});
    ASSERT_EQ(Accounts(1).size(), 251u);

    // Seven lines: two comment lines and five accounts. Where the account limit falls among the
    // five is not fixed here, so the test counts the missing ones instead of expecting a number.
    const fs::path five = WriteText("fem.bfr", "; fem nya konton\r\n; andra raden\r\n"
                                               "7001,Ny,+,,1.00,0.00,1.00\r\n7002,Ny,+,,1.00,0.00,1.00\r\n"
                                               "7003,Ny,+,,1.00,0.00,1.00\r\n7004,Ny,+,,1.00,0.00,1.00\r\n"
                                               "7005,Ny,+,,1.00,0.00,1.00\r\n");
    const ToolRun r = Run({"--base", "1", "plan", "import", five.string(), "--ibalans"});
    EXPECT_EQ(r.exitCode, 1);
    // The comment lines are echoed to standard output with LF line ends.
    EXPECT_NE(r.out.find("; fem nya konton\n; andra raden\n"), std::string::npos) << r.out;
    const Plan after = Accounts(1);
    int left = 0;
    for (const char* bet : {"7001", "7002", "7003", "7004", "7005"}) {
        // Accounts that got in are skipped; each missing one must have its own error line.
        if (after.count(bet)) continue;
        ++left;
        EXPECT_NE(r.err.find(std::string("Konto ") + bet + " ej importerat: Max antal konton uppn\xC3\xA5tt"),
                  std::string::npos) << r.err;
    }
    EXPECT_GT(left, 0);
    // Imported and left out must add up to the five in the file.
    EXPECT_EQ(after.size(), 251u + 5u - static_cast<std::size_t>(left));
    // The line count is right-aligned, and the noun is singular only when exactly one account was
    // left out.
    EXPECT_NE(r.err.find("Import klar!! Antal rader:     7, " + std::to_string(left) +
                         (left == 1 ? " konto" : " konton") + " ej importerade"),
              std::string::npos) << r.err;
}

TEST_F(DataSafetyCli, ABookkeepingHeldByAnotherProgramIsRefusedBeforeAnyQuestion) {
    HandBook book;
    StartYear(book);
    const Files before = Snapshot(data);
    // O_CLOEXEC keeps the descriptor out of any program started later, so only this test process
    // holds the lock.
    const int fd = ::open((data / "BfTulo.DAT").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes this call fail at once instead of waiting if the file is already locked.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const std::string inUse = "Bokf\xC3\xB6ringen anv\xC3\xA4nds av ett annat program";
    // The message must name this test's process as the holder.
    const std::string holder = "process " + std::to_string(::getpid());
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"init", "--yes"}, {"base", "list"}, {"--base", "1", "account", "list"},
             {"--base", "1", "voucher", "post", "--text", "x", "1910:+:1.00", "1930:-:1.00"}}) {
        // Every case has at least two arguments, so args[1] exists.
        SCOPED_TRACE(args.front() + " " + args[1]);
        const ToolRun r = Run(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(inUse), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(holder), std::string::npos) << r.err;
        // The refusal must come before any complaint about something missing, and nothing may
        // reach standard output.
        EXPECT_EQ(r.err.find("saknas"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    ::close(fd);
    // Once the lock is released, no file in the folder may have changed.
    EXPECT_EQ(Snapshot(data), before);
}

TEST_F(DataSafetyCli, TheBaseCheckerFindsEachDamageAndChangesNothing) {
    StartWithVouchers();
    // A sound base passes with exit 0 and a single line for base 01.
    const ToolRun sound = Run({"--base", "1", "base", "check"});
    EXPECT_EQ(sound.exitCode, 0) << sound.out << sound.err;
    EXPECT_EQ(sound.out, "Bokf\xC3\xB6ring 01 \xC3\x85rets bok: i ordning\n");
    const fs::path pristine = root / "pristine";
    // The undamaged folder is copied aside, so every case starts from the same bytes.
    fs::copy(data, pristine);

    const std::string verRec = ReadText(data / "Bf01.DAT");
    const std::string kontoRec = ReadText(data / "Konto01.DAT");
    const std::string infoRec = ReadText(data / "BfTulo.DAT");
    // Records are found by their stored text (a length byte and the characters), and the text's
    // offset inside the record is subtracted to get the record's start.
    const std::size_t voucher1 = Find(verRec, std::string("\x05Ver 1", 6)) - 6;     // text at offset 6
    const std::size_t kassa = Find(kontoRec, std::string("\x05Kassa", 6)) - 9;       // name at offset 9
    const std::size_t base1 = Find(infoRec, "\x09\xC5rets bok") - 7;                  // name at offset 7
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::vector<std::string> expected;  // parts of the report (UTF-8)
        bool rebuildMendsAll;
    };
    const Case cases[] = {
        {"an unbalanced voucher",
         [&] { Patch("Bf01.DAT", voucher1 + 245 + 6 + 5, "\x3F"); },  // row 1's amount: 95.70
         {"verifikation 1 (post 1): balanserar inte: debet ", "konto 1910 (post "}, false},
        {"a wrong closing balance",
         [&] { Patch("Konto01.DAT", kassa + 55 + 5, "\x10"); },
         {"konto 1910 (post ", "utg\xC3\xA5\x65nde saldo ", "(base rebuild r\xC3\xA4ttar detta)"}, true},
        {"an account renumbered in its record but not in its key",
         [&] { Patch("Konto01.DAT", kassa + 5, "1911"); },
         {"konto 1911 (post ", "\"1910\""}, false},
        {"a wrong base total",
         [&] { Patch("BfTulo.DAT", base1 + 56, DoubleBytes(4711.0)); },
         {"bokf\xC3\xB6ring 01: summa 1020 4711.00, ber\xC3\xA4knat ", "(base rebuild r\xC3\xA4ttar detta)"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restores the pristine folder before applying its single damage.
        fs::remove_all(data);
        fs::copy(pristine, data);
        c.damage();
        const Files damaged = Snapshot(data);
        const ToolRun r = Run({"--base", "1", "base", "check"});
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        for (const std::string& part : c.expected) EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
        // Whether the report says a rebuild mends every error must match rebuildMendsAll, which is
        // true only for the damages marked as mended by base rebuild.
        EXPECT_EQ(r.out.find("r\xC3\xA4ttar alla dessa fel") != std::string::npos, c.rebuildMendsAll) << r.out;
        // The check only reads; the damaged bytes must stay as they were.
        EXPECT_TRUE(Snapshot(data) == damaged) << "the check changed a file";
        // The JSON form over all bases must report the damage too.
        const ToolRun json = Run({"--json", "base", "check", "--all"});
        EXPECT_EQ(json.exitCode, 1);
        EXPECT_NE(json.out.find("\"sound\":false"), std::string::npos) << json.out;
    }
    // A rebuild mends what it can; the totals are then sound again.
    fs::remove_all(data);
    fs::copy(pristine, data);
    // A wrong base total is mended by rebuild, so the check passes again afterwards.
    Patch("BfTulo.DAT", base1 + 56, DoubleBytes(4711.0));
    Ok({"--base", "1", "base", "rebuild"});
    EXPECT_EQ(Run({"--base", "1", "base", "check"}).exitCode, 0);
}

}  // namespace
