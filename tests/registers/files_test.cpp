// The label and giro files: creation in the data directory, keys, the
// empty text and payee, duplicates, deletion notices and the limits of the
// registers.
#include <gtest/gtest.h>

#include <filesystem>

#include "registers/giro.h"
#include "registers/labels.h"
#include "registers_support.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace {

using namespace registers;

// Each test starts with the label file open, made if missing, and closes it afterwards; add and
// listed work through the store as the program does.
class LabelFile : public regtest::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        ASSERT_TRUE(store.OpenLabelFile());
    }
    void TearDown() override {
        store.CloseLabelFile();
        StoreFixture::TearDown();
    }
    // Clears the buffer first, so nothing of the previous label is stored with this one; returns
    // the record number LabelAddRec gives the new label.
    std::int32_t add(const std::string& text) {
        store.ClearLabelBuffer();
        store.setText(text);
        std::int32_t rec = 0;
        EXPECT_TRUE(store.LabelAddRec(true, rec));
        return rec;
    }
    // The labels in key order.
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        std::int32_t rc = 0;
        bool exst = false;
        bool end = false;
        // ClearRtn puts the position before the first key, so the first NextRtn reads the first
        // label; end stops the walk and exst tells whether a record was read.
        store.LabelFixtSelect(isam::ClearRtn, "", rc, exst, end);
        store.LabelFixtSelect(isam::NextRtn, "", rc, exst, end);
        while (!end) {
            if (exst) out.push_back(store.text());
            store.LabelFixtSelect(isam::NextRtn, "", rc, exst, end);
        }
        return out;
    }
    LabelStore store;
};

TEST_F(LabelFile, IsMadeInTheDataDirectoryWhenMissing) {
    EXPECT_TRUE(std::filesystem::exists(dir.str() + "/Etikett.DAT"));
    EXPECT_TRUE(std::filesystem::exists(dir.str() + "/Etikett.IX"));
    // Closing and reopening shows that the label was written to the file with its CR LF intact.
    add("Anna\r\nGatan 1");
    store.CloseLabelFile();
    ASSERT_TRUE(store.OpenLabelFile());
    EXPECT_EQ(listed(), (std::vector<std::string>{"Anna\r\nGatan 1"}));
}

TEST_F(LabelFile, LabelsWithTheSameFirstLineAreBothKept) {
    add("Anna\r\nGatan 1");
    add("Anna\r\nVägen 2");
    add("Bertil");
    EXPECT_EQ(listed().size(), 3u);
    std::int32_t rc = 0;
    bool exst = false;
    bool end = false;
    // Both "Anna" labels have the key "Anna", their first line, and FindRtn lands on one of them.
    store.LabelFixtSelect(isam::FindRtn, "Anna", rc, exst, end);
    EXPECT_TRUE(exst);
    EXPECT_EQ(LabelFirstLine(store.text()), "Anna");
}

TEST_F(LabelFile, KeysAreTheFirstLineCutToThirty) {
    EXPECT_EQ(LabelKey("Anna\r\nGatan"), "Anna");
    EXPECT_EQ(LabelKey(std::string(40, 'a')), std::string(30, 'a'));
    EXPECT_EQ(LabelKey(""), "");
    // Thirty-five K's give a key of thirty K's, so a search for thirty finds the new record.
    const std::int32_t rec = add(std::string(35, 'K') + "\r\nrad 2");
    std::int32_t rc = 0;
    bool exst = false;
    bool end = false;
    store.LabelFixtSelect(isam::FindRtn, std::string(30, 'K'), rc, exst, end);
    EXPECT_TRUE(exst);
    EXPECT_EQ(rc, rec);
}

TEST_F(LabelFile, AnEmptyLabelIsStoredAsXXX) {
    add("");
    EXPECT_EQ(listed(), (std::vector<std::string>{"XXX"}));
}

TEST_F(LabelFile, DeletingGivesTheNoticeWithTheFirstThirtyCharacters) {
    const std::string text = "Anna Andersson med ett mycket langt namn\r\nGatan 1";
    const std::int32_t rec = add(text);
    ASSERT_TRUE(store.LabelDelRec(isam::RcRtn, "", rec, true));
    // The notice quotes the first 30 characters of the whole text. A second delete by key then
    // finds nothing and returns false.
    EXPECT_EQ(text::LastMessage(), "Etikett \"" + text.substr(0, 30) + "\", raderad...");
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(store.LabelDelRec(isam::FindRtn, "Anna", 0, true));
}

TEST_F(LabelFile, HoldsAtMost299Labels) {
    // 298 labels leave room; the 299th fills the register.
    for (int i = 0; i < 298; ++i) add("etikett " + std::to_string(i));
    EXPECT_FALSE(store.full());
    add("nummer 299");
    EXPECT_TRUE(store.full());
}

TEST(LabelText, EditLineBreaksBecomeCrLf) {
    // A lone \n or \r becomes \r\n, and an existing \r\n stays one break. PictureLabelText puts
    // BITMAP before the path and cuts the result to 240 characters.
    EXPECT_EQ(WithCrLf("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(PictureLabelText("/tmp/x.png"), "BITMAP/tmp/x.png");
    EXPECT_EQ(PictureLabelText(std::string(300, 'x')).size(), 240u);
}

// ---- giro ------------------------------------------------------------------------

TEST(CheckDigit, ModulusTenOverTheDigits) {
    // Modulus 10 over the digits alone: other characters are skipped, so "5050 1055" checks like
    // "50501055", and a string with no digits sums to 0 and passes. Example: for "18", 8 plus 1
    // doubled gives 10, so it passes; for "4-1", 1 plus 4 doubled gives 9, so it fails.
    const struct { const char* number; bool valid; } cases[] = {
        {"5050-1055", true},  {"5050-1056", false}, {"", true},          {"---", true},
        {"50501055", true},   {"5050 1055", true},  {"4-1", false},      {"18", true},
        {"79927398713", true}, {"79927398710", false}, {"1234566", true}, {" 12 345 66 ", true},
        {"0", true},          {"1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckDigitValid(c.number), c.valid) << c.number;
}

// The littera follows the payee after "_" and the key is cut to 30. Twenty-nine N's plus "_23" is
// 32 characters and keeps only the "_"; thirty N's leave no room, so the littera vanishes.
TEST(GiroKeys, PayeeAndLitteraCutToThirty) {
    EXPECT_EQ(GiroKey("Elbolaget", ""), "Elbolaget");
    EXPECT_EQ(GiroKey("Elbolaget", "1"), "Elbolaget_1");
    const std::string thirty(30, 'N');
    EXPECT_EQ(GiroKey(thirty, "2"), thirty);
    EXPECT_EQ(GiroKey(std::string(29, 'N'), "23"), std::string(29, 'N') + "_");
}

TEST(GiroLines, NumberPaddedWithStopsThenPayeeAndLittera) {
    TGiroRec r{};
    r.TillG.set("5050-1055");
    r.Mottagare.set("Elbolaget");
    // The number is padded with stops to 16 characters ("5050-1055" has 9, plus 7 stops), then
    // comes a space and the key. A 20-character number is neither padded nor cut.
    EXPECT_EQ(GiroRegLine(r), "5050-1055....... Elbolaget");
    r.Lnr.set("2");
    EXPECT_EQ(GiroRegLine(r), "5050-1055....... Elbolaget_2");
    r.TillG.set("12345678901234567890");
    EXPECT_EQ(GiroRegLine(r), "12345678901234567890 Elbolaget_2");
}

TEST(GiroForms, ControlsGoIntoTheRecordAsTheDialogCopiesThem) {
    GiroFormInput in;
    in.referens = "99";
    in.tillG = "5050-1055";
    in.mottagare = std::string(40, 'M');
    in.lnr = "123";
    in.gtxt = std::string(1300, 'g');
    in.gadrtxt = std::string(400, 'a');
    in.amount = 1234;
    TGiroRec r{};
    // Under plusgiro the reference is left empty, while postgiro copies it. Texts are cut to the
    // record's widths: payee 30, littera 2, the two texts 1185 and 316. An amount of 0 gives an
    // empty field, and GiroAmount reads an empty or non-numeric field as 0.
    GiroFormToRecord(in, plusgiro, r);
    EXPECT_EQ(r.Referens.str(), "");
    EXPECT_EQ(r.Mottagare.str(), std::string(30, 'M'));
    EXPECT_EQ(r.Lnr.str(), "12");
    EXPECT_EQ(r.gtxt.str().size(), 1185u);
    EXPECT_EQ(r.gadrtxt.str().size(), 316u);
    EXPECT_EQ(r.AttBetala.str(), "1234");
    in.amount = 0;
    GiroFormToRecord(in, postgiro, r);
    EXPECT_EQ(r.Referens.str(), "99");
    EXPECT_EQ(r.AttBetala.str(), "");
    EXPECT_EQ(GiroAmount(r), 0);
    r.AttBetala.set("12a");
    EXPECT_EQ(GiroAmount(r), 0);
}

// No file is opened in SetUp; each test opens the kind it needs, and TearDown closes whatever is
// open.
class GiroFile : public regtest::StoreFixture {
protected:
    void TearDown() override {
        store.CloseGiroFile();
        StoreFixture::TearDown();
    }
    // Checks and stores a form as the dialog's OK does; false when refused.
    bool save(const GiroFormInput& in, std::string* message = nullptr) {
        std::string m;
        GiroField field = GiroField::None;
        // A refused form returns before AddRec, so nothing is written and the message is handed
        // back.
        if (!ValidateGiroForm(store, in, m, field)) {
            if (message != nullptr) *message = m;
            return false;
        }
        store.ClearGiroBuffer();
        // The record is filled for the kind of the open file, which decides whether the reference
        // is kept.
        GiroFormToRecord(in, store.kind(), store.Giro);
        std::int32_t rec = 0;
        return store.GiroAddRec(true, rec);
    }
    static GiroFormInput form(const std::string& payee, const std::string& littera = "",
                              const std::string& number = "5050-1055") {
        GiroFormInput in;
        in.mottagare = payee;
        in.lnr = littera;
        in.tillG = number;
        return in;
    }
    GiroStore store;
};

TEST_F(GiroFile, PlusgiroAndPostgiroShareTheFileBankgiroHasItsOwn) {
    ASSERT_TRUE(store.OpenGiroFile(plusgiro));
    EXPECT_TRUE(std::filesystem::exists(dir.str() + "/giroP.DAT"));
    ASSERT_TRUE(save(form("Elbolaget")));
    // Plusgiro and postgiro share giroP, so the key stored under plusgiro is found under postgiro;
    // bankgiro's separate giroB does not have it.
    ASSERT_TRUE(store.OpenGiroFile(postgiro));
    EXPECT_TRUE(store.keyTaken("Elbolaget"));
    ASSERT_TRUE(store.OpenGiroFile(bankgiro));
    EXPECT_TRUE(std::filesystem::exists(dir.str() + "/giroB.DAT"));
    EXPECT_FALSE(store.keyTaken("Elbolaget"));
}

TEST_F(GiroFile, PayeeAndLitteraMustBeUnique) {
    ASSERT_TRUE(store.OpenGiroFile(plusgiro));
    EXPECT_TRUE(save(form("Elbolaget", "1")));
    EXPECT_TRUE(save(form("Elbolaget")));
    std::string message;
    // "Elbolaget_1" is already taken, while "Elbolaget" with no littera was a different key.
    // Thirty N's with littera 2 or 3 both cut to the same key, so the second is refused and 3
    // records remain.
    EXPECT_FALSE(save(form("Elbolaget", "1"), &message));
    EXPECT_EQ(message, text::Utf8ToAnsi("Mottagare och littera finns redan registrerad. \"Elbolaget_1\" Måste vara unik."));
    const std::string thirty(30, 'N');
    EXPECT_TRUE(save(form(thirty, "2")));
    EXPECT_FALSE(save(form(thirty, "3"), &message));
    EXPECT_EQ(store.file().usedRecs(), 3);
}

TEST_F(GiroFile, GiroNumbersMustPassTheCheckDigit) {
    ASSERT_TRUE(store.OpenGiroFile(bankgiro));
    std::string message;
    EXPECT_FALSE(save(form("Elbolaget", "", "5050-1056"), &message));
    EXPECT_EQ(message, text::Utf8ToAnsi("fel på gironummer"));
    GiroFormInput own = form("Elbolaget");
    // "1234-5678" fails the check digit, so the form is refused and field names the own-account
    // control; nothing was stored.
    own.egetKonto = "1234-5678";
    GiroField field = GiroField::None;
    EXPECT_FALSE(ValidateGiroForm(store, own, message, field));
    EXPECT_EQ(field, GiroField::OwnAccount);
    EXPECT_EQ(store.file().usedRecs(), 0);
    // An empty number has no digits and passes the check.
    EXPECT_TRUE(save(form("Elbolaget", "", "")));
}

TEST_F(GiroFile, AnEmptyPayeeIsStoredAsXXXAndDeletionNamesPayeeAndLittera) {
    ASSERT_TRUE(store.OpenGiroFile(plusgiro));
    ASSERT_TRUE(save(form("")));
    std::int32_t rc = 0;
    bool exst = false;
    bool end = false;
    // The empty payee is stored as XXX and found under that key.
    store.GiroFixtSelect(isam::FindRtn, "XXX", rc, exst, end);
    ASSERT_TRUE(exst);
    EXPECT_EQ(GiroRegLine(store.Giro), "5050-1055....... XXX");
    ASSERT_TRUE(store.GiroDelRec(isam::FindRtn, "XXX", 0, true));
    // The notice joins payee and littera with "_" even when the littera is empty.
    EXPECT_EQ(text::LastMessage(), "Girot \"XXX_\", raderad...");
}

TEST_F(GiroFile, HoldsAtMost199Forms) {
    ASSERT_TRUE(store.OpenGiroFile(postgiro));
    // 198 forms leave room; the 199th fills the register.
    for (int i = 0; i < 198; ++i) ASSERT_TRUE(save(form("mottagare " + std::to_string(i))));
    EXPECT_FALSE(store.full());
    ASSERT_TRUE(save(form("den sista")));
    EXPECT_TRUE(store.full());
}

}  // namespace

namespace {

// Appends a record without its key, as a stop between AddRec and AddKey leaves it.
template <typename Rec>
void AddWithoutKey(const std::string& path, const Rec& r) {
    // Opens the block through the engine, not the store, and adds the record with AddRec alone, so
    // the file holds a record that no index points to.
    isam::TIsamFileBlock* b = nullptr;
    isam::OpenFileBlock(b, path);
    ASSERT_TRUE(isam::IsamSucceeded);
    std::int32_t rec = 0;
    isam::AddRec(b, rec, &r);
    ASSERT_TRUE(isam::IsamSucceeded);
    isam::CloseFileBlock(b);
}

TEST_F(LabelFile, ALabelAStopLeftWithoutItsKeyGetsItWhenTheFileIsOpened) {
    add("Anna");
    store.CloseLabelFile();
    TEtikettRec r{};
    r.Etk.set("Anna");
    // The store's own "Anna" is stored before this keyless copy; reopening gives the copy its key,
    // and both are listed under the shared key.
    AddWithoutKey(dir.str() + "/Etikett", r);
    ASSERT_TRUE(store.OpenLabelFile());
    EXPECT_EQ(listed(), (std::vector<std::string>{"Anna", "Anna"}));  // equal labels are allowed
}

TEST_F(GiroFile, AFormAStopLeftBesideItsTwinIsDeletedWhenTheFileIsOpened) {
    ASSERT_TRUE(store.OpenGiroFile(bankgiro));
    ASSERT_TRUE(save(form("Elbolaget")));
    store.CloseGiroFile();
    TGiroRec twin{};
    twin.Mottagare.set("Elbolaget");
    // A keyless record whose key a stored form already holds is deleted at open. One whose key is
    // free gets that key, so the first form and Vattnet remain.
    AddWithoutKey(dir.str() + "/giroB", twin);
    TGiroRec alone{};
    alone.Mottagare.set("Vattnet");
    AddWithoutKey(dir.str() + "/giroB", alone);
    ASSERT_TRUE(store.OpenGiroFile(bankgiro));
    EXPECT_EQ(store.file().usedRecs(), 2);
    EXPECT_TRUE(store.keyTaken("Vattnet"));
}

}  // namespace

namespace {

TEST_F(GiroFile, AChangedFormKeepsItsOwnKeyAndMovesToANewOne) {
    ASSERT_TRUE(store.OpenGiroFile(plusgiro));
    ASSERT_TRUE(save(form("Elbolaget")));
    ASSERT_TRUE(save(form("Vattnet")));
    std::int32_t rc = 0;
    bool exst = false;
    bool end = false;
    store.GiroFixtSelect(isam::FindRtn, "Elbolaget", rc, exst, end);
    ASSERT_TRUE(exst);
    // While it is being changed its own key does not count against it, another's does.
    std::string message;
    GiroField field = GiroField::None;
    EXPECT_TRUE(ValidateGiroForm(store, form("Elbolaget"), message, field, rc));
    EXPECT_FALSE(ValidateGiroForm(store, form("Vattnet"), message, field, rc));
    // Changing the littera and replacing record rc moves its key from "Elbolaget" to "Elbolaget_2"
    // without adding a record.
    store.Giro.Lnr.set("2");
    ASSERT_TRUE(store.file().replace(rc));
    EXPECT_FALSE(store.keyTaken("Elbolaget"));
    EXPECT_TRUE(store.keyTaken("Elbolaget_2"));
    EXPECT_EQ(store.file().usedRecs(), 2);
}

}  // namespace
