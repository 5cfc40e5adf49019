// The voucher window driven from the keyboard as a user enters vouchers:
// rows balanced with "=", amounts with a comma, Cancel taking every row
// back, OK refused while unbalanced, the movement between fields, the
// account picker, the chart of accounts shown for information, templates,
// and the row beyond the voucher's hundred.
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstring>
#include <fstream>

#include "bookkeeping/windows/bfverform.h"
#include "bookkeeping/windows/bfwindows.h"
#include "bookkeeping/windows/windowtestsupport.h"
#include "ui/epickform.h"
#include "text/messages.h"

using regtest::ModalScript;
using regtest::OpenBase;
using regtest::Retype;
using regtest::StatusOf;
using regtest::U;

namespace {

// The window shown and active, as the main window opens it.
struct VoucherWindow {
    // Showing the dialog and making it the active window lets its focusWidget take the keys that
    // the helpers send, so each keystroke lands in whatever field the dialog itself moved the
    // focus to.
    VoucherWindow() {
        dlg.show();
        QApplication::setActiveWindow(&dlg);
    }
    // Keys typed into whatever field has the focus.
    void type(const QString& keys) { QTest::keyClicks(dlg.focusWidget(), keys); }
    // Each call sends one key to the widget that has the focus at that moment, so a sequence of
    // presses follows the dialog's own focus moves.
    void press(Qt::Key key) { QTest::keyClick(dlg.focusWidget(), key); }
    QWidget* focus() const { return dlg.focusWidget(); }
    // One row as the user types it: account, side, Enter, amount, Enter, Enter.
    void row(const char* account, const char* side, const char* amount) {
        // A found four-digit account moves the focus to the side field without Enter, so the side
        // is typed there. After "=" the focus has already left eddebkred, and the check on the
        // next line then skips the extra Enter.
        type(account);
        type(side);
        if (focus() == dlg.eddebkred) press(Qt::Key_Return);
        // A null amount types nothing and goes straight to the accepting Enter.
        if (amount != nullptr) {
            type(amount);
            press(Qt::Key_Return);
        }
        press(Qt::Key_Return);  // on "ok": the row is accepted
    }
    // An empty cell has no item, so it reads as an empty string rather than a null dereference;
    // refusedFields relies on this to see that row 0 stayed blank.
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = dlg.StringGrid1->item(row, column);
        return item ? item->text() : QString();
    }
    // The dialog is built with no parent before the constructor body runs, so it already exists
    // when show is called.
    bf::TbfverifikDlg dlg{nullptr};
};

// Everything a row touches: the accounts and the base totals.
struct Books {
    // The accounts are copied in the order that KontoSelect walks them; the other fields are
    // copies of the BfInfo totals and of MonthAcc, taken at the moment of the snapshot.
    std::vector<bf::KontoRec> accounts;
    double all, on1020;
    double movement[bf::GroupCount];
    double opening[bf::GroupCount];
    bf::TGruppRec month;
};

// Value-initialised, so a group or total that is never filled compares as zero.
Books Snapshot() {
    Books b{};
    std::int32_t rc = 0;
    bool exst = false, fileEnd = false;
    // ClearRtn resets the walk, then NextRtn steps until fileEnd. Only reads that report exst are
    // kept. Each one copies the shared bf::Konto buffer, which is left holding whatever the last
    // read put there.
    bf::KontoSelect(isam::ClearRtn, "", rc, exst, fileEnd);
    for (bf::KontoSelect(isam::NextRtn, "", rc, exst, fileEnd); !fileEnd;
         bf::KontoSelect(isam::NextRtn, "", rc, exst, fileEnd))
        if (exst) b.accounts.push_back(bf::Konto);
    b.all = bf::BfInfo.sumAlla;
    b.on1020 = bf::BfInfo.sum1020;
    for (int g = 0; g < bf::GroupCount; ++g) {
        b.movement[g] = bf::BfInfo.grpRorelse[g];
        b.opening[g] = bf::BfInfo.grpInSaldo[g];
    }
    b.month = bf::MonthAcc;
    return b;
}

double A(const bf::Real48& r) { return bf::Amount(r); }

// The number of used records in the voucher file, which is 0 until OK stores a voucher.
int StoredVouchers() { return isam::UsedRecs(bf::VerFile); }

// Reads voucher record 1 into the voucher buffer.
bool FirstVoucher() {
    // rc is the record number that RcRtn reads. The result arrives in the shared bf::Ver buffer,
    // and exst says whether the record was there.
    std::int32_t rc = 1;
    bool exst = false, fileEnd = false;
    bf::VerSelect(isam::RcRtn, "", rc, exst, fileEnd);
    return exst;
}

// Binary mode writes the ANSI bytes and the "\r\n" endings unchanged, with no newline translation.
void WriteFile(const std::string& path, const std::string& ansi) {
    std::ofstream f(path, std::ios::binary);
    f << ansi;
}

}  // namespace

// QTest runs each private slot as one test. movementBetweenFields_data supplies the rows for
// movementBetweenFields.
class VoucherWindowTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAndGrid();
    void twoRowsBalancedWithEquals();
    void commaAmount();
    void cancelAfterThreeRowsRestoresTheBooks();
    void negativeAmountAndExactCancel();
    void okRefusedWhileUnbalanced();
    void refusedFields();
    void movementBetweenFields_data();
    void movementBetweenFields();
    void doubleClickPicksAccount();
    void chartForInformationKeepsTheAccount();
    void defaultSideOfAccount();
    void templateWithMonth();
    void rowBeyondHundredRefused();
    void entryPoints();
};

// verAntal is set to 41 before the window is built, and the number field shows "0042": the next
// voucher number, padded to four digits. The grid's 100 rows match the hundred-row limit tested in
// rowBeyondHundredRefused.
void VoucherWindowTest::controlsAndGrid() {
    OpenBase base;
    bf::BfInfo.verAntal = 41;
    VoucherWindow w;
    QCOMPARE(w.dlg.windowTitle(), QString("inmating verifikation"));
    QCOMPARE(w.dlg.edverNr->text(), QString("0042"));
    QCOMPARE(w.dlg.edverdatum->text(), QString("2024-03-15"));
    QCOMPARE(w.dlg.edverbalans->text(), QString("0.00"));
    QCOMPARE(w.dlg.edkontosaldo->text(), QString("0.00"));
    QCOMPARE(w.dlg.edversumma->text(), QString("0.00"));
    QVERIFY(w.dlg.edverNr->isReadOnly() && w.dlg.kontotext->isReadOnly() && w.dlg.edverbalans->isReadOnly());
    QCOMPARE(w.dlg.kontobet->maxLength(), 4);
    QCOMPARE(w.dlg.eddebkred->maxLength(), 1);
    QCOMPARE(w.dlg.vernamn->maxLength(), 25);
    QCOMPARE(w.dlg.kontobet->toolTip(), U("kontobeteckningen (dubbelklicka för att välja konto)"));
    QCOMPARE(w.dlg.StringGrid1->rowCount(), 100);
    const int widths[] = {32, 51, 129, 106, 37, 91};
    const char* headings[] = {"rad", "konto", "namn", "ksaldo", "+/-", "vsumma"};
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(w.dlg.StringGrid1->columnWidth(c), widths[c]);
        QCOMPARE(w.dlg.StringGrid1->horizontalHeaderItem(c)->text(), QString(headings[c]));
    }
    QCOMPARE(w.focus(), static_cast<QWidget*>(w.dlg.vernamn));
}

// Kassa opens at 500, so the +100 row shows 600.00 in the ksaldo column, which is the account
// balance after the posting. The "=" row then takes the side and the amount that bring the voucher
// balance from 100.00 to 0.00.
void VoucherWindowTest::twoRowsBalancedWithEquals() {
    OpenBase base;
    base.addAccount("1910", "Kassa", 500);
    base.addAccount("3010", "Intakt");
    VoucherWindow w;
    w.type("Hyra");
    // Enter in the name field moves on to the account field.
    w.press(Qt::Key_Return);
    QCOMPARE(w.focus(), static_cast<QWidget*>(w.dlg.kontobet));
    w.type("1910");
    QCOMPARE(w.focus(), static_cast<QWidget*>(w.dlg.eddebkred));  // found: on to the side
    QCOMPARE(w.dlg.kontotext->text(), QString("Kassa"));
    QCOMPARE(w.dlg.edkontosaldo->text(), QString("500.00"));
    w.type("+");
    w.press(Qt::Key_Return);
    QCOMPARE(w.focus(), static_cast<QWidget*>(w.dlg.edversumma));
    w.type("100");
    w.press(Qt::Key_Return);
    QCOMPARE(w.focus(), static_cast<QWidget*>(w.dlg.verOK));
    w.press(Qt::Key_Return);
    QCOMPARE(w.dlg.edverbalans->text(), QString("100.00"));
    QCOMPARE(w.focus(), static_cast<QWidget*>(w.dlg.kontobet));
    const QStringList first = {w.cell(0, 0), w.cell(0, 1), w.cell(0, 2), w.cell(0, 3), w.cell(0, 4), w.cell(0, 5)};
    QCOMPARE(first, QStringList({"01", "1910", "Kassa", "600.00", "+", "100.00"}));

    // The sequence "3010" and then "=" needs no Enter and no amount: "=" fills side "-" and amount
    // 100.00, then moves to verOK.
    w.type("3010");
    w.type("=");
    QCOMPARE(w.dlg.eddebkred->text(), QString("-"));
    QCOMPARE(w.dlg.edversumma->text(), QString("100.00"));
    QCOMPARE(w.focus(), static_cast<QWidget*>(w.dlg.verOK));
    w.press(Qt::Key_Return);
    QCOMPARE(w.dlg.edverbalans->text(), QString("0.00"));
    QCOMPARE(w.cell(1, 3), QString("-100.00"));
    QCOMPARE(w.cell(1, 4), QString("-"));

    // The stored voucher gets number 1 because verAntal starts at 0. Its rows are indexed from 1,
    // so konto[1] is the first row.
    QTest::mouseClick(w.dlg.okBtn, Qt::LeftButton);
    QCOMPARE(w.dlg.result(), static_cast<int>(QDialog::Accepted));
    QCOMPARE(StoredVouchers(), 1);
    QVERIFY(FirstVoucher());
    QCOMPARE(bf::Ver.verNr, std::int16_t(1));
    QCOMPARE(bf::Ver.verText.str(), std::string("Hyra"));
    QCOMPARE(bf::Ver.datum.str(), std::string("2024-03-15"));
    QCOMPARE(bf::RowCount(bf::Ver), 2);
    QCOMPARE(bf::Ver.konto[1], std::int16_t(1910));
    QCOMPARE(bf::Ver.konto[2], std::int16_t(3010));
    QCOMPARE(bf::Ver.sida[2], '-');
    QCOMPARE(A(bf::Ver.belopp[2]), 100.0);
    QCOMPARE(bf::BfInfo.verAntal, 1);
    // The balances are already posted in the account records, 500 + 100 = 600 for 1910 and -100
    // for 3010.
    QVERIFY(OpenBase::findAccount("1910"));
    QCOMPARE(A(bf::Konto.utSaldo), 600.0);
    QVERIFY(OpenBase::findAccount("3010"));
    QCOMPARE(A(bf::Konto.utSaldo), -100.0);
}

// The comma is read as the decimal point, and the row is posted when it is accepted: bf::Ver and
// the account's debit hold 12.5 even though OK has not been pressed.
void VoucherWindowTest::commaAmount() {
    OpenBase base;
    base.addAccount("1910", "Kassa");
    VoucherWindow w;
    // Enter on an empty name still moves to the account field.
    w.press(Qt::Key_Return);
    w.row("1910", "+", "12,50");
    QCOMPARE(w.cell(0, 5), QString("12.50"));
    QCOMPARE(w.dlg.edverbalans->text(), QString("12.50"));
    QCOMPARE(A(bf::Ver.belopp[1]), 12.5);
    QVERIFY(OpenBase::findAccount("1910"));
    QCOMPARE(A(bf::Konto.debet), 12.5);
}

// The rows are 250 debit on 1020 against 100 and 150 credit, so they balance. Cancel must still
// undo every posting.
void VoucherWindowTest::cancelAfterThreeRowsRestoresTheBooks() {
    OpenBase base;
    base.addAccount("1020", "Bank", 1000);
    base.addAccount("3010", "Intakt");
    base.addAccount("5010", "Hyra", 0, '+');
    const Books before = Snapshot();
    {
        VoucherWindow w;
        w.press(Qt::Key_Return);
        w.row("1020", "+", "250");
        w.row("3010", "-", "100");
        w.row("5010", "-", "150");
        QCOMPARE(w.dlg.entry().rowCount(), 3);
        // This confirms that the rows really changed the totals, so the equality checks after
        // Cancel are not trivially true.
        QVERIFY(Snapshot().all != before.all || Snapshot().on1020 != before.on1020);
        QTest::mouseClick(w.dlg.cancelBtn, Qt::LeftButton);
        QCOMPARE(w.dlg.result(), static_cast<int>(QDialog::Rejected));
    }
    // The window was destroyed at the end of the block above, so this snapshot sees only what
    // Cancel left behind.
    const Books after = Snapshot();
    QCOMPARE(after.accounts.size(), before.accounts.size());
    for (std::size_t i = 0; i < before.accounts.size(); ++i) {
        const bf::KontoRec& b = before.accounts[i];
        const bf::KontoRec& a = after.accounts[i];
        QCOMPARE(a.Bet.str(), b.Bet.str());
        QCOMPARE(A(a.debet), A(b.debet));
        QCOMPARE(A(a.kredit), A(b.kredit));
        QCOMPARE(A(a.utSaldo), A(b.utSaldo));
    }
    QCOMPARE(after.all, before.all);
    QCOMPARE(after.on1020, before.on1020);
    for (int g = 0; g < bf::GroupCount; ++g) {
        QCOMPARE(after.movement[g], before.movement[g]);
        QCOMPARE(after.opening[g], before.opening[g]);
        // The month figures are compared per group as the sum of debit and credit.
        QCOMPARE(A(after.month.debet[g]) + A(after.month.kredit[g]),
                 A(before.month.debet[g]) + A(before.month.kredit[g]));
    }
    QCOMPARE(StoredVouchers(), 0);
    QCOMPARE(bf::BfInfo.verAntal, 0);
}

// A negative amount is a row like any other; Cancel then puts back every
// stored byte of the accounts and the month figures, also for amounts whose
// opposite posting would not round back exactly.
void VoucherWindowTest::negativeAmountAndExactCancel() {
    // The opening balance has many decimals, so undoing a posting by subtraction would not have to
    // return the same bits. The checks below compare whole records byte for byte.
    OpenBase base;
    base.addAccount("1020", "Bank", 19160.819999992847);
    base.addAccount("3010", "Intakt");
    const Books before = Snapshot();
    {
        VoucherWindow w;
        w.press(Qt::Key_Return);
        w.row("1020", "+", "1000,01");
        // -0,07 is accepted with no status, and the balance becomes 1000.01 - 0.07 = 999.94.
        w.row("1020", "+", "-0,07");
        QCOMPARE(w.dlg.entry().rowCount(), 2);
        QCOMPARE(w.cell(1, 5), QString("-0.07"));
        QCOMPARE(w.dlg.edverbalans->text(), QString("999.94"));
        QCOMPARE(StatusOf(&w.dlg), QString());
        w.type("3010");
        // "=" fills 999.94 on 3010. The following Enter on verOK accepts the row and brings the
        // balance to 0.00, and Cancel then comes without OK.
        w.type("=");
        w.press(Qt::Key_Return);
        QCOMPARE(w.cell(2, 5), QString("999.94"));
        QCOMPARE(w.dlg.edverbalans->text(), QString("0.00"));
        QTest::mouseClick(w.dlg.cancelBtn, Qt::LeftButton);
    }
    const Books after = Snapshot();
    QCOMPARE(after.accounts.size(), before.accounts.size());
    // The message names the account whose bytes differ.
    for (std::size_t i = 0; i < before.accounts.size(); ++i)
        QVERIFY2(std::memcmp(&after.accounts[i], &before.accounts[i], sizeof(bf::KontoRec)) == 0,
                 before.accounts[i].Bet.str().c_str());
    QVERIFY(std::memcmp(&after.month, &before.month, sizeof(bf::TGruppRec)) == 0);
    QCOMPARE(after.all, before.all);
    QCOMPARE(after.on1020, before.on1020);
    QCOMPARE(StoredVouchers(), 0);
}

// OK with no rows is silent: no status, no beep, and the window stays open.
void VoucherWindowTest::okRefusedWhileUnbalanced() {
    OpenBase base;
    base.addAccount("1910", "Kassa");
    VoucherWindow w;
    QTest::mouseClick(w.dlg.okBtn, Qt::LeftButton);  // no rows: nothing happens
    QVERIFY(w.dlg.isVisible());
    QCOMPARE(StatusOf(&w.dlg), QString());
    QCOMPARE(base.beeper.count, 0);

    // The click puts the focus in the account field, so row() starts typing there rather than in
    // the name.
    QTest::mouseClick(w.dlg.kontobet, Qt::LeftButton);
    w.row("1910", "+", "100");
    QCOMPARE(w.dlg.entry().rowCount(), 1);
    // One 100 debit leaves the voucher unbalanced, so OK refuses it: it sets a status, beeps once,
    // leaves result at 0 and stores nothing.
    QTest::mouseClick(w.dlg.okBtn, Qt::LeftButton);
    QVERIFY(w.dlg.isVisible());
    QCOMPARE(w.dlg.result(), 0);
    QCOMPARE(StatusOf(&w.dlg), QString("verifikationen ej balanserad"));
    QCOMPARE(base.beeper.count, 1);
    QCOMPARE(StoredVouchers(), 0);
}

// Each case has exactly one bad field, and each gets a fresh base and window, so a refusal in one
// case does not carry into the next.
void VoucherWindowTest::refusedFields() {
    struct Case {
        const char* account;
        const char* side;
        const char* amount;
        const char* status;
        const char* focus;
    };
    const Case cases[] = {
        {"9999", "+", "10", "kontot finns inte i databasen, dubbelklicka för att välja!", "kontobet"},
        {"1910", "x", "10", "tillåtna tecken endast (\"+\",\"-\",\"=\")", "eddebkred"},
        {"1910", " ", "10", "tillåtna tecken endast (\"+\",\"-\",\"=\")", "eddebkred"},
        {"1910", "+", "12a", "ange en giltig summa med numerer (0.00)", "edversumma"},
        {"1910", "+", "", "ange en giltig summa med numerer (0.00)", "edversumma"},
    };
    for (const Case& c : cases) {
        OpenBase base;
        base.addAccount("1910", "Kassa");
        VoucherWindow w;
        Retype(w.dlg.kontobet, c.account);
        Retype(w.dlg.eddebkred, c.side);
        Retype(w.dlg.edversumma, c.amount);
        // The beep count is taken after the fields are set, so only the refusal on verOK is
        // counted.
        const int beeps = base.beeper.count;
        QTest::mouseClick(w.dlg.verOK, Qt::LeftButton);
        QCOMPARE(StatusOf(&w.dlg), U(c.status));
        QVERIFY2(base.beeper.count > beeps, c.status);
        // A refusal moves the focus to the field in error, and no row reaches the entry or the
        // grid.
        QCOMPARE(w.focus()->objectName(), QString(c.focus));
        QCOMPARE(w.dlg.entry().rowCount(), 0);
        QVERIFY(w.cell(0, 0).isEmpty());
    }
}

// The key is stored as an int and cast back to Qt::Key when it is sent.
void VoucherWindowTest::movementBetweenFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    const int enter = Qt::Key_Return, left = Qt::Key_Left, right = Qt::Key_Right, up = Qt::Key_Up, down = Qt::Key_Down;
    struct Row {
        const char* name;
        const char* field;
        const char* text;
        int cursor, key;
        const char* to;
    };
    // As the rows show: Enter, and Right at the end of the text, go to the next field, and Left at
    // position 0 goes to the previous one. Up goes to the name field, and Down moves only from the
    // name to the account field.
    const Row rows[] = {
        {"namn enter", "vernamn", "abc", 1, enter, "kontobet"},
        {"namn left at 0", "vernamn", "abc", 0, left, "kontobet"},
        {"namn left inside", "vernamn", "abc", 2, left, "vernamn"},
        {"namn right at end", "vernamn", "abc", 3, right, "kontobet"},
        {"namn right inside", "vernamn", "abc", 1, right, "vernamn"},
        {"namn up", "vernamn", "abc", 1, up, "vernamn"},
        {"namn down", "vernamn", "abc", 1, down, "kontobet"},
        {"konto enter", "kontobet", "19", 1, enter, "eddebkred"},
        {"konto left at 0", "kontobet", "19", 0, left, "vernamn"},
        {"konto right at end", "kontobet", "19", 2, right, "eddebkred"},
        {"konto up", "kontobet", "19", 1, up, "vernamn"},
        {"konto down", "kontobet", "19", 1, down, "kontobet"},
        {"sida enter", "eddebkred", "+", 1, enter, "edversumma"},
        {"sida left at 0", "eddebkred", "+", 0, left, "kontobet"},
        {"sida right at end", "eddebkred", "+", 1, right, "edversumma"},
        {"sida up", "eddebkred", "+", 0, up, "vernamn"},
        {"summa enter", "edversumma", "5", 0, enter, "verOK"},
        {"summa left at 0", "edversumma", "5", 0, left, "eddebkred"},
        {"summa right at end", "edversumma", "5", 1, right, "verOK"},
        {"summa up", "edversumma", "5", 1, up, "vernamn"},
        {"summa down", "edversumma", "5", 1, down, "edversumma"},
    };
    for (const Row& r : rows) QTest::newRow(r.name) << r.field << r.text << r.cursor << r.key << r.to;
}

// The base has no accounts, so "konto enter" shows that Enter leaves a partial, unknown account
// without checking it.
void VoucherWindowTest::movementBetweenFields() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, key);
    QFETCH(QString, to);
    OpenBase base;
    VoucherWindow w;
    auto* edit = w.dlg.findChild<QLineEdit*>(field);
    QVERIFY(edit != nullptr);
    // The text is set first and the cursor placed after the focus, so the key sees exactly the
    // given cursor position.
    edit->setText(text);
    edit->setFocus();
    edit->setCursorPosition(cursor);
    QTest::keyClick(edit, static_cast<Qt::Key>(key));
    QCOMPARE(w.focus()->objectName(), to);
    QCOMPARE(edit->text(), text);  // Enter is never typed into a field
    QVERIFY(w.dlg.isVisible());
    // Even a key that lands on verOK does not accept a row.
    QCOMPARE(w.dlg.entry().rowCount(), 0);
}

// The picker lists 1910 and then 3010, so item 1 is 3010. Choosing it fills the account, its name
// and its balance of 20.00, and moves the focus on to the side field.
void VoucherWindowTest::doubleClickPicksAccount() {
    OpenBase base;
    base.addAccount("1910", "Kassa", 10);
    base.addAccount("3010", "Intakt", 20);
    VoucherWindow w;
    QString caption;
    // ModalScript answers the modal picker. shown counts how many dialogs it handled.
    ModalScript script({[&](QDialog& d) {
        auto& f = dynamic_cast<registers::TEPickForm&>(d);
        caption = d.windowTitle();
        f.EPickListBox->item(1)->setSelected(true);
        QTest::mouseClick(f.okBtn, Qt::LeftButton);
        return d.result();
    }});
    // The single click gives the field focus before the double click opens the picker.
    QTest::mouseClick(w.dlg.kontobet, Qt::LeftButton);
    QTest::mouseDClick(w.dlg.kontobet, Qt::LeftButton);
    QCOMPARE(script.shown, 1);
    QCOMPARE(caption, QString("visar konton"));
    QCOMPARE(w.dlg.kontobet->text(), QString("3010"));
    QCOMPARE(w.dlg.kontotext->text(), QString("Intakt"));
    QCOMPARE(w.dlg.edkontosaldo->text(), QString("20.00"));
    QCOMPARE(w.focus(), static_cast<QWidget*>(w.dlg.eddebkred));
}

// The chart button opens the same picker, but the choice of 3010 is only shown to the user. The
// account field keeps 1910, and the posting goes there.
void VoucherWindowTest::chartForInformationKeepsTheAccount() {
    OpenBase base;
    base.addAccount("1910", "Kassa");
    base.addAccount("3010", "Intakt");
    VoucherWindow w;
    w.press(Qt::Key_Return);
    w.type("1910");
    ModalScript script({[&](QDialog& d) {
        dynamic_cast<registers::TEPickForm&>(d).EPickListBox->item(1)->setSelected(true);  // 3010
        QTest::mouseClick(dynamic_cast<registers::TEPickForm&>(d).okBtn, Qt::LeftButton);
        return d.result();
    }});
    QTest::mouseClick(w.dlg.kplanBtn, Qt::LeftButton);
    QCOMPARE(script.shown, 1);
    Retype(w.dlg.eddebkred, "+");
    Retype(w.dlg.edversumma, "5");
    QTest::mouseClick(w.dlg.verOK, Qt::LeftButton);
    QCOMPARE(w.cell(0, 1), QString("1910"));  // posted where the window says
    QVERIFY(OpenBase::findAccount("1910"));
    QCOMPARE(A(bf::Konto.debet), 5.0);
    QVERIFY(OpenBase::findAccount("3010"));
    QCOMPARE(A(bf::Konto.debet), 0.0);
}

// The side is set to "+" first, so the change to "-" comes from the account's default side.
void VoucherWindowTest::defaultSideOfAccount() {
    OpenBase base;
    base.addAccount("2440", "Skuld", 0, '-');
    base.addAccount("1910", "Kassa", 0, ' ');
    VoucherWindow w;
    Retype(w.dlg.eddebkred, "+");
    Retype(w.dlg.kontobet, "2440");
    QCOMPARE(w.dlg.eddebkred->text(), QString("-"));
    // The replaced side is left selected, so the next typed sign overwrites it.
    QVERIFY(w.dlg.eddebkred->hasSelectedText());
    Retype(w.dlg.kontobet, "1910");  // no default side: the field keeps its sign
    QCOMPARE(w.dlg.eddebkred->text(), QString("-"));
}

// The template holds lines starting with ";", a name line with #MONTH, and rows of account, amount
// and side. #MONTH becomes "Mars" for the March clock date, and the ";" line before a row is shown
// as the status.
void VoucherWindowTest::templateWithMonth() {
    OpenBase base;  // the clock says 2024-03-15
    base.addAccount("1910", "Kassa", 0, '+');
    base.addAccount("7010", "Lon", 0, '-');
    const std::string file = base.dir.str() + "/lon.ver";
    WriteFile(file, text::Utf8ToAnsi("; mall för lön\r\nLön #MONTH ersättning\r\n; kassan\r\n7010,250,+\r\n1910,0,-\r\n"));
    std::string startName;
    // The chooser hook receives the start pattern and returns the file. It is cleared after the
    // click so that later code does not reuse it.
    bf::SetTemplateChooser([&](QWidget*, const std::string& start) {
        startName = start;
        return file;
    });
    VoucherWindow w;
    QTest::mouseClick(w.dlg.playverBtn, Qt::LeftButton);
    bf::SetTemplateChooser({});
    QCOMPARE(startName, base.dir.str() + "/*.ver");
    QVERIFY(w.dlg.playfile());
    QCOMPARE(w.dlg.vernamn->text(), U("Lön Mars"));
    QCOMPARE(w.dlg.kontobet->text(), QString("7010"));
    QCOMPARE(w.dlg.eddebkred->text(), QString("+"));  // the template's side, not the account's
    QCOMPARE(w.dlg.edversumma->text(), QString("250.00"));
    QCOMPARE(StatusOf(&w.dlg), U("; kassan"));
    QCOMPARE(w.focus(), static_cast<QWidget*>(w.dlg.verOK));  // an amount: ready to accept

    // Enter accepts the 7010 row and loads the next template row. Its amount 0 leaves the amount
    // field selected, so the typed "250" replaces it.
    w.press(Qt::Key_Return);
    QCOMPARE(w.dlg.kontobet->text(), QString("1910"));
    QCOMPARE(w.focus(), static_cast<QWidget*>(w.dlg.edversumma));  // amount 0: the user types it
    QVERIFY(w.dlg.edversumma->hasSelectedText());
    w.type("250");
    w.press(Qt::Key_Return);
    w.press(Qt::Key_Return);
    // After the last template row is accepted, playfile reports false, and 250 debit against 250
    // credit balances.
    QVERIFY(!w.dlg.playfile());  // the file has ended
    QCOMPARE(w.dlg.edverbalans->text(), QString("0.00"));
    QTest::mouseClick(w.dlg.okBtn, Qt::LeftButton);
    QCOMPARE(w.dlg.result(), static_cast<int>(QDialog::Accepted));
    QVERIFY(FirstVoucher());
    // The stored text is ANSI, so it is compared with the converted string.
    QCOMPARE(bf::Ver.verText.str(), text::Utf8ToAnsi("Lön Mars"));
    QCOMPARE(bf::RowCount(bf::Ver), 2);
}

// Only the amount is retyped on each pass, so accepting a row leaves the account and the side in
// their fields.
void VoucherWindowTest::rowBeyondHundredRefused() {
    OpenBase base;
    base.addAccount("1910", "Kassa");
    VoucherWindow w;
    Retype(w.dlg.kontobet, "1910");
    Retype(w.dlg.eddebkred, "+");
    for (int r = 1; r <= 100; ++r) {
        Retype(w.dlg.edversumma, "1");
        QTest::mouseClick(w.dlg.verOK, Qt::LeftButton);
    }
    QCOMPARE(w.dlg.entry().rowCount(), 100);
    // Row numbers are padded to two digits, as in "01", and the hundredth row shows "100".
    QCOMPARE(w.cell(99, 0), QString("100"));
    const int beeps = base.beeper.count;
    // The 101st row is refused with a beep and a status. The row count, the balance and the
    // account's debit of 100 all stay as they were.
    Retype(w.dlg.edversumma, "1");
    QTest::mouseClick(w.dlg.verOK, Qt::LeftButton);
    QCOMPARE(base.beeper.count, beeps + 1);
    QCOMPARE(StatusOf(&w.dlg), U("verifikationen är full (100 rader)"));
    QCOMPARE(w.dlg.entry().rowCount(), 100);
    QCOMPARE(w.dlg.edverbalans->text(), QString("100.00"));
    QVERIFY(OpenBase::findAccount("1910"));
    QCOMPARE(A(bf::Konto.debet), 100.0);
    // Cancel takes all hundred rows back.
    QTest::mouseClick(w.dlg.cancelBtn, Qt::LeftButton);
    QVERIFY(OpenBase::findAccount("1910"));
    QCOMPARE(A(bf::Konto.debet), 0.0);
}

// The three scripted handlers answer, in this order, the picker, the account register and the
// voucher window.
void VoucherWindowTest::entryPoints() {
    OpenBase base;
    base.addAccount("1910", "Kassa", 5);
    base.addAccount("3010", "Intakt");
    // Loading 1910 into the Konto buffer first gives the check after the picker something to
    // compare against.
    QVERIFY(OpenBase::findAccount("1910"));
    QStringList shown;
    {
        ModalScript script({
            [&](QDialog& d) {  // the chart for information: 3010 chosen
                shown << d.metaObject()->className();
                auto& f = dynamic_cast<registers::TEPickForm&>(d);
                f.EPickListBox->item(1)->setSelected(true);
                QTest::mouseClick(f.okBtn, Qt::LeftButton);
                return d.result();
            },
            [&](QDialog& d) {  // the account register
                shown << d.metaObject()->className() << QString::number(d.findChild<QListWidget*>()->count());
                return static_cast<int>(QDialog::Accepted);
            },
            [&](QDialog& d) {  // the voucher window, cancelled
                shown << d.metaObject()->className();
                d.reject();
                return d.result();
            },
        });
        // The picker returns 2 when the second entry is chosen.
        QCOMPARE(bf::RunAccountPicker(nullptr, "visar konton", true), 2);
        QCOMPARE(bf::Konto.Bet.str(), std::string("1910"));  // information only: the buffer is as it was
        bf::RunAccountRegister(nullptr);
        // The voucher window was rejected, so RunVoucherDialog returns false.
        QVERIFY(!bf::RunVoucherDialog(nullptr));
    }
    QCOMPARE(shown, QStringList({"registers::TEPickForm", "registers::TBfKontoRegForm", "2", "bf::TbfverifikDlg"}));
    // With the base closed, neither entry point shows a dialog. The voucher dialog returns false,
    // and the last message says that no database is selected.
    bf::CloseBase();
    ModalScript none({});
    QVERIFY(!bf::RunVoucherDialog(nullptr));
    bf::RunAccountRegister(nullptr);
    QCOMPARE(none.shown, 0);
    QCOMPARE(text::LastMessage(), std::string("Databas ej vald/ datafiler saknas!"));
}

// QTEST_MAIN supplies main and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(VoucherWindowTest)
#include "voucherwindow_test.moc"
