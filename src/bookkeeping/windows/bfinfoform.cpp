// The base-information dialog: name, period, sum groups; new base or
// changed information.
#include "bookkeeping/windows/bfinfoform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "bookkeeping/baseops.h"
#include "bookkeeping/bfdata.h"
#include "bookkeeping/windows/groupdef.h"
#include "bookkeeping/windows/bfpick.h"
#include "text/codepage.h"
#include "text/tider.h"

namespace bf {

namespace {

// The size the dialog is resized to before ScaleForm adjusts it.
constexpr int ClientWidth = 574;
constexpr int ClientHeight = 401;
// Maximum lengths: 26 characters for the name, 10 for a date (yyyy-mm-dd fills exactly ten), 255
// for the account list of one sum group.
constexpr int NameLen = 26;
constexpr int DateLen = 10;
constexpr int GroupDefLen = 255;

using registers::Ansi;
using registers::SetHint;
using registers::Ui;

// The captions of Button1..Button8 as the form has them.
constexpr const char* ButtonCaptions[SumGroupButtons] = {" 1 ", " 2 ", " 3", " 4 ", " 5", " 6", " 7", "8"};

// Makes a date field with the input mask DateMask, so only digits can be typed and the dashes stay
// in place, capped at DateLen characters.
QLineEdit* dateField(QWidget* parent, const char* name, const char* hint) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setInputMask(DateMask);
    e->setMaxLength(DateLen);
    SetHint(e, hint);
    return e;
}

// The definitions of groups 1..8 put in place for the time of a pick, so
// that the accounts the dialog shows for a group open selected; the
// buffer's own definitions come back afterwards.
class GroupsShown {
public:
    // Field g-1 holds group g, because the field array starts at group 1; group 0 is neither saved
    // nor replaced.
    explicit GroupsShown(const std::array<QLineEdit*, SumGroupButtons>& fields) {
        for (int g = 1; g < GroupCount; ++g) {
            saved_[static_cast<std::size_t>(g)] = BfInfo.grpDef[g].str();
            BfInfo.grpDef[g] = Ansi(fields[static_cast<std::size_t>(g - 1)]->text());
        }
    }
    // Runs when the pick scope in PickGroup closes, so the buffer gets its own definitions back
    // before the new definition is built.
    ~GroupsShown() {
        for (int g = 1; g < GroupCount; ++g) BfInfo.grpDef[g] = saved_[static_cast<std::size_t>(g)];
    }
    GroupsShown(const GroupsShown&) = delete;
    GroupsShown& operator=(const GroupsShown&) = delete;

private:
    // Indexed by group number, so element 0 stays empty.
    std::array<std::string, GroupCount> saved_;
};

}  // namespace

// Any digit counts as typed input. A field with only the mask's dashes gives the empty string;
// anything else is returned unchanged.
std::string DateFieldText(const QLineEdit* field) {
    const QString t = field->text();
    const bool typed = std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
    return typed ? Ansi(t) : std::string();
}

// Builds every widget first and then calls FormCreate, which needs the fields in place to fill
// them from BfInfo.
TInputIForm::TInputIForm(QWidget* AOwner, bool add) : TEDialog(AOwner), adding(add) {
    setObjectName("InputIForm");
    setWindowTitle(QString::fromUtf8("bokföring"));

    editName = new QLineEdit(this);
    editName->setObjectName("editName");
    editName->setMaxLength(NameLen);
    SetHint(editName, "namn eller företag för bokföringsbasen");
    frDatum = dateField(this, "frDatum", "starta bokföringen  from och med detta datum yyyy-mm-dd");
    toDatum = dateField(this, "toDatum", "sluta bokföringen detta datum yyyy-mm-dd");

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QString::fromUtf8("företag/namn"), this), 0, 0);
    top->addWidget(editName, 1, 0);
    top->addWidget(frDatum, 1, 1);
    top->addWidget(toDatum, 1, 2);

    auto* groups = new QGridLayout;
    // Button i picks group i+1, and field i shows it; the lambda captures g = i+1 by value, so
    // each button keeps its own group number.
    for (int i = 0; i < SumGroupButtons; ++i) {
        QPushButton* b = new QPushButton(QString::fromUtf8(ButtonCaptions[i]), this);
        b->setObjectName(QString("Button%1").arg(i + 1));
        // With auto-default off, Enter in a group row still reaches the default OK button.
        b->setAutoDefault(false);
        QLineEdit* e = new QLineEdit(this);
        e->setObjectName(QString("etSummaGrupp%1").arg(i + 1));
        // Read-only because a definition changes only through PickGroup; the tooltip colour below
        // marks the field as not typed in.
        e->setReadOnly(true);
        e->setMaxLength(GroupDefLen);
        e->setFocusPolicy(Qt::ClickFocus);  // no tab stop
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QPalette().color(QPalette::ToolTipBase));
        e->setPalette(p);
        SetHint(e, "valda konton i summagruppen");
        groups->addWidget(b, i, 0);
        groups->addWidget(e, i, 1);
        Button[static_cast<std::size_t>(i)] = b;
        etSummaGrupp[static_cast<std::size_t>(i)] = e;
        connect(b, &QPushButton::clicked, this, [this, g = i + 1] { PickGroup(g); });
    }

    okBitBtn = new QPushButton("OK", this);
    okBitBtn->setObjectName("okBitBtn");
    okBitBtn->setDefault(true);
    cancelBitBtn = new QPushButton("Avbryt", this);
    cancelBitBtn->setObjectName("cancelBitBtn");
    cancelBitBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okBitBtn);
    buttons->addWidget(cancelBitBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(ClientWidth, ClientHeight);

    connect(okBitBtn, &QPushButton::clicked, this, [this] { okBitBtnClick(); });
    connect(cancelBitBtn, &QPushButton::clicked, this, [this] { cancelBitBtnClick(); });
    FormCreate();
}

// When changing, the fields show the open base's BfInfo as it is; when adding, they show the
// cleared buffer.
void TInputIForm::FormCreate() {
    if (adding) {
        // The open base goes back to its record before the buffer is
        // cleared for the new one; clearing first would write the defaults
        // over the open base's information.
        CloseBase();
        InfoClear();
    }
    editName->setText(Ui(BfInfo.namn.str()));
    frDatum->setText(Ui(BfInfo.fromDatum.str()));
    toDatum->setText(Ui(BfInfo.tomDatum.str()));
    // Group g shows in field g-1; group 0 has no field.
    for (int g = 1; g < GroupCount; ++g) etSummaGrupp[static_cast<std::size_t>(g - 1)]->setText(Ui(BfInfo.grpDef[g].str()));
    ScaleForm();
}

// Numbers outside 1..8 are ignored.
void TInputIForm::PickGroup(int g) {
    if (g < 1 || g > SumGroupButtons) return;
    std::vector<std::string> bets;
    bool chosen = false;
    {
        const GroupsShown shown(etSummaGrupp);
        // Multi-select and sorted, with g as param, so the accounts already listed in the field
        // open selected.
        registers::TKontoPick pick(this, text::Utf8ToAnsi("välj konto(n)"), g, true, true);
        chosen = pick.execute();
        // Each GetPickData call reads the next chosen account into the Konto buffer until it
        // returns a negative number; nothing is gathered when the pick was cancelled.
        for (int i = 0; chosen && pick.GetPickData(i) >= 0; ++i) bets.push_back(Konto.Bet.str());
    }
    // The new definition stays in the dialog until OK stores it.
    if (chosen) etSummaGrupp[static_cast<std::size_t>(g - 1)]->setText(Ui(BuildGroupDefinition(bets)));
}

// Collects the fields, with groups indexed 1..8 as in BfInfo and group 0 left out. Then it makes a
// new base or changes the open one. On failure it beeps and shows the last message, and the dialog
// stays open for another try.
void TInputIForm::okBitBtnClick() {
    BaseInfoInput input;
    input.name = Ansi(editName->text());
    input.from = DateFieldText(frDatum);
    input.to = DateFieldText(toDatum);
    for (int g = 1; g < GroupCount; ++g)
        input.groups[static_cast<std::size_t>(g)] = Ansi(etSummaGrupp[static_cast<std::size_t>(g - 1)]->text());
    const bool stored = adding ? NewBase(input) : ChangeBaseInfo(input);
    if (stored) {
        done(Accepted);
        return;
    }
    text::Beep();
    showLastMessage();
}

// When adding, FormCreate closed the base; reopening the stored base here puts back the base that
// was current before.
void TInputIForm::cancelBitBtnClick() {
    if (!BaseOpen) OpenStoredBase();
    done(Rejected);
}

// Escape and the close button take this path too, so the base is reopened on every way out except
// OK.
void TInputIForm::reject() { cancelBitBtnClick(); }

}  // namespace bf
