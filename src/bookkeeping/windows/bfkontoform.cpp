// The account dialog: filling, checks while typing, OK and Cancel.
#include "bookkeeping/windows/bfkontoform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "bookkeeping/accountedit.h"
#include "bookkeeping/bfdata.h"

namespace bf {

namespace {

// The size the dialog is resized to before ScaleForm.
constexpr int ClientWidth = 691;
constexpr int ClientHeight = 224;
// NumberChars sets the spin box's width; the other values are the maximum lengths of the name,
// bank text, side and amount fields.
constexpr int NumberChars = 6;
constexpr int NameLen = 8;
constexpr int SecretLen = 23;
constexpr int SideLen = 2;
constexpr int AmountLen = 10;

using registers::SetHint;
using registers::Ui;
using registers::Ansi;

// A line edit with a name, a maximum length and a hint, as every text field of the dialog is made.
QLineEdit* edit(QWidget* parent, const char* name, int maxLength, const char* hint) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    SetHint(e, hint);
    return e;
}

// Debit, credit and closing balance are read-only and disabled, so only fillControls ever writes
// them.
QLineEdit* shownAmount(QWidget* parent, const char* name, const char* hint) {
    QLineEdit* e = edit(parent, name, AmountLen, hint);
    e->setReadOnly(true);
    e->setEnabled(false);
    return e;
}

// The field colours of an editable and of a locked number field.
void SetFieldColour(QWidget* w, bool editable) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, editable ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::ToolTipBase));
    w->setPalette(p);
}

}  // namespace

// tmpKonto copies the Konto buffer as it is at construction, for Cancel. ownRec is 0 when adding;
// otherwise it is the buffer's record, which CheckAccountNumber skips at OK.
TkontoDlg::TkontoDlg(QWidget* AOwner, bool add)
    : TEDialog(AOwner), adding(add), ownRec(add ? 0 : KontoState.rec), tmpKonto(Konto) {
    setObjectName("kontoDlg");
    setWindowTitle("konto");

    kontonummer = new QSpinBox(this);
    kontonummer->setObjectName("kontonummer");
    // The spin box accepts only numbers from 0 to MaxAccountNumber.
    kontonummer->setRange(0, MaxAccountNumber);
    kontonummer->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Wide enough for six digits plus about four digits' width for the arrows.
    kontonummer->setMinimumWidth(kontonummer->fontMetrics().horizontalAdvance('0') * (NumberChars + 4));
    SetHint(kontonummer, "ange kontnumret i siffror");
    kontotext = edit(this, "kontotext", NameLen, "kontonumret i text ");
    secrettext = edit(this, "secrettext", SecretLen, "kontonumrets banknummer eller liknande");
    debetkredit = edit(this, "debetkredit", SideLen,
                       "ange ev. littera för att skilja på flera blanketter med samma betalningsmottagare");
    edbudget = edit(this, "edbudget", AmountLen, "budget för perioden");
    edinsaldo = edit(this, "edinsaldo", AmountLen, "ingående saldo för kontot");
    eddebet = shownAmount(this, "eddebet", "debet för kontot");
    edkredit = shownAmount(this, "edkredit", "kredit för kontot");
    edutsaldo = shownAmount(this, "edutsaldo", "utgående saldo för kontot");
    BitBtn1 = new QPushButton("ok", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    SetHint(BitBtn1, "spara aktuell blankett i  registret och återvänd");
    BitBtn2 = new QPushButton("avbryt", this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setAutoDefault(false);

    auto* grid = new QGridLayout;
    // Column c takes grid columns 2c (label) and 2c+1 (field), so numbers and texts sit on the
    // left and amounts on the right.
    auto place = [this, grid](int row, int column, const char* label, QWidget* w) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, column * 2);
        grid->addWidget(w, row, column * 2 + 1);
    };
    place(0, 0, "kontonummer", kontonummer);
    place(1, 0, "kontonamn", kontotext);
    place(2, 0, "banknummer", secrettext);
    place(3, 0, "+/-", debetkredit);
    place(0, 1, "budget", edbudget);
    place(1, 1, "ingående saldo", edinsaldo);
    place(2, 1, "debet", eddebet);
    place(3, 1, "kredit", edkredit);
    place(4, 1, "utgående saldo", edutsaldo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(ClientWidth, ClientHeight);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    // Each change re-checks its field while the user types; see the handlers below.
    connect(kontonummer, &QSpinBox::textChanged, this, [this] { kontonummerChange(); });
    connect(debetkredit, &QLineEdit::textChanged, this, [this] { debetkreditChange(); });
    for (QLineEdit* amount : {edbudget, edinsaldo, eddebet, edkredit, edutsaldo})
        connect(amount, &QLineEdit::textChanged, this, [this] { edbudgetChange(); });

    ScaleForm();  // FormCreate
}

// The controls are filled on each show rather than at construction, so they reflect the Konto
// buffer at that moment.
void TkontoDlg::showEvent(QShowEvent* e) {
    TEDialog::showEvent(e);
    FormShow();
}

void TkontoDlg::FormShow() {
    fillControls();
    // Only a new account's number can be edited; a changed account keeps its number and its key,
    // and the locked field gets the locked colour.
    kontonummer->setEnabled(adding);
    SetFieldColour(kontonummer, adding);
    if (adding)
        focusField(kontonummer);
    else
        focusField(kontotext);
}

void TkontoDlg::fillControls() {
    // While filling_ is set, the textChanged signals that setValue and setText fire make the
    // handlers return at once, so filling never refuses a field or clears the status.
    filling_ = true;
    const AccountFields f = AccountFieldsOf(Konto);
    kontonummer->setValue(AccountNumberValue(f.number));
    kontotext->setText(Ui(f.name));
    secrettext->setText(Ui(f.secret));
    debetkredit->setText(Ui(f.side));
    edbudget->setText(Ui(f.budget));
    edinsaldo->setText(Ui(f.inSaldo));
    edutsaldo->setText(Ui(f.utSaldo));
    eddebet->setText(Ui(f.debet));
    edkredit->setText(Ui(f.kredit));
    filling_ = false;
}

// ---- checks while typing ---------------------------------------------------------------

void TkontoDlg::kontonummerChange() {
    // A locked number field, that is a changed account, is not checked.
    if (filling_ || !kontonummer->isEnabled()) return;
    // cleanText is the spin box's text without prefix, suffix and spaces; a valid number clears
    // the status text, and an invalid one is refused with the allowed range.
    if (AccountNumberTextOk(Ansi(kontonummer->cleanText())))
        setStatusText("");
    else
        refuse(kontonummer, AccountNumberRangeText());
}

void TkontoDlg::debetkreditChange() {
    if (filling_) return;
    if (AccountSideTextOk(Ansi(debetkredit->text())))
        setStatusText("");
    else
        refuse(debetkredit, AccountSideRuleText());
}

void TkontoDlg::edbudgetChange() {
    if (filling_) return;
    if (BudgetTextOk(Ansi(edbudget->text())))
        setStatusText("");
    else
        refuse(edbudget, BudgetRangeText());
}

// ---- OK and Cancel ---------------------------------------------------------------------------

void TkontoDlg::BitBtn1Click() {
    // The number is taken from the spin box text and written back through std::to_string, so the
    // stored number is in plain decimal form.
    const std::int32_t v = AccountNumberValue(Ansi(kontonummer->cleanText()));
    // A changed account keeps its number and its key: the check passes over
    // the account itself.
    if (const std::string clash = CheckAccountNumber(v, ownRec); !clash.empty()) {
        refuse(kontonummer, clash);
        return;
    }
    // Only the editable fields are passed on; debit, credit and closing balance are not read back
    // from the dialog.
    AccountFields f;
    f.number = std::to_string(v);
    f.name = Ansi(kontotext->text());
    f.secret = Ansi(secrettext->text());
    f.side = Ansi(debetkredit->text());
    f.budget = Ansi(edbudget->text());
    f.inSaldo = Ansi(edinsaldo->text());
    std::string why;
    // StoreAccountFields writes into Konto and names the field that failed, with its reason in
    // why; that field is refused and the dialog stays open. None accepts, and the register then
    // commits the buffer.
    switch (StoreAccountFields(f, Konto, why)) {
        case AccountField::None: done(Accepted); return;
        case AccountField::Budget: refuse(edbudget, why); return;
        case AccountField::InSaldo: refuse(edinsaldo, why); return;
        case AccountField::Number: refuse(kontonummer, why); return;
    }
}

void TkontoDlg::BitBtn2Click() {
    // Konto gets back the copy taken at construction, undoing any change the dialog made to the
    // buffer.
    Konto = tmpKonto;
    done(Rejected);
}

// Escape and closing the window restore the buffer as Cancel does.
void TkontoDlg::reject() { BitBtn2Click(); }

}  // namespace bf
