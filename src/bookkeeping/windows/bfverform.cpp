// The voucher window: controls, grid, keyboard movement, picker and
// template play over the voucher entry.
#include "bookkeeping/windows/bfverform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "bookkeeping/bfdata.h"
#include "bookkeeping/windows/bfwindows.h"
#include "config/glodefs.h"
#include "bookkeeping/windows/bfpick.h"
#include "exchange/ixport.h"
#include "ui/ixportdialog.h"
#include "text/codepage.h"

namespace bf {

namespace {

// The window's starting client size; resize() gets it after the layout is built, and FormCreate's
// ScaleForm runs later still.
constexpr int ClientWidth = 538;
constexpr int ClientHeight = 448;
// Column widths are written at scale 100 and scaled as width * frame::FrameScale / 100 in integer
// arithmetic, e.g. at FrameScale 125 the "namn" column's 129 becomes 16125 / 100 = 161 pixels.
constexpr int DesignScale = 100;
// These lengths are each field's maxLength and also size it: at a char width of 7, AmountLen 14
// gives 7 * (14 + 1) + 12 = 117 pixels minimum.
constexpr int VerNrLen = 5;
constexpr int DateLen = 10;
constexpr int VoucherTextLen = 25;
constexpr int AmountLen = 14;
constexpr int AccountLen = 4;
constexpr int AccountNameLen = 8;
constexpr int SideLen = 1;
constexpr int FieldFrameWidth = 12;  // a line edit's frame and inner margins
constexpr const char* ZeroAmount = "0.00";
// The picker takes Windows-1252 text, so this caption goes through Utf8ToAnsi at each use.
constexpr const char* PickCaption = "visar konton";
// Serves both as the open dialog's filter and as the tail of the start name built in
// playverBtnClick.
constexpr const char* TemplatePattern = "*.ver";
constexpr const char* TemplateExtension = "ver";

// One width and one heading per grid column, in the same order; GridColumns fixes both arrays at
// six entries.
constexpr int ColumnWidths[GridColumns] = {32, 51, 129, 106, 37, 91};
constexpr const char* ColumnHeadings[GridColumns] = {"rad", "konto", "namn", "ksaldo", "+/-", "vsumma"};

using registers::Ansi;
using registers::SetHint;
using registers::Ui;

// The export file's open dialog, starting at startName; the configuration's
// export folder is not changed by it.
std::string DefaultChooser(QWidget* owner, const std::string& startName) {
    std::string folder = startName;
    std::string fileName;
    // A false return, such as a cancelled dialog, gives an empty name, which playverBtnClick takes
    // as giving up.
    if (!settings::ChooseIxportFile(owner, reports::IxportOpenMode, TemplatePattern, TemplateExtension, folder,
                                    fileName))
        return {};
    return fileName;
}

// A function-local static gives one chooser for the whole program; it stays empty until
// SetTemplateChooser fills it, and while empty playverBtnClick falls back to DefaultChooser.
TemplateChooser& chooser() {
    static TemplateChooser c;
    return c;
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The cursor's place in a field as a key sees it: the start of a selection,
// else the cursor.
int CursorPlace(const QLineEdit* field) {
    // With "1930" fully selected the selection start is 0, so moveByKey sees atStart true and
    // atEnd false (0 is not 4): Left leaves the field, Right does not.
    return field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
}

}  // namespace

// Passing an empty std::function makes chooser() test false, which brings the file dialog back.
void SetTemplateChooser(TemplateChooser c) { chooser() = std::move(c); }

// buildControls must run first: FormCreate writes headings, widths and values into the widgets it
// creates.
TbfverifikDlg::TbfverifikDlg(QWidget* owner) : TEDialog(owner) {
    setObjectName("bfverifikDlg");
    setWindowTitle("inmating verifikation");
    buildControls();
    FormCreate();
}

// A file still being played is closed with the player; an entry that was
// neither stored nor cancelled takes its rows back.
TbfverifikDlg::~TbfverifikDlg() = default;

// ---- controls ---------------------------------------------------------------------------

void TbfverifikDlg::buildControls() {
    // Each labelled field takes two grid rows, label at row * 2 and edit at row * 2 + 1. The
    // second row of fields therefore sits in grid rows 2 and 3, and verOK at (3, 5) lands next to
    // edversumma in column 4.
    auto* fields = new QGridLayout;
    auto labelled = [this, fields](const char* name, const char* label, const char* hint, int maxLength,
                                   bool readOnly, int row, int column) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(maxLength);
        e->setReadOnly(readOnly);
        // Wide enough for its longest value (the window scale scales it).
        const QFontMetrics metrics = e->fontMetrics();
        // Taking the wider of the average width and the width of '0' keeps amounts and numbers
        // from being clipped in fonts whose digits are wider than average.
        const int charWidth = std::max(metrics.averageCharWidth(), metrics.horizontalAdvance(QChar('0')));
        e->setMinimumWidth(charWidth * (maxLength + 1) + FieldFrameWidth);
        SetHint(e, hint);
        auto* l = new QLabel(QString::fromUtf8(label), this);
        l->setBuddy(e);
        fields->addWidget(l, row * 2, column);
        fields->addWidget(e, row * 2 + 1, column);
        return e;
    };
    // The read-only fields (number, date, balance, account name, account balance) change only
    // through showEntry; the user types only into vernamn, kontobet, eddebkred and edversumma.
    edverNr = labelled("edverNr", "verNr", "verifikat nummer xxxxx", VerNrLen, true, 0, 0);
    edverdatum = labelled("edverdatum", "datum", "dagens datum är verifikationsdatum", DateLen, true, 0, 1);
    vernamn = labelled("vernamn", "verifikatnamn", "verifikatets namn", VoucherTextLen, false, 0, 2);
    edverbalans = labelled("edverbalans", "verif.balans",
                           "här ska det bli noll för att verifikationen ska balansera riktigt, det går inte att "
                           "avsluta förrän så sker",
                           AmountLen, true, 0, 3);
    kontobet = labelled("kontobet", "konto", "kontobeteckningen (dubbelklicka för att välja konto)", AccountLen,
                        false, 1, 0);
    kontotext = labelled("kontotext", "kontonamn", "kontonamnet", AccountNameLen, true, 1, 1);
    edkontosaldo = labelled("edkontosaldo", "kontosaldo", "kontosaldo före inmatingen", AmountLen, true, 1, 2);
    eddebkred = labelled("eddebkred", "+/-/=",
                         "ange här om summan som inmatas i nästa steg är debet eller kredit med plus (+) och "
                         "minus(-), balansera verifiktationen med ett lika med tecken (=)(*)",
                         SideLen, false, 1, 3);
    edversumma = labelled("edversumma", "summa", "ange här summan som gäller för kontot", AmountLen, false, 1, 4);
    verOK = new QPushButton("ok", this);
    verOK->setObjectName("verOK");
    SetHint(verOK, "klicka för att acceptera och färdigställa radens inmatning");
    fields->addWidget(verOK, 3, 5);

    // The grid has all MaxVoucherRows rows from the start. Its cells are not editable and it takes
    // no focus, so the keyboard stays in the entry fields.
    StringGrid1 = new QTableWidget(GridRows, GridColumns, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setFocusPolicy(Qt::NoFocus);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid1->verticalHeader()->hide();

    okBtn = new QPushButton("OK", this);
    okBtn->setObjectName("okBtn");
    SetHint(okBtn, "acceptera inmatad verifikation och spara och återvänd");
    cancelBtn = new QPushButton("Avbryt", this);
    cancelBtn->setObjectName("cancelBtn");
    kplanBtn = new QPushButton("kplan", this);
    kplanBtn->setObjectName("kplanBtn");
    SetHint(kplanBtn, "visar kontoplanen som information");
    playverBtn = new QPushButton("spela", this);
    playverBtn->setObjectName("playverBtn");
    SetHint(playverBtn, "välj och spela upp verifikationsfil");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {okBtn, cancelBtn, kplanBtn, playverBtn}) buttons->addWidget(b);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(StringGrid1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(ClientWidth, ClientHeight);

    // Only these four fields are watched: eventFilter handles their keys, and a double click on
    // kontobet.
    for (QLineEdit* field : {vernamn, kontobet, eddebkred, edversumma}) field->installEventFilter(this);
    // showEntry sets syncing_ while it writes the fields. Without the check, its own setText would
    // feed the shown value back into the entry.
    connect(vernamn, &QLineEdit::textChanged, this, [this] {
        if (!syncing_) entry_.setVoucherText(Ansi(vernamn->text()));
    });
    // kontobetChange and eddebkredChange do their own syncing_ check, because they also redisplay
    // and move focus.
    connect(kontobet, &QLineEdit::textChanged, this, [this] { kontobetChange(); });
    connect(eddebkred, &QLineEdit::textChanged, this, [this] { eddebkredChange(); });
    connect(edversumma, &QLineEdit::textChanged, this, [this] {
        if (!syncing_) entry_.setAmount(Ansi(edversumma->text()));
    });
    connect(verOK, &QPushButton::clicked, this, [this] { verOKClick(); });
    connect(okBtn, &QPushButton::clicked, this, [this] { okBtnClick(); });
    connect(cancelBtn, &QPushButton::clicked, this, [this] { cancelBtnClick(); });
    connect(kplanBtn, &QPushButton::clicked, this, [this] { kplanBtnClick(); });
    connect(playverBtn, &QPushButton::clicked, this, [this] { playverBtnClick(); });
}

void TbfverifikDlg::FormCreate() {
    QStringList headings;
    for (const char* h : ColumnHeadings) headings << QString::fromUtf8(h);
    StringGrid1->setHorizontalHeaderLabels(headings);
    for (int c = 0; c < GridColumns; ++c)
        StringGrid1->setColumnWidth(c, ColumnWidths[c] * frame::FrameScale / DesignScale);
    edverNr->setText(Ui(entry_.voucherNumberText()));
    edverdatum->setText(Ui(entry_.dateText()));
    showEntry();
    ScaleForm();
    // Entry starts in the voucher text field, with no text selected.
    focusOn(EntryField::VoucherText, false);
}

// ---- from the entry to the window ------------------------------------------------------------

void TbfverifikDlg::setField(QLineEdit* field, const std::string& ansi) {
    // Rewriting only changed text keeps the cursor and selection of the field being typed in,
    // since setText moves the cursor to the end.
    const QString shown = Ui(ansi);
    if (field->text() != shown) field->setText(shown);
}

void TbfverifikDlg::showEntry() {
    // The flag covers the whole pass, so no textChanged handler acts on a value that comes from
    // the entry itself.
    syncing_ = true;
    setField(vernamn, entry_.voucherText());
    setField(kontobet, entry_.accountText());
    setField(kontotext, entry_.accountName());
    setField(edkontosaldo, entry_.accountBalanceText());
    setField(eddebkred, entry_.sideText());
    setField(edversumma, entry_.amountText());
    setField(edverbalans, entry_.balanceText());
    syncing_ = false;
}

void TbfverifikDlg::showRows() {
    const auto& rows = entry_.rows();
    // Bounded by both counts, so rows beyond GridRows are never written past the grid's end.
    for (std::size_t i = 0; i < rows.size() && i < GridRows; ++i) {
        const VoucherGridRow& r = rows[i];
        const std::string cells[GridColumns] = {r.rad, r.konto, r.namn, r.ksaldo, r.side, r.vsumma};
        for (int c = 0; c < GridColumns; ++c) {
            const int row = static_cast<int>(i);
            QTableWidgetItem* item = StringGrid1->item(row, c);
            // Cells are created on their first fill and reused on every later showRows.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                StringGrid1->setItem(row, c, item);
            }
            item->setText(Ui(cells[c]));
        }
    }
    // The newest row is selected and scrolled into view: with three rows, row 2.
    if (!rows.empty()) {
        const int last = static_cast<int>(rows.size()) - 1;
        StringGrid1->selectRow(last);
        StringGrid1->scrollToItem(StringGrid1->item(last, 0), QAbstractItemView::EnsureVisible);
    }
}

QWidget* TbfverifikDlg::fieldWidget(EntryField field) const {
    switch (field) {
        case EntryField::VoucherText: return vernamn;
        case EntryField::Account: return kontobet;
        case EntryField::Side: return eddebkred;
        case EntryField::Amount: return edversumma;
        case EntryField::RowOk: return verOK;
    }
    // Reached only for a value outside the enumeration; it falls back to the account field.
    return kontobet;
}

void TbfverifikDlg::focusOn(EntryField field, bool select) { focusField(fieldWidget(field), select); }

// ---- fields ----------------------------------------------------------------------------------

void TbfverifikDlg::kontobetChange() {
    if (syncing_) return;
    // The entry does the lookup. showEntry then shows the resulting name and balance, and focus
    // goes where the entry says.
    entry_.setAccount(Ansi(kontobet->text()));
    showEntry();
    focusOn(entry_.focus(), entry_.selectFocusText());
}

void TbfverifikDlg::kontobetDblClick() {
    std::int32_t rec = -1;
    // Only success is checked here; showPickedAccount makes the entry take the account the picker
    // left current.
    if (!registers::PickOneKonto(this, text::Utf8ToAnsi(PickCaption), rec)) return;
    entry_.showPickedAccount();
    showEntry();
    focusOn(entry_.focus(), entry_.selectFocusText());
}

void TbfverifikDlg::eddebkredChange() {
    if (syncing_) return;
    const std::string typed = Ansi(eddebkred->text());
    // The text is passed whole; setSide decides whether it is a valid side.
    const bool ok = entry_.setSide(typed);
    showEntry();
    // On a rejected side the entry's reason goes to the status line and focus returns where the
    // entry puts it.
    if (!ok) {
        setStatusText(entry_.statusText());
        focusOn(entry_.focus(), entry_.selectFocusText());
    } else if (!typed.empty() && (typed[0] == '=' || typed[0] == '*')) {
        focusOn(entry_.focus(), entry_.selectFocusText());
    }
}

// ---- buttons -----------------------------------------------------------------------------------

void TbfverifikDlg::verOKClick() {
    // A rejected row leaves the grid as it is and shows the entry's reason.
    if (!entry_.acceptRow()) {
        setStatusText(entry_.statusText());
        showEntry();
        focusOn(entry_.focus(), entry_.selectFocusText());
        return;
    }
    // After an accepted row any earlier error text is cleared before the grid and fields are
    // redrawn.
    setStatusText("");
    showRows();
    showEntry();
    focusOn(entry_.focus(), entry_.selectFocusText());
    // While a template plays, each accepted row moves the player on. Its status text is saved
    // first so that only a changed one is shown.
    if (!player_.playing()) return;
    const std::string comment = player_.statusText();
    player_.rowAccepted();
    showEntry();
    if (player_.statusText() != comment) setStatusText(player_.statusText());
    // Focus goes where the player says only while it is still playing; after the last template
    // row, focus stays where the entry put it.
    if (player_.playing()) focusOn(player_.focus(), player_.selectFocusText());
}

void TbfverifikDlg::okBtnClick() {
    // Only entry_.ok() lets the window close with Accepted. A refusal shows a message only when
    // the balance is not zero.
    if (entry_.ok()) {
        done(Accepted);
        return;
    }
    if (entry_.balance() != 0.0) setStatusText(entry_.statusText());
}

void TbfverifikDlg::cancelBtnClick() {
    // The player is stopped first, then the entry takes its rows back, then the window closes as
    // Rejected.
    player_.stop();
    entry_.cancel();
    done(Rejected);
}

// Escape and closing the window both call reject, so every way out without OK goes through
// cancelBtnClick.
void TbfverifikDlg::reject() { cancelBtnClick(); }

void TbfverifikDlg::kplanBtnClick() {
    // For information only: the account the entry works on stays current.
    RunAccountPicker(this, text::Utf8ToAnsi(PickCaption), true);
}

void TbfverifikDlg::playverBtnClick() {
    const std::string startName = DataDirectory() + "/" + TemplatePattern;
    const std::string fileName = chooser() ? chooser()(this, startName) : DefaultChooser(this, startName);
    if (fileName.empty()) return;
    // When the file cannot be started, the reason is in the last message, which showLastMessage
    // shows.
    if (!player_.start(fileName)) {
        showLastMessage();
        return;
    }
    showEntry();
    if (!player_.statusText().empty()) setStatusText(player_.statusText());
    focusOn(player_.focus(), player_.selectFocusText());
}

// ---- keyboard ----------------------------------------------------------------------------------

bool TbfverifikDlg::eventFilter(QObject* watched, QEvent* e) {
    // The double click is consumed, so the field does not also select a word.
    if (watched == kontobet && e->type() == QEvent::MouseButtonDblClick) {
        kontobetDblClick();
        return true;
    }
    // Only key presses are handled below; every other event goes to the base filter.
    if (e->type() != QEvent::KeyPress) return TEDialog::eventFilter(watched, e);
    auto* field = qobject_cast<QLineEdit*>(watched);
    auto* key = static_cast<QKeyEvent*>(e);
    if (field == nullptr) return TEDialog::eventFilter(watched, e);
    // QObject::event is public where QWidget::event is protected. The cast lets the filter hand
    // the key to the field directly, and virtual dispatch still reaches QLineEdit.
    if (field == eddebkred && (key->modifiers() & Qt::KeypadModifier) &&
        (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus)) {
        // The sign is typed into the side field, then the amount comes next.
        static_cast<QObject*>(field)->event(e);
        focusField(edversumma);
        return true;
    }
    // A key that moves focus is consumed and never reaches the field.
    if (moveByKey(field, key->key(), key->modifiers())) return true;
    // Enter is never typed into a field (and never reaches a default button).
    return IsEnter(key->key()) || TEDialog::eventFilter(watched, e);
}

// The movement table: the field to go to from `field` by `key`, if any.
bool TbfverifikDlg::moveByKey(QLineEdit* field, int key, Qt::KeyboardModifiers) {
    // Both tests use CursorPlace, so a selection counts from its start.
    const bool atStart = CursorPlace(field) == 0;
    const bool atEnd = CursorPlace(field) == field->text().size();
    QWidget* to = nullptr;
    // For example, Right at the end of kontobet goes to eddebkred; Up from eddebkred or edversumma
    // goes to vernamn. Down only works from vernamn.
    if (field == vernamn) {
        if (IsEnter(key) || key == Qt::Key_Down || (key == Qt::Key_Left && atStart) || (key == Qt::Key_Right && atEnd))
            to = kontobet;
    } else if (field == kontobet) {
        if (IsEnter(key) || (key == Qt::Key_Right && atEnd)) to = eddebkred;
        if ((key == Qt::Key_Left && atStart) || key == Qt::Key_Up) to = vernamn;
    } else if (field == eddebkred) {
        if (IsEnter(key) || (key == Qt::Key_Right && atEnd)) to = edversumma;
        if (key == Qt::Key_Left && atStart) to = kontobet;
        if (key == Qt::Key_Up) to = vernamn;
    } else if (field == edversumma) {
        if (IsEnter(key) || (key == Qt::Key_Right && atEnd)) to = verOK;
        if (key == Qt::Key_Left && atStart) to = eddebkred;
        if (key == Qt::Key_Up) to = vernamn;
    }
    // Keys with no entry in the table return false and reach the field as usual.
    if (to == nullptr) return false;
    focusField(to);
    return true;
}

}  // namespace bf
