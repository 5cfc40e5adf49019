// The register window and the pick list driven as a user drives them: the
// generic rules on a register kept in memory, the account register and the
// account dialog on a real base, and the account, group and voucher
// pickers.
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "bookkeeping/windows/bfkontoform.h"
#include "bookkeeping/windows/bfkontoreg.h"
#include "bookkeeping/windows/bfpick.h"
#include "ui/eregform.h"
#include "ui/listprint.h"
#include "bookkeeping/windows/windowtestsupport.h"
#include "exchange/ixport.h"
#include "text/messages.h"

using regtest::LinesOf;
using regtest::ModalScript;
using regtest::OpenBase;
using regtest::Retype;
using regtest::SelectedRows;
using regtest::StatusOf;
using regtest::U;

namespace {

// A file in memory: a record's text is its key and its line; a deleted
// record keeps its slot (and, if told, its key). Records whose text is in
// `refused` are not deleted.
class MemoryFile : public registers::RecordSource {
public:
    // live says find can load the record; keyed says the key index holds it, so first, next and
    // findKey see it. A keyed record that is not live is skipped by next, since find fails on it.
    struct Rec {
        std::string text;
        bool live = true;
        bool keyed = true;
    };
    explicit MemoryFile(std::vector<Rec> r) : recs(std::move(r)) {
        // The slot at 0 is neither live nor keyed, so vector index and record number coincide and
        // keyCount ignores the slot.
        recs.insert(recs.begin(), Rec{"", false, false});  // record numbers start at 1
    }
    // Rebuilds the key order from the keyed records on each call, sorted by text with duplicates
    // kept, and hands out the first one that find can load.
    bool first(std::int32_t& rec) override {
        order_.clear();
        for (std::size_t i = 1; i < recs.size(); ++i)
            if (recs[i].keyed) order_.emplace(recs[i].text, static_cast<std::int32_t>(i));
        next_ = order_.begin();
        return next(rec);
    }
    bool next(std::int32_t& rec) override {
        // Steps past keyed records that are no longer live, so deleted but keyed records never
        // reach the list; rec holds the last number tried.
        while (next_ != order_.end())
            if (find(rec = (next_++)->second)) return true;
        return false;
    }
    // Loads the record's text into buffer, the one record buffer that line, add and put share;
    // numbers out of range and dead records fail.
    bool find(std::int32_t rec) override {
        if (rec <= 0 || rec >= static_cast<std::int32_t>(recs.size()) || !recs[rec].live) return false;
        buffer = recs[rec].text;
        return true;
    }
    // A linear scan for the first keyed record with that text; rec ends past the last record when
    // none matches.
    bool findKey(const std::string& key, std::int32_t& rec) override {
        for (rec = 1; rec < static_cast<std::int32_t>(recs.size()); ++rec)
            if (recs[rec].keyed && recs[rec].text == key) return find(rec);
        return false;
    }
    std::string line() override { return buffer; }
    // Clearing buffer starts a blank record; returning false while full is how the register gets
    // refused an addition.
    bool startNew() override {
        buffer.clear();
        return !full;
    }
    // Appends buffer as a live, keyed record and returns its number, the last index.
    bool add(std::int32_t& rec) override {
        recs.push_back(Rec{buffer});
        rec = static_cast<std::int32_t>(recs.size()) - 1;
        return true;
    }
    bool put(std::int32_t rec) override {
        recs[rec].text = buffer;
        return true;
    }
    // A refused text leaves the record untouched and reports failure; otherwise the slot stays but
    // loses both its life and its key.
    bool remove(std::int32_t rec) override {
        if (refused.count(recs[rec].text) != 0) return false;
        recs[rec] = Rec{recs[rec].text, false, false};
        return true;
    }
    // Counts keyed slots, to see whether a record leaves the key index while its dialog runs.
    int keyCount() const {
        int n = 0;
        for (const Rec& r : recs) n += r.keyed ? 1 : 0;
        return n;
    }

    std::vector<Rec> recs;
    std::string buffer;
    std::set<std::string> refused;
    bool full = false;

private:
    // next_ points into order_ and is valid only after first has rebuilt it.
    std::multimap<std::string, std::int32_t> order_;
    std::multimap<std::string, std::int32_t>::iterator next_;
};

// The register window over a MemoryFile, with `dialog` as its record
// dialog (none: every dialog is cancelled).
struct MemoryRegister {
    // The dialog callback reaches the file through reg.source(), which needs reg built, so it
    // works only once construction is done; with no dialog given it returns false, as a cancelled
    // dialog would.
    explicit MemoryRegister(std::vector<MemoryFile::Rec> recs,
                            std::function<bool(bool add, MemoryFile& file)> dialog = {})
        : reg(nullptr, std::make_unique<MemoryFile>(std::move(recs)),
              [this, dialog](QWidget*, bool add) { return dialog && dialog(add, file()); }) {}
    // The register owns the source; the constructor hands it a MemoryFile, so the cast back holds.
    MemoryFile& file() { return static_cast<MemoryFile&>(reg.source()); }

    registers::TERegFormDlg reg;
};

void SelectLines(QAbstractItemView* list, std::initializer_list<int> rows) {
    // Selection goes through the selection model, not the mouse, so rows are selected as given
    // whatever the list's selection mode.
    list->clearSelection();
    for (int r : rows) list->selectionModel()->select(list->model()->index(r, 0), QItemSelectionModel::Select);
}

// The controls of a register window, found by their object names.
QAbstractItemView* RegisterList(QWidget& reg) { return reg.findChild<QAbstractItemView*>("ERegListBox"); }
QPushButton* Button(QWidget& w, const char* name) { return w.findChild<QPushButton*>(name); }

// A printer that records what the register window asks of it.
class RecordingPrinter : public registers::ListPrinter {
public:
    // Returning true lets the register go on printing; the calls that carry data are recorded for
    // the checks, the rest ignored.
    bool prinit(const std::string& t, const frame::TPrinterEnv&, QWidget*) override {
        title = t;
        return true;
    }
    void prstatus1(const std::string&) override {}
    void prheading(const std::string&) override {}
    void prrule() override {}
    // i is the 1-based position of the printed line in the list, n the list's total.
    void prcount(int i, int n) override { counts.emplace_back(i, n); }
    void prlines(const std::string&, int) override {}
    void prtab(int) override {}
    void prwriteln(const std::string& line) override { lines.push_back(line); }
    void prexit() override { ++exits; }
    std::string title;
    std::vector<std::pair<int, int>> counts;
    std::vector<std::string> lines;
    int exits = 0;
};

// dynamic_cast on a reference throws std::bad_cast, so a step that meets a different dialog fails
// instead of using a wrong type.
bf::TkontoDlg& AccountDialog(QDialog& d) { return dynamic_cast<bf::TkontoDlg&>(d); }

// A step that fills the account dialog and presses ok.
ModalScript::Step FillAccount(const char* number, const char* name, const char* opening) {
    // A null argument leaves that field as the dialog filled it; the number is typed over a full
    // selection so it replaces the old text, and BitBtn1 is OK. The step returns the dialog's own
    // result, so a refused OK reports rejection.
    return [=](QDialog& d) {
        bf::TkontoDlg& k = AccountDialog(d);
        if (number != nullptr) {
            k.kontonummer->setFocus();
            k.kontonummer->selectAll();
            QTest::keyClicks(k.kontonummer, number);
        }
        if (name != nullptr) Retype(k.kontotext, U(name));
        if (opening != nullptr) Retype(k.edinsaldo, opening);
        QTest::mouseClick(k.BitBtn1, Qt::LeftButton);
        return d.result();
    };
}


}  // namespace

// Slots in three groups: a register over records kept in memory, the account register on a base
// opened through OpenBase, and the pick lists; modal dialogs are answered by ModalScript steps.
class RegisterWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // ---- the generic register window ----
    void listsLiveRecordsPastDeletedOnes();
    void emptyRegisterButtonsOnlyRefresh();
    void deletingWithOneRefused();
    void changeCancelledKeepsListAndKey();
    void additionRefusedWhenFull();
    void printsSelectedLinesWithTheirPositions();
    void printWithoutPrinterSaysSo();
    // ---- the account register and the account dialog ----
    void accountRegisterSortedAndSelectionAfterAddAndChange();
    void accountTotalsFollowAddChangeCancel();
    void accountDialogRefusals();
    void accountDialogCancelRestoresEveryField();
    void accountWithAmountsStaysListed();
    // ---- pick lists ----
    void allAndNoneAlternate();
    void preselectionBySumGroup();
    void groupPickerOffersNineGroups();
    void singlePickClosesOnDoubleClick();
    void emptyChartShowsNoPicker();
    void sameTextTwiceLeavesBoth();
    void cancelledPickKeepsItems();
    void voucherPickerLines();
};

// ---- the generic register window -------------------------------------------------------

void RegisterWindowsTest::listsLiveRecordsPastDeletedOnes() {
    // Record "a" is keyed but not live, so it is skipped; the rest come in key order whatever
    // their record order, and the status shows three lines with two selected.
    MemoryRegister m({{"b"}, {"a", false, true}, {"d"}, {"c"}});
    QCOMPARE(LinesOf(RegisterList(m.reg)), QStringList({"b", "c", "d"}));
    QVERIFY(RegisterList(m.reg)->selectionMode() == QAbstractItemView::ExtendedSelection);
    SelectLines(RegisterList(m.reg), {0, 2});
    QCOMPARE(StatusOf(&m.reg), QString("   3 [   2]"));
}

void RegisterWindowsTest::emptyRegisterButtonsOnlyRefresh() {
    // With no records the change click does nothing, EraseEntry reports 2 as when nothing is
    // selected, and print never reaches the printer.
    MemoryRegister m({});
    RecordingPrinter printer;
    registers::SetListPrinter(&printer);
    QTest::mouseClick(Button(m.reg, "changebtn"), Qt::LeftButton);
    QCOMPARE(m.reg.EraseEntry(), 2);
    text::SetLastMessage("nytt meddelande");
    QTest::mouseClick(Button(m.reg, "printbtn"), Qt::LeftButton);
    // Uninstalled before the checks, since a failing QCOMPARE returns at once and would leave the
    // global pointing at a destroyed local.
    registers::SetListPrinter(nullptr);
    QCOMPARE(RegisterList(m.reg)->model()->rowCount(), 0);
    QVERIFY(printer.title.empty());
    QCOMPARE(printer.exits, 0);
    // The status line shows the message set just before the print click, so the click on an empty
    // list only refreshed the window.
    QCOMPARE(StatusOf(&m.reg), QString("nytt meddelande"));
}

void RegisterWindowsTest::deletingWithOneRefused() {
    MemoryRegister m({{"a"}, {"b"}, {"c"}, {"d"}});
    QCOMPARE(m.reg.EraseEntry(), 2);  // nothing selected
    QCOMPARE(RegisterList(m.reg)->model()->rowCount(), 4);
    m.file().refused = {"c"};
    // Rows 0, 2 and 3 hold a, c and d; c is refused, so a and d go, c stays listed and the
    // selection is cleared.
    SelectLines(RegisterList(m.reg), {0, 2, 3});
    QTest::mouseClick(Button(m.reg, "deletebtn"), Qt::LeftButton);
    QCOMPARE(LinesOf(RegisterList(m.reg)), QStringList({"b", "c"}));
    QVERIFY(SelectedRows(RegisterList(m.reg)).isEmpty());
    // recs is indexed by record number: 1 is a, 3 is c, 4 is d.
    QVERIFY(!m.file().recs[1].live);
    QVERIFY(m.file().recs[3].live);
    QVERIFY(!m.file().recs[4].live);
}

void RegisterWindowsTest::changeCancelledKeepsListAndKey() {
    int keysDuringDialog = -1;
    // The dialog records how many keys the file holds while it runs, then cancels.
    MemoryRegister m({{"a"}, {"b"}, {"c"}}, [&keysDuringDialog](bool, MemoryFile& file) {
        keysDuringDialog = file.keyCount();
        return false;  // cancelled: the buffer is as the dialog found it
    });
    // Shown so that visualRect gives real geometry for the clicks on the viewport.
    m.reg.show();
    SelectLines(RegisterList(m.reg), {1});
    const QPoint at = RegisterList(m.reg)->visualRect(RegisterList(m.reg)->model()->index(1, 0)).center();
    QTest::mouseClick(RegisterList(m.reg)->viewport(), Qt::LeftButton, {}, at);  // a double click's first click
    QTest::mouseDClick(RegisterList(m.reg)->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(keysDuringDialog, 3);  // the record keeps its key while its dialog runs: a stop hides nothing
    QCOMPARE(m.file().keyCount(), 3);
    QCOMPARE(LinesOf(RegisterList(m.reg)), QStringList({"a", "b", "c"}));
}

void RegisterWindowsTest::additionRefusedWhenFull() {
    // The counting beeper replaces the platform beeper only for this scope.
    testfakes::CountingBeeper beeper;
    platform::ScopedService<platform::Beeper> beeperGuard{platform::services().beeper, &beeper};
    int dialogs = 0;
    MemoryRegister m({{"a"}}, [&dialogs](bool, MemoryFile&) {
        ++dialogs;
        return true;
    });
    // full makes startNew fail, so the register must refuse before any dialog: no dialog, one
    // beep, a status message and no new line.
    m.file().full = true;
    QTest::mouseClick(Button(m.reg, "newbtn"), Qt::LeftButton);
    QCOMPARE(dialogs, 0);
    QCOMPARE(beeper.count, 1);
    QCOMPARE(StatusOf(&m.reg), U("maxantalet uppnått kan ej addera registerpost!"));
    QCOMPARE(RegisterList(m.reg)->model()->rowCount(), 1);
}

void RegisterWindowsTest::printsSelectedLinesWithTheirPositions() {
    std::vector<MemoryFile::Rec> recs;
    // Ten records, a to j, of which rows 1, 4 and 8 are selected.
    for (char c = 'a'; c < 'a' + 10; ++c) recs.push_back({std::string(1, c)});
    MemoryRegister m(recs);
    m.reg.setWindowTitle("register");
    // The print title joins the main window's caption and the register's, as "HUVUD: register".
    reports::SetMainWindowCaption("HUVUD");
    RecordingPrinter printer;
    registers::SetListPrinter(&printer);
    SelectLines(RegisterList(m.reg), {1, 4, 8});
    QTest::mouseClick(Button(m.reg, "printbtn"), Qt::LeftButton);
    registers::SetListPrinter(nullptr);
    QCOMPARE(printer.title, std::string("HUVUD: register"));
    // Positions are 1-based over the ten lines, and prexit is called once after the last line.
    QCOMPARE(printer.counts, (std::vector<std::pair<int, int>>{{2, 10}, {5, 10}, {9, 10}}));
    QCOMPARE(printer.lines, (std::vector<std::string>{"b", "e", "i"}));
    QCOMPARE(printer.exits, 1);
}

void RegisterWindowsTest::printWithoutPrinterSaysSo() {
    MemoryRegister m({{"a"}});
    // No list printer is installed here, so the print click only puts the no-printer text on the
    // status line.
    SelectLines(RegisterList(m.reg), {0});
    QTest::mouseClick(Button(m.reg, "printbtn"), Qt::LeftButton);
    QCOMPARE(StatusOf(&m.reg), registers::Ui(registers::NoPrinterText()));
}

// ---- the account register and the account dialog ------------------------------------------------

void RegisterWindowsTest::accountRegisterSortedAndSelectionAfterAddAndChange() {
    OpenBase base;
    QVERIFY(base.ready());
    // Names are held in the ANSI code page and turned into UI text by U() for comparison; the
    // accounts are added out of key order, so the list must sort them.
    base.addAccount("3010", text::Utf8ToAnsi("Försälj"), 0);
    base.addAccount("1910", "Kassa", 250);
    base.addAccount("2440", "Skulder", -40);
    registers::TBfKontoRegForm reg(nullptr);
    QCOMPARE(reg.windowTitle(), QString("register"));
    QCOMPARE(LinesOf(RegisterList(reg)), QStringList({U("1910 \"Kassa...\"      250.00"),
                                                    U("2440 \"Skulder.\" -     40.00"),
                                                    U("3010 \"Försälj.\"        0.00")}));

    SelectLines(RegisterList(reg), {0, 2});
    {
        // A comma decimal is accepted: "75,5" is stored as 75.50.
        ModalScript script({FillAccount("2000", "Eget", "75,5")});
        QTest::mouseClick(Button(reg, "newbtn"), Qt::LeftButton);
        // Exactly one dialog was shown for the addition.
        QCOMPARE(script.shown, 1);
    }
    QCOMPARE(RegisterList(reg)->model()->rowCount(), 4);
    QCOMPARE(LinesOf(RegisterList(reg)).at(1), U("2000 \"Eget....\"       75.50"));
    QCOMPARE(SelectedRows(RegisterList(reg)), QList<int>({1}));  // exactly the new line

    // Change 3010: its number cannot be changed, its name and balance can.
    SelectLines(RegisterList(reg), {3});
    {
        ModalScript script({[](QDialog& d) {
            bf::TkontoDlg& k = AccountDialog(d);
            // In change mode the number field is disabled and focus starts on the name; a dialog
            // opened otherwise is rejected and the checks below fail.
            if (k.kontonummer->isEnabled() || d.focusWidget() != k.kontotext) return static_cast<int>(QDialog::Rejected);
            Retype(k.kontotext, "Intakter");
            Retype(k.edinsaldo, "10");
            QTest::mouseClick(k.BitBtn1, Qt::LeftButton);
            return d.result();
        }});
        QTest::mouseClick(Button(reg, "changebtn"), Qt::LeftButton);
    }
    // The number, and so the key, is unchanged, so the line keeps the last row and its selection.
    QCOMPARE(LinesOf(RegisterList(reg)).last(), U("3010 \"Intakter\"       10.00"));
    QCOMPARE(RegisterList(reg)->model()->rowCount(), 4);
    QCOMPARE(SelectedRows(RegisterList(reg)), QList<int>({3}));
    QVERIFY(OpenBase::findAccount("3010"));
    // findAccount loads the record into bf::Konto, where the stored name and balance are read.
    QCOMPARE(bf::Konto.KTxt.str(), std::string("Intakter"));
    QCOMPARE(bf::Amount(bf::Konto.utSaldo), 10.0);
}

void RegisterWindowsTest::accountTotalsFollowAddChangeCancel() {
    struct Case {
        const char* bet;
        int group;
        bool is1020;
    };
    // 3010 lies in group 3, 1020 in group 1 and is also summed in sum1020, and 9999 falls in group
    // 0.
    const Case cases[] = {{"3010", 3, false}, {"1020", 1, true}, {"9999", 0, false}};
    for (const Case& c : cases) {
        OpenBase base;
        QVERIFY(base.ready());
        // sumAlla is compared as a change from its value in the fresh base, while the group total
        // is compared as it stands.
        const double all = bf::BfInfo.sumAlla;
        registers::TBfKontoRegForm reg(nullptr);
        auto check = [&](double expected, const char* when) {
            const QByteArray what = QByteArray(c.bet) + " " + when;
            QVERIFY2(bf::BfInfo.sumAlla - all == expected, what);
            QVERIFY2(bf::BfInfo.grpInSaldo[c.group] == expected, what);
            QVERIFY2(bf::BfInfo.sum1020 == (c.is1020 ? expected : 0.0), what);
        };
        {
            ModalScript script({FillAccount(c.bet, "Konto", "100")});
            QTest::mouseClick(Button(reg, "newbtn"), Qt::LeftButton);
        }
        // Adding with opening 100 adds 100 to every total concerned; debet and kredit start at
        // zero and utSaldo equals the opening balance.
        check(100, "added");
        QVERIFY(OpenBase::findAccount(c.bet));
        QCOMPARE(bf::Amount(bf::Konto.debet), 0.0);
        QCOMPARE(bf::Amount(bf::Konto.kredit), 0.0);
        QCOMPARE(bf::Amount(bf::Konto.utSaldo), 100.0);

        SelectLines(RegisterList(reg), {0});
        {
            // Only the opening balance changes, from 100 to 150: the totals take 150, not 250, so
            // the old balance is taken out before the new one goes in.
            ModalScript script({FillAccount(nullptr, nullptr, "150")});
            QTest::mouseClick(Button(reg, "changebtn"), Qt::LeftButton);
        }
        check(150, "changed");
        {
            // Typing 999 and then cancelling must leave the totals at 150.
            ModalScript script({[](QDialog& d) {
                bf::TkontoDlg& k = AccountDialog(d);
                Retype(k.edinsaldo, "999");
                QTest::mouseClick(k.BitBtn2, Qt::LeftButton);
                return d.result();
            }});
            QTest::mouseClick(Button(reg, "changebtn"), Qt::LeftButton);
        }
        check(150, "cancelled");
        {
            ModalScript script({[](QDialog& d) {
                QTest::mouseClick(AccountDialog(d).BitBtn2, Qt::LeftButton);
                return d.result();
            }});
            QTest::mouseClick(Button(reg, "newbtn"), Qt::LeftButton);  // a cancelled addition
        }
        check(150, "addition cancelled");
        QCOMPARE(RegisterList(reg)->model()->rowCount(), 1);
        // The cancelled addition left no record behind.
        QCOMPARE(isam::UsedRecs(bf::KontoFile), 1);
    }
}

void RegisterWindowsTest::accountDialogRefusals() {
    struct Case {
        const char* number;
        const char* status;
    };
    // A number is zero-padded to four digits before the checks: "0" becomes "0000", refused as
    // such, and "19" becomes "0019", which is already taken.
    const Case cases[] = {
        {"0", "Kontobeteckningen kan inte vara \"0000\""},
        {"1910", "Kontobeteckningen finns redan registrerad. \"1910\" Måste vara unik."},
        {"19", "Kontobeteckningen finns redan registrerad. \"0019\" Måste vara unik."},
    };
    OpenBase base;
    base.addAccount("1910", "Kassa");
    base.addAccount("0019", "Kort");
    for (const Case& c : cases) {
        // Konto is cleared before each dialog, so the check that nothing was stored compares
        // against an empty number.
        bf::KontoClear();
        bf::TkontoDlg dialog(nullptr, true);
        dialog.show();
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.kontonummer));
        QTest::keyClicks(dialog.kontonummer, c.number);
        const int beeps = base.beeper.count;
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        // A refused OK keeps the dialog open with result 0, beeps once, shows the reason and
        // returns focus to the number field.
        QVERIFY2(dialog.isVisible(), c.number);
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(StatusOf(&dialog), U(c.status));
        QCOMPARE(base.beeper.count, beeps + 1);
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.kontonummer));
        QCOMPARE(bf::Konto.Bet.str(), std::string());  // nothing stored
    }
    // Checks while typing: the side field and the budget.
    bf::KontoClear();
    bf::TkontoDlg dialog(nullptr, true);
    dialog.show();
    // debetkredit takes only plus, minus, space and equals; a wrong character shows the message as
    // it is typed.
    Retype(dialog.debetkredit, "+-");
    QCOMPARE(StatusOf(&dialog), QString());
    Retype(dialog.debetkredit, "x");
    QCOMPARE(StatusOf(&dialog), U("endast plus (+), minus (-), ( ) mellanslag eller likamed (=) tillåtna!"));
    // A negative budget (as pasted or stored): any amount field that changes shows the range.
    dialog.edbudget->setText("-5");
    QCOMPARE(StatusOf(&dialog), U("endast numeriskt värde tillåtet mellan 0.00..9999999.99!"));
    Retype(dialog.edinsaldo, "-7");  // any amount field checks the budget
    QCOMPARE(StatusOf(&dialog), U("endast numeriskt värde tillåtet mellan 0.00..9999999.99!"));
    // A valid budget clears the status while the opening balance stays at -7, which is accepted
    // and stored below.
    Retype(dialog.edbudget, "12");
    QCOMPARE(StatusOf(&dialog), QString());
    Retype(dialog.debetkredit, "+-");
    // Selected first so the typed number replaces whatever the field holds.
    dialog.kontonummer->selectAll();
    QTest::keyClicks(dialog.kontonummer, "1510");
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    QCOMPARE(dialog.result(), static_cast<int>(QDialog::Accepted));
    QCOMPARE(bf::Konto.Bet.str(), std::string("1510"));
    // Of the typed "+-" only '+' is stored in dkCh.
    QCOMPARE(bf::Konto.dkCh, '+');
    QCOMPARE(bf::Amount(bf::Konto.inSaldo), -7.0);
    QCOMPARE(bf::Amount(bf::Konto.budget), 12.0);
}

void RegisterWindowsTest::accountDialogCancelRestoresEveryField() {
    OpenBase base;
    // Opened as a stored account, then further fields are set in memory only, so the dialog must
    // keep even values it never wrote.
    base.addAccount("1910", "Kassa", 100, '-');
    QVERIFY(OpenBase::findAccount("1910"));
    bf::Konto.Secret = "5050-1";
    bf::DoubleToReal48(12.5, bf::Konto.budget);
    bf::DoubleToReal48(33.125, bf::Konto.debet);  // more decimals than the field shows
    bf::DoubleToReal48(-3, bf::Konto.kredit);
    const bf::KontoRec before = bf::Konto;
    bf::TkontoDlg dialog(nullptr, false);
    dialog.show();
    QVERIFY(!dialog.kontonummer->isEnabled());
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.kontotext));
    // The field shows two decimals, 33.125 as "33.13".
    QCOMPARE(dialog.eddebet->text(), QString("33.13"));
    Retype(dialog.kontotext, "Annat");
    Retype(dialog.secrettext, "x");
    Retype(dialog.edbudget, "1");
    Retype(dialog.edinsaldo, "2");
    Retype(dialog.debetkredit, "+");
    // Escape rejects the dialog after edits to every editable field.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), static_cast<int>(QDialog::Rejected));
    // Compared byte for byte: the whole record, debet's third decimal included, must be as before
    // the dialog.
    QCOMPARE(std::memcmp(&bf::Konto, &before, sizeof before), 0);
}

void RegisterWindowsTest::accountWithAmountsStaysListed() {
    OpenBase base;
    // 1910 has a balance and 2440 none; both are selected and deleted.
    base.addAccount("1910", "Kassa", 100);
    base.addAccount("2440", "Tom", 0);
    registers::TBfKontoRegForm reg(nullptr);
    SelectLines(RegisterList(reg), {0, 1});
    QTest::mouseClick(Button(reg, "deletebtn"), Qt::LeftButton);
    // Only the account without amounts goes; 1910 stays listed and stored, and the selection is
    // cleared.
    QCOMPARE(LinesOf(RegisterList(reg)), QStringList({U("1910 \"Kassa...\"      100.00")}));
    QVERIFY(SelectedRows(RegisterList(reg)).isEmpty());
    QVERIFY(OpenBase::findAccount("1910"));
    QVERIFY(!OpenBase::findAccount("2440"));
}

// ---- pick lists -----------------------------------------------------------------------------------

registers::TEPickForm& PickForm(QDialog& d) { return dynamic_cast<registers::TEPickForm&>(d); }

void RegisterWindowsTest::allAndNoneAlternate() {
    OpenBase base;
    // Records 1, 2 and 3 hold 1910, 2440 and 3010, which is also their key order.
    for (const char* bet : {"1910", "2440", "3010"}) base.addAccount(bet, "K");
    QStringList captions, statuses;
    ModalScript script({[&](QDialog& d) {
        registers::TEPickForm& f = PickForm(d);
        statuses << StatusOf(&f);
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(f.allbtn, Qt::LeftButton);
            captions << f.allbtn->text();
            statuses << StatusOf(&f);
        }
        f.EPickListBox->item(1)->setSelected(false);
        QTest::mouseClick(f.okBtn, Qt::LeftButton);
        return d.result();
    }});
    // Param 0 asks for group 0's accounts to open selected, and none of these lie in it.
    registers::TKontoPick pick(nullptr, "Välj konto(n):", 0, true, true);
    QCOMPARE(script.shown, 0);  // constructing shows nothing
    pick.execute();
    // The button toggles: after selecting all it offers "&Ingen", after clearing "&Alla"; the
    // status omits the picked count while none is picked.
    QCOMPARE(captions, QStringList({"&Ingen", "&Alla", "&Ingen"}));
    QCOMPARE(statuses, QStringList({" [  3]", "  3 [  3]", " [  3]", "  3 [  3]"}));
    // Alla is false because 2440 was unselected before OK.
    QVERIFY(pick.OkExec());
    QVERIFY(!pick.Alla());
    // GetPickData walks the picks in list order, loading each account into bf::Konto and returning
    // its record number, and -1 past the last pick.
    QCOMPARE(pick.GetPickData(0), 1);
    QCOMPARE(bf::Konto.Bet.str(), std::string("1910"));
    QCOMPARE(pick.GetPickData(1), 3);
    QCOMPARE(bf::Konto.Bet.str(), std::string("3010"));
    QCOMPARE(pick.GetPickData(2), -1);
}

void RegisterWindowsTest::preselectionBySumGroup() {
    OpenBase base;
    // Record 3 holds an account of group 1: its number equals the group asked
    // for, and still it does not open selected.
    for (const char* bet : {"3010", "1510", "1910", "3740", "4010", "3999"}) base.addAccount(bet, "K");
    QList<int> preselected;
    QString caption;
    ModalScript script({[&](QDialog& d) {
        preselected = SelectedRows(PickForm(d).EPickListBox);
        caption = d.windowTitle();
        return static_cast<int>(QDialog::Rejected);
    }});
    // With param 3 the accounts in group 3's range open selected: 3010, 3740 and 3999, rows 2 to 4
    // in key order.
    registers::TKontoPick pick(nullptr, text::Utf8ToAnsi("välj konto(n)"), 3, true, true);
    pick.execute();
    // Key order: 1510 1910 3010 3740 3999 4010.
    QCOMPARE(preselected, QList<int>({2, 3, 4}));
    QCOMPARE(caption, U("välj konto(n)"));
    // Rejecting the picker leaves OkExec false.
    QVERIFY(!pick.OkExec());
}

void RegisterWindowsTest::groupPickerOffersNineGroups() {
    OpenBase base;
    QStringList lines;
    QList<int> preselected;
    ModalScript script({[&](QDialog& d) {
        registers::TEPickForm& f = PickForm(d);
        lines = LinesOf(f.EPickListBox);
        preselected = SelectedRows(f.EPickListBox);
        SelectLines(f.EPickListBox, {2, 5});
        QTest::mouseClick(f.okBtn, Qt::LeftButton);
        return d.result();
    }});
    // The group picker lists the nine groups 0..8 in GruppPickLine's layout, and param 0
    // preselects group 0's line.
    registers::TGruppPick pick(nullptr, "Välj grupp", 0, true, true);
    pick.execute();
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines[0], U("Övriga..........        0.00        0.00"));
    QCOMPARE(lines[3], U("3000..3999......        0.00        0.00"));
    QCOMPARE(preselected, QList<int>({0}));
    // For groups GetPickData returns the group number, here those of the picked rows 2 and 5.
    QCOMPARE(pick.GetPickData(0), 2);
    QCOMPARE(pick.GetPickData(1), 5);
    QCOMPARE(pick.GetPickData(2), -1);
}

void RegisterWindowsTest::singlePickClosesOnDoubleClick() {
    OpenBase base;
    for (const char* bet : {"1910", "2440", "3010"}) base.addAccount(bet, "K");
    bool allEnabled = true;
    ModalScript script({[&](QDialog& d) {
        registers::TEPickForm& f = PickForm(d);
        // In single-pick mode the all button is disabled.
        allEnabled = f.allbtn->isEnabled();
        QListWidget* list = f.EPickListBox;
        // The first click selects row 1, 2440; the double click on it closes the picker with that
        // choice.
        const QPoint at = list->visualItemRect(list->item(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        return d.result();
    }});
    std::int32_t rec = 0;
    QVERIFY(registers::PickOneKonto(nullptr, "visar konton", rec));
    QVERIFY(!allEnabled);
    // rec, bf::Konto and KontoState all point to record 2 afterwards.
    QCOMPARE(rec, 2);
    QCOMPARE(bf::Konto.Bet.str(), std::string("2440"));
    QCOMPARE(bf::KontoState.rec, 2);
}

void RegisterWindowsTest::emptyChartShowsNoPicker() {
    OpenBase base;
    // A script with no steps: any dialog shown would be counted, and none is.
    ModalScript script({});
    std::int32_t rec = 0;
    // With no accounts or vouchers both pickers return false and set rec to -1 without showing a
    // dialog.
    QVERIFY(!registers::PickOneKonto(nullptr, "visar konton", rec));
    QCOMPARE(rec, -1);
    QVERIFY(!registers::PickOneVer(nullptr, "ver", rec));
    QCOMPARE(rec, -1);
    QCOMPARE(script.shown, 0);
}

// Fixed lines as a file: record i holds line i-1.
class FixedLines : public registers::RecordSource {
public:
    explicit FixedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    // Records are numbered 1..n; next steps past n, where find fails and the listing ends. findKey
    // never finds, and line reads the record find last accepted.
    bool first(std::int32_t& rec) override { return find(rec = 1); }
    bool next(std::int32_t& rec) override { return find(++rec); }
    bool find(std::int32_t rec) override {
        if (rec < 1 || rec > static_cast<std::int32_t>(lines_.size())) return false;
        current_ = rec;
        return true;
    }
    bool findKey(const std::string&, std::int32_t&) override { return false; }
    std::string line() override { return lines_[static_cast<std::size_t>(current_ - 1)]; }

private:
    std::vector<std::string> lines_;
    std::int32_t current_ = 0;
};

// A pick list over fixed lines, for the rules of the base class.
struct FixedPick : registers::TEPick {
    // execute runs inside the constructor, so the script's step runs while the object is still
    // being built.
    FixedPick(std::vector<std::string> lines, std::int32_t param)
        : TEPick(nullptr, std::make_unique<FixedLines>(std::move(lines)), "fast", param, true, true) {
        execute();
    }
};

void RegisterWindowsTest::sameTextTwiceLeavesBoth() {
    QList<int> preselected;
    ModalScript script({[&](QDialog& d) {
        registers::TEPickForm& f = PickForm(d);
        preselected = SelectedRows(f.EPickListBox);
        SelectLines(f.EPickListBox, {0, 2});  // one of the two "x" lines stays unselected
        QTest::mouseClick(f.okBtn, Qt::LeftButton);
        return d.result();
    }});
    // Rows keep record order here: a, x, x, b.
    FixedPick pick({"a", "x", "x", "b"}, 4);
    QCOMPARE(preselected, QList<int>({3}));  // the record numbered as param
    QVERIFY(pick.OkExec());
    // Only "a" comes out as an item although the second "x" was picked too, while collected()
    // counts all four lines read from the source.
    QCOMPARE(pick.Antal(), 1);
    QCOMPARE(pick.items()[0].text, std::string("a"));
    QCOMPARE(pick.collected(), 4);
}

void RegisterWindowsTest::cancelledPickKeepsItems() {
    ModalScript script({[](QDialog& d) {
        QTest::mouseClick(PickForm(d).cancelBtn, Qt::LeftButton);
        return d.result();
    }});
    // Cancelling keeps the items read, both lines.
    FixedPick pick({"a", "b"}, 0);
    QVERIFY(!pick.OkExec());
    QCOMPARE(pick.Antal(), 2);
    // CheckPickItem gives the position of record 2, which is 1, and -1 for a record not listed.
    QCOMPARE(pick.CheckPickItem(2), 1);
    QCOMPARE(pick.CheckPickItem(7), -1);
}

void RegisterWindowsTest::voucherPickerLines() {
    OpenBase base;
    for (int n = 1; n <= 7; ++n) {
        // Each voucher is cleared first, then numbered 1 to 7 and added as a new record.
        bf::VerClear();
        bf::Ver.verNr = static_cast<std::int16_t>(n);
        bf::Ver.verText = "Hyra " + std::to_string(n);
        std::int32_t rec = 0;
        QVERIFY(bf::VerAddPut(true, rec));
    }
    QStringList lines;
    ModalScript script({[&](QDialog& d) {
        registers::TEPickForm& f = PickForm(d);
        lines = LinesOf(f.EPickListBox);
        // Row 6 is voucher 7, record 7; PickOneVer loads it into bf::Ver.
        SelectLines(f.EPickListBox, {6});
        QTest::mouseClick(f.okBtn, Qt::LeftButton);
        return d.result();
    }});
    std::int32_t rec = 0;
    QVERIFY(registers::PickOneVer(nullptr, "ver", rec));
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[6], QString("0007 \"Hyra 7\" "));
    QCOMPARE(rec, 7);
    QCOMPARE(bf::Ver.verNr, std::int16_t(7));
}

// QTEST_MAIN builds the QApplication the widgets need and runs the private slots in declaration
// order.
QTEST_MAIN(RegisterWindowsTest)
#include "registerwindows_test.moc"
