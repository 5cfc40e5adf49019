// The base checker on bases written by the program and then damaged on the
// disk: a sound base has no finding; each damage gives its finding, naming
// the record and the stored and computed figures, and says whether a
// rebuild mends it; the check changes no byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "bftestsupport.h"
#include "bookkeeping/basecheck.h"
#include "bookkeeping/bfdata.h"
#include "bookkeeping/voucherentry.h"

namespace {

using bftest::Ansi;

// Reads the whole file in binary mode so that Check can compare every byte; a file that cannot be
// opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test starts from one base with three accounts and two posted vouchers, left closed on disk
// so that the damage writes and the checker work on the stored files alone.
class BaseCheck : public bftest::BaseFixture {
protected:
    // Closing the base and then the base file after posting puts every figure on disk before any
    // case patches it; CheckBase is then given only the base number.
    void SetUp() override {
        BaseFixture::SetUp();
        AddAccount("1910", "Kassa");
        AddAccount("3010", "Intakt");
        AddAccount("5010", "Hyra");
        // Two vouchers: 100 from 3010 to 1910, then 40,50 from 1910 to 5010, with a comma as the
        // decimal sign; they give the voucher count 2 and the computed credit 100.00 of 3010 that
        // the damage cases name.
        Post({{"1910", "+", "100"}, {"3010", "-", "100"}});
        Post({{"5010", "+", "40,50"}, {"1910", "-", "40,50"}});
        bf::CloseBase();
        bf::CloseBaseFile();
    }

    struct Row {
        const char* account;
        const char* side;
        const char* amount;
    };
    // Every row goes into one voucher entry; acceptRow must succeed for each row, and the status
    // text is shown if it does not. ok() must succeed to finish the voucher, and a failed ASSERT
    // returns only from this helper.
    void Post(const std::vector<Row>& rows) {
        bf::VoucherEntry e;
        for (const Row& r : rows) {
            e.setAccount(r.account);
            e.setSide(r.side);
            e.setAmount(r.amount);
            ASSERT_TRUE(e.acceptRow()) << e.statusText();
        }
        ASSERT_TRUE(e.ok());
    }

    // Adds ".DAT" to the file name of base 1 for the given stem.
    std::string File(const char* stem) const { return bf::BaseFileName(stem, 1) + ".DAT"; }

    // Writes bytes at a record's offset in a data file.
    void Patch(const char* stem, std::int32_t recordLen, std::int32_t rec, std::size_t offset, const std::string& bytes) {
        std::fstream f(File(stem), std::ios::in | std::ios::out | std::ios::binary);
        // The position is recordLen * rec + offset, so record 0 starts the file; for example,
        // record 2 at offset 43 is written from 2 * recordLen + 43. Opening with in|out keeps the
        // rest of the file instead of truncating it.
        f.seekp(static_cast<std::streamoff>(recordLen) * rec + static_cast<std::streamoff>(offset));
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Takes a byte snapshot of the three data files of base 1, runs the checker, and expects each
    // file unchanged; the shared base file is not part of this snapshot.
    bf::BaseCheckReport Check() {
        std::map<std::string, std::string> before;
        for (const char* stem : {bf::KontoFileStem, bf::VerFileStem, bf::SumsFileStem}) before[stem] = ReadAll(File(stem));
        bf::BaseCheckReport report = bf::CheckBase(1);
        for (const auto& [stem, bytes] : before) EXPECT_TRUE(ReadAll(File(stem.c_str())) == bytes) << stem;
        return report;
    }
};

// A sound base must give no finding; any finding present is reported as a failure with its record,
// so the cause shows.
TEST_F(BaseCheck, ABaseTheProgramWroteIsSound) {
    const bf::BaseCheckReport report = Check();
    for (const bf::BaseFinding& f : report.findings) ADD_FAILURE() << f.record << ": " << f.text;
    EXPECT_TRUE(report.sound());
    EXPECT_EQ(report.name, "Testbas");
    std::vector<int> bases;
    std::string why;
    // BasesInUse fills the list of used base numbers and gives a reason when it fails; only base 1
    // exists here.
    ASSERT_TRUE(bf::BasesInUse(bases, why));
    EXPECT_EQ(bases, std::vector<int>{1});
}

// Each case starts again from the undamaged folder, applies one damage and looks for a finding
// whose record matches exactly and whose text contains the expected part. The text may go on past
// that part, as the month case stops at "debet ".
TEST_F(BaseCheck, EachDamageIsFoundWithItsFigures) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::string record;
        std::string text;
        bool rebuildMends;
    };
    const Case cases[] = {
        {"a voucher without rows", [&] { Patch(bf::VerFileStem, bf::VerRecLen, 1, 43, std::string(2, '\0')); },
         "verifikation 1 (post 1)", "har 0 rader (1..100 till\xE5tna)", false},
        {"a row on an account that does not exist",
         [&] { Patch(bf::VerFileStem, bf::VerRecLen, 2, 43 + 2 * 2, std::string("\x0F\x27", 2)); },  // 9999
         "verifikation 2 (post 2)", "rad 2: kontot 9999 finns inte", false},
        {"a month record that does not add up",
         [&] { Patch(bf::SumsFileStem, bf::GruppRecLen, 1, 12 + 6 * 1 + 5, "\x50"); },  // group 1 debit
         "m\xE5nad 2024-03 (post 1)", "grupp 1: debet ", false},
        {"an account's credit",
         [&] { Patch(bf::KontoFileStem, bf::KontoRecLen, 2, 67, std::string("\x88\0\0\0\0\x48", 6)); },  // 200.00
         "konto 3010 (post 2)", "kredit 200.00, ber\xE4knat 100.00 ur verifikationerna", true},
        {"the voucher count",
         [&] {
             // The voucher count is stored in the shared base file, not in a data file of base 1,
             // so this case opens that file directly and writes at an offset beyond the first
             // InfoRecLen bytes.
             std::fstream f(bf::DataFileName(bf::BaseFileStem) + ".DAT", std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(bf::InfoRecLen + 216);
             f.write("\x07\0\0\0", 4);
         },
         "bokf\xF6ring 01", "antal verifikationer 7, ber\xE4knat 2", true},
    };
    // Saved copy of the data folder, so that every case is damaged from the same starting bytes;
    // it is removed at the end.
    const std::string saved = dir.str() + "-saved";
    std::filesystem::copy(dir.str(), saved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The damaged folder is removed first so that the copy recreates it from the saved files.
        std::filesystem::remove_all(dir.str());
        std::filesystem::copy(saved, dir.str());
        c.damage();
        const bf::BaseCheckReport report = Check();
        bool found = false;
        for (const bf::BaseFinding& f : report.findings) {
            // Findings for another record or text are skipped; a case passes when at least one
            // finding matches, and every match must agree on whether a rebuild mends it.
            if (f.record != c.record || f.text.find(c.text) == std::string::npos) continue;
            found = true;
            EXPECT_EQ(f.rebuildMends, c.rebuildMends);
        }
        EXPECT_TRUE(found);
        // When nothing matched, every finding is listed to show what the checker did report.
        if (!found)
            for (const bf::BaseFinding& f : report.findings) ADD_FAILURE() << f.record << ": " << f.text;
    }
    std::filesystem::remove_all(saved);
}

}  // namespace
