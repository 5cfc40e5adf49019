// The base-information dialog driven as a user: "ny" creates a new base and
// leaves the base that was open intact, Cancel of "ny" opens the previous
// base again, "&ändra" changes only the information record, and the group
// buttons build a group's account list in the account picker.
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <filesystem>

#include "bookkeeping/windows/bfinfoform.h"
#include "bookkeeping/windows/bfwindows.h"
#include "bookkeeping/windows/windowtestsupport.h"
#include "ui/epickform.h"

using regtest::ModalScript;
using regtest::OpenBase;
using regtest::Retype;
using regtest::U;

namespace {

// The information record of base k as the base file holds it.
bf::TBfInfoRec StoredInfo(int k) {
    bf::TBfInfoRec r;
    // Zeroed first so that any bytes GetRec leaves unfilled compare as empty strings and zero
    // amounts; k is the base's record number in the info file, and base 1 is the one OpenBase
    // opens.
    std::memset(&r, 0, sizeof r);
    isam::GetRec(bf::InfoFile, k, &r);
    return r;
}

// Types a date into a masked field from its start.
void TypeDate(QLineEdit* field, const char* digits) {
    // Select-all plus Delete empties the masked field, and the cursor goes back to 0 so the digits
    // fill the mask from its first blank: "20250101" becomes "2025-01-01" without typing the
    // dashes.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    field->setCursorPosition(0);
    QTest::keyClicks(field, digits);
}

// A base with a name, a period and totals that a careless "ny" would lose.
void DescribeBase() {
    // Only the in-memory record of the open base is set here; the first slot later expects these
    // same values in record 1 of the info file, so they must be stored before a new base replaces
    // BfInfo.
    bf::BfInfo.namn = "Testbas";
    bf::BfInfo.fromDatum = "2024-01-01";
    bf::BfInfo.tomDatum = "2024-12-31";
    bf::BfInfo.sumAlla = 125.5;
    // Nonzero totals and a voucher count, so finding them in record 1 afterwards shows the old
    // information was kept rather than reset.
    bf::BfInfo.grpInSaldo[3] = 40;
    bf::BfInfo.verAntal = 9;
}

}  // namespace

// Every slot opens its own base through OpenBase and answers the modal dialogs through
// ModalScript, whose steps are taken in order, one for each dialog shown while the script lives.
class BaseInfoWindowTest : public QObject {
    Q_OBJECT
private slots:
    void newBaseLeavesTheOpenBaseIntact();
    void cancelledNewBaseReopensThePreviousOne();
    void changeTouchesOnlyTheInformation();
    void groupButtonKeepsThirteenAccounts();
    void cancelledChangeKeepsPickedGroup();
    void dateFieldTexts();
};

void BaseInfoWindowTest::newBaseLeavesTheOpenBaseIntact() {
    OpenBase base;
    QVERIFY(base.ready());
    DescribeBase();
    // One account in base 1, so the zero record counts checked after the switch show the files of
    // the new base and not those of the old one.
    base.addAccount("1910", "Kassa", 125.5);
    {
        ModalScript script({[](QDialog& d) {
            // etSummaGrupp and Button count from group 1, so etSummaGrupp[2] holds group 3, whose
            // default range is "3000..3999"; a form that opens with other values is rejected at
            // once.
            auto& f = dynamic_cast<bf::TInputIForm&>(d);
            if (!f.editName->text().isEmpty() || f.etSummaGrupp[2]->text() != "3000..3999")
                return static_cast<int>(QDialog::Rejected);  // not the defaults of a new base
            Retype(f.editName, U("Nybas år 2"));
            TypeDate(f.frDatum, "20250101");
            TypeDate(f.toDatum, "20251231");
            QTest::mouseClick(f.okBitBtn, Qt::LeftButton);
            return d.result();
        }});
        // true asks for a new base; the call reports whether the dialog was accepted, and the new
        // base is the one left open.
        QVERIFY(bf::RunBaseInfoDialog(nullptr, true));
    }
    QVERIFY(bf::BaseOpen);
    QCOMPARE(bf::CurrentBase(), 2);
    // The name is typed as UTF-8 through U() but held in the ANSI code page, hence the conversion
    // before comparing.
    QCOMPARE(bf::BfInfo.namn.str(), text::Utf8ToAnsi("Nybas år 2"));
    QCOMPARE(bf::BfInfo.fromDatum.str(), std::string("2025-01-01"));
    QCOMPARE(bf::BfInfo.tomDatum.str(), std::string("2025-12-31"));
    // A group the form left untouched, group 8 here, gets its default range.
    QCOMPARE(bf::BfInfo.grpDef[8].str(), std::string("8000..8999"));
    QCOMPARE(isam::UsedRecs(bf::KontoFile), 0);
    QCOMPARE(isam::UsedRecs(bf::VerFile), 0);
    // The base number appears as two digits in every file stem, so base 2 gets Konto02, Bf02 and
    // BfSums02.
    for (const char* stem : {"Konto02", "Bf02", "BfSums02"}) QVERIFY(std::filesystem::exists(base.dir.str() + "/" + stem + ".DAT"));

    // Base 1's stored record still holds every value DescribeBase put into memory, totals and
    // voucher count included.
    const bf::TBfInfoRec first = StoredInfo(1);
    QCOMPARE(first.namn.str(), std::string("Testbas"));
    QCOMPARE(first.tomDatum.str(), std::string("2024-12-31"));
    QCOMPARE(first.sumAlla, 125.5);
    QCOMPARE(first.grpInSaldo[3], 40.0);
    QCOMPARE(first.verAntal, 9);
}

void BaseInfoWindowTest::cancelledNewBaseReopensThePreviousOne() {
    OpenBase base;
    DescribeBase();
    {
        // Accepting while the base is open would make RunBaseInfoDialog return true and fail the
        // check below, so the single step also demands that the form appear only after the open
        // base was closed.
        ModalScript script({[](QDialog& d) {
            if (bf::BaseOpen) return static_cast<int>(QDialog::Accepted);  // "ny" closes the open base first
            auto& f = dynamic_cast<bf::TInputIForm&>(d);
            Retype(f.editName, "Annan");
            QTest::mouseClick(f.cancelBitBtn, Qt::LeftButton);
            return d.result();
        }});
        // Cancelling a new base returns false and must open base 1 again, with its information as
        // it stood in memory.
        QVERIFY(!bf::RunBaseInfoDialog(nullptr, true));
    }
    QVERIFY(bf::BaseOpen);
    QCOMPARE(bf::CurrentBase(), 1);
    QCOMPARE(bf::BfInfo.namn.str(), std::string("Testbas"));
    QCOMPARE(bf::BfInfo.sumAlla, 125.5);
    // Still one information record: the cancelled base added none.
    QCOMPARE(isam::UsedRecs(bf::InfoFile), 1);
}

void BaseInfoWindowTest::changeTouchesOnlyTheInformation() {
    OpenBase base;
    DescribeBase();
    base.addAccount("1910", "Kassa", 125.5);
    {
        ModalScript script({[](QDialog& d) {
            auto& f = dynamic_cast<bf::TInputIForm&>(d);
            // The form must open on the stored period; otherwise the step rejects and the checks
            // below fail.
            if (f.toDatum->text() != "2024-12-31") return static_cast<int>(QDialog::Rejected);
            TypeDate(f.toDatum, "20241130");
            QTest::mouseClick(f.okBitBtn, Qt::LeftButton);
            return d.result();
        }});
        // false changes the open base instead of creating one.
        QVERIFY(bf::RunBaseInfoDialog(nullptr, false));
    }
    QVERIFY(bf::BaseOpen);
    const bf::TBfInfoRec stored = StoredInfo(1);  // written at once
    QCOMPARE(stored.tomDatum.str(), std::string("2024-11-30"));
    QCOMPARE(stored.fromDatum.str(), std::string("2024-01-01"));
    QCOMPARE(stored.namn.str(), std::string("Testbas"));
    QCOMPARE(stored.sumAlla, 125.5);
    QCOMPARE(stored.verAntal, 9);
    // The account file and the account's opening balance stay as they were; only the information
    // record changed.
    QCOMPARE(isam::UsedRecs(bf::KontoFile), 1);
    QVERIFY(OpenBase::findAccount("1910"));
    QCOMPARE(bf::Amount(bf::Konto.inSaldo), 125.5);
}

void BaseInfoWindowTest::groupButtonKeepsThirteenAccounts() {
    OpenBase base;
    // 1910 sorts first in key order, so it sits at row 0 of the picker, outside group 5.
    for (int i = 0; i < 20; ++i) base.addAccount(std::to_string(5100 + i), "K");
    base.addAccount("1910", "Kassa");
    QList<int> preselected;
    QString caption, buttonCaption;
    {
        ModalScript script({
            [&](QDialog& d) {  // the information dialog
                auto& f = dynamic_cast<bf::TInputIForm&>(d);
                buttonCaption = f.Button[4]->text();
                // The group button opens the account picker modally, so the second step runs
                // before this click returns; the form's OK then stores the result.
                QTest::mouseClick(f.Button[4], Qt::LeftButton);
                QTest::mouseClick(f.okBitBtn, Qt::LeftButton);
                return d.result();
            },
            [&](QDialog& d) {  // the account picker of group 5
                auto& p = dynamic_cast<registers::TEPickForm&>(d);
                caption = d.windowTitle();
                for (int i = 0; i < p.EPickListBox->count(); ++i)
                    if (p.EPickListBox->item(i)->isSelected()) preselected << i;
                QTest::mouseClick(p.allbtn, Qt::LeftButton);
                p.EPickListBox->item(0)->setSelected(false);  // 1910 stays out
                QTest::mouseClick(p.okBtn, Qt::LeftButton);
                return d.result();
            },
        });
        QVERIFY(bf::RunBaseInfoDialog(nullptr, false));
    }
    QCOMPARE(buttonCaption, QString(" 5"));
    QCOMPARE(caption, U("välj konto(n)"));
    QCOMPARE(preselected.size(), 20);  // 5100..5119 belong to group 5 by the default ranges
    QVERIFY(!preselected.contains(0));
    std::string expected;
    // Picking all but 1910 offers twenty numbers, but only thirteen fit: 13 four-digit numbers and
    // 12 commas make 64 characters, and a fourteenth would need 69.
    for (int i = 0; i < 13; ++i) expected += (i ? "," : "") + std::to_string(5100 + i);
    QCOMPARE(bf::BfInfo.grpDef[5].str(), expected);
    // The changed definition is also written to record 1 at once.
    QCOMPARE(StoredInfo(1).grpDef[5].str(), expected);
    // A group whose button was not used keeps its default range.
    QCOMPARE(bf::BfInfo.grpDef[4].str(), std::string("4000..4999"));
}

void BaseInfoWindowTest::cancelledChangeKeepsPickedGroup() {
    OpenBase base;
    base.addAccount("1910", "Kassa");
    base.addAccount("3010", "Intakt");
    QList<int> secondTime;
    {
        ModalScript script({
            [&](QDialog& d) {
                auto& f = dynamic_cast<bf::TInputIForm&>(d);
                QTest::mouseClick(f.Button[1], Qt::LeftButton);  // group 2: pick 3010
                QTest::mouseClick(f.Button[1], Qt::LeftButton);  // again: 3010 opens selected
                QTest::mouseClick(f.cancelBitBtn, Qt::LeftButton);
                return d.result();
            },
            [](QDialog& d) {
                auto& p = dynamic_cast<registers::TEPickForm&>(d);
                // Row 1 is 3010, since 1910 takes row 0 in key order.
                p.EPickListBox->item(1)->setSelected(true);
                QTest::mouseClick(p.okBtn, Qt::LeftButton);
                return d.result();
            },
            [&](QDialog& d) {
                auto& p = dynamic_cast<registers::TEPickForm&>(d);
                for (int i = 0; i < p.EPickListBox->count(); ++i)
                    if (p.EPickListBox->item(i)->isSelected()) secondTime << i;
                // The second opening is only inspected, then cancelled.
                return static_cast<int>(QDialog::Rejected);
            },
        });
        QVERIFY(!bf::RunBaseInfoDialog(nullptr, false));
    }
    // The second picker opened with 3010 selected, so the form keeps the first pick between
    // openings; cancelling the form still leaves group 2's definition at its default.
    QCOMPARE(secondTime, QList<int>({1}));
    QCOMPARE(bf::BfInfo.grpDef[2].str(), std::string("2000..2999"));
    QVERIFY(bf::BaseOpen);
}

void BaseInfoWindowTest::dateFieldTexts() {
    OpenBase base;
    // Built directly rather than through RunBaseInfoDialog, and shown so that the focus set in
    // TypeDate takes effect.
    bf::TInputIForm f(nullptr, false);
    f.show();
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"20240101", "2024-01-01"}, {"", ""}, {"2024", "2024--"}, {"20241", "2024-1-"}};
    // DateFieldText keeps the mask's dashes once anything is typed and drops its blanks: "20241"
    // gives "2024-1-", while an empty field gives an empty string rather than bare dashes.
    for (const auto& c : cases) {
        TypeDate(f.frDatum, c.typed);
        QCOMPARE(bf::DateFieldText(f.frDatum), std::string(c.stored));
    }
}

// QTEST_MAIN builds the QApplication the widgets need and runs the private slots in declaration
// order.
QTEST_MAIN(BaseInfoWindowTest)
#include "baseinfowindow_test.moc"
