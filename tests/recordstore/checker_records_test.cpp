// The integrity checker on the records of a block: every live record has
// exactly one entry per index, and in the program's own files (told by
// record and key length) every entry carries the key its record derives;
// the header slot's unused bytes are zero; a base record holds its number.
// The blocks are written by the engine and then damaged by hand.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "recordstore/checker.h"
#include "recordstore/storetest.h"

namespace {

using storetest::PutI32At;
using storetest::ReadWholeFile;
using storetest::WriteWholeFile;

std::set<std::string> KindsOf(const isam::CheckReport& r) {
    std::set<std::string> kinds;
    for (const isam::CheckFinding& f : r.findings) kinds.insert(isam::CheckKindName(f.kind));
    return kinds;
}

// A record of `length` bytes with DataStatus 0 and length-prefixed texts
// placed at their offsets.
std::string Stored(int length, const std::vector<std::pair<std::size_t, std::string>>& texts) {
    std::string r(static_cast<std::size_t>(length), '\0');
    for (const auto& [at, text] : texts) {
        r[at] = static_cast<char>(text.size());
        r.replace(at + 1, text.size(), text);
    }
    return r;
}

std::string Account(const std::string& bet) { return Stored(73, {{4, bet}, {9, "Kassa"}}); }
std::string Month(const std::string& month) { return Stored(174, {{4, month}}); }
std::string Label(const std::string& text) { return Stored(248, {{4, text}}); }
std::string Giro(const std::string& payee, const std::string& littera) {
    return Stored(1708, {{1600, payee}, {1662, littera}});
}

// One block of a program's file type: each record with the key stored for it.
struct KeyCase {
    const char* name;
    int recordLen;
    isam::KeyInfo key;
    std::vector<std::pair<std::string, std::string>> records;  // record, stored key
    std::set<std::string> expected;
};

const KeyCase kKeyCases[] = {
    {"AccountsSound", 73, {5, 1}, {{Account("1910"), "1910"}, {Account("1920"), "1920"}}, {}},
    {"AccountRenumberedInItsRecordOnly", 73, {5, 1}, {{Account("1910"), "1910"}, {Account("1930"), "1920"}},
     {"entry-key"}},
    {"MonthSound", 174, {8, 1}, {{Month("2024-01"), "2024-01"}}, {}},
    {"MonthUnderAnotherMonth", 174, {8, 1}, {{Month("2024-02"), "2024-01"}}, {"entry-key"}},
    {"LabelByItsFirstLine", 248, {30, 1}, {{Label("Anna Andersson\r\nStorgatan 1"), "Anna Andersson"}}, {}},
    {"LabelFirstLineCutToThirty", 248, {30, 1},
     {{Label("Aktiebolaget Byggnadsfirman i Norrland\r\nBox 7"), "Aktiebolaget Byggnadsfirman i "}}, {}},
    {"LabelUnderItsWholeText", 248, {30, 1}, {{Label("Anna\r\nGatan"), "Anna\r\nGatan"}}, {"entry-key"}},
    {"GiroWithLittera", 1708, {30, 0}, {{Giro("Elbolaget", "2"), "Elbolaget_2"}}, {}},
    {"GiroWithoutLittera", 1708, {30, 0}, {{Giro("Elbolaget", ""), "Elbolaget"}}, {}},
    {"GiroLitteraLeftOut", 1708, {30, 0}, {{Giro("Elbolaget", "2"), "Elbolaget"}}, {"entry-key"}},
    // A block of another shape: the checker knows no key for it.
    {"UnknownRecordTypeKeysAreNotDerived", 40, {5, 1}, {{std::string(40, '\0'), "ABC"}}, {}},
};

class CheckerRecords : public storetest::EngineTest {
protected:
    // Writes the records and their keys (an empty key: none) and closes the block.
    void write(int recordLen, isam::KeyInfo key, const std::vector<std::pair<std::string, std::string>>& records,
               const std::string& base = "T") {
        isam::TIsamFileBlock* b = createAndOpen(base, recordLen, {key});
        for (const auto& [record, stored] : records) {
            std::int32_t r = 0;
            isam::AddRec(b, r, record.data());
            ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
            if (stored.empty()) continue;
            isam::AddKey(b, 1, r, stored);
            ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;
        }
        isam::CloseFileBlock(b);
    }
};

TEST_F(CheckerRecords, EveryEntryCarriesTheKeyItsRecordDerives) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        write(c.recordLen, c.key, c.records, c.name);
        const isam::CheckReport r = isam::CheckFileBlock(blockName(c.name));
        EXPECT_EQ(KindsOf(r), c.expected) << (r.findings.empty() ? "" : r.findings.front().what);
    }
}

TEST_F(CheckerRecords, ARecordWithoutItsEntryIsReportedWithTheAdviceToRebuild) {
    write(73, {5, 1}, {{Account("1910"), "1910"}, {Account("1920"), ""}, {Account("1930"), "1930"}});
    const isam::CheckReport r = isam::CheckFileBlock(blockName());
    EXPECT_EQ(KindsOf(r), std::set<std::string>{"record-without-entry"});
    EXPECT_EQ(r.recordsWithoutEntry, 1);
    ASSERT_FALSE(r.findings.empty());
    EXPECT_NE(r.findings.front().what.find(": 2;"), std::string::npos) << r.findings.front().what;
    EXPECT_NE(r.findings.front().what.find("base rebuild"), std::string::npos);
}

TEST_F(CheckerRecords, AnEntryToAFreedRecordIsReported) {
    write(73, {5, 1}, {{Account("1910"), "1910"}, {Account("1920"), "1920"}});
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, blockName());
    isam::DeleteRec(b, 2);  // without DeleteKey
    isam::CloseFileBlock(b);
    EXPECT_EQ(KindsOf(isam::CheckFileBlock(blockName())), std::set<std::string>{"entry-target"});
}

TEST_F(CheckerRecords, ARecordEnteredTwiceIsReported) {
    write(73, {5, 1}, {{Account("1910"), "1910"}});
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, blockName());
    isam::AddKey(b, 1, 1, "1920");
    isam::CloseFileBlock(b);
    EXPECT_EQ(KindsOf(isam::CheckFileBlock(blockName())), (std::set<std::string>{"entry-key", "record-entries"}));
}

TEST_F(CheckerRecords, TheHeaderSlotAfterTheHeaderMustBeZero) {
    write(73, {5, 1}, {{Account("1910"), "1910"}});
    const std::string path = dataFile();
    const std::string sound = ReadWholeFile(path);
    for (const std::size_t at : {std::size_t{21}, std::size_t{40}, std::size_t{72}}) {
        SCOPED_TRACE(at);
        std::string bytes = sound;
        bytes[at] = '\x01';
        WriteWholeFile(path, bytes);
        const isam::CheckReport r = isam::CheckFileBlock(blockName());
        EXPECT_EQ(KindsOf(r), std::set<std::string>{"header-bytes"});
    }
    WriteWholeFile(path, sound);
    EXPECT_TRUE(isam::CheckFileBlock(blockName()).ok());
}

TEST_F(CheckerRecords, ABaseRecordHoldsItsOwnNumber) {
    isam::TIsamFileBlock* b = createAndOpen("BfTulo", 3552, {});
    for (const char* number : {"01", "01", "03"}) {  // the second should say "02"
        const std::string rec = Stored(3552, {{4, number}, {7, "Hushåll"}});
        std::int32_t r = 0;
        isam::AddRec(b, r, rec.data());
    }
    isam::CloseFileBlock(b);
    const isam::CheckReport r = isam::CheckFileBlock(blockName("BfTulo"));
    EXPECT_EQ(KindsOf(r), std::set<std::string>{"record-key"});
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_NE(r.findings.front().what.find("post 2 "), std::string::npos) << r.findings.front().what;
}

}  // namespace
