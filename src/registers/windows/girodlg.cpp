// The giro dialogs and the pictures of their paper forms.
#include "registers/windows/girodlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "config/glodefs.h"
#include "registers/giroprint.h"
#include "registers/labels.h"
#include "registers/labelprint.h"
#include "registers/windows/labelhost.h"
#include "text/codepage.h"

namespace registers {

namespace {

constexpr const char* GiroTitle = "giroblanketter";
// The littera is never printed; its field sits in a free corner of every form.
constexpr LabelRect LitteraPlace{1880, -880, 2000, -950};
// The number field is drawn with boxes for ten characters.
constexpr int NumberBoxCount = 10;
constexpr int CaptionHeight = 34;  // tenths of a millimetre above a box
constexpr int CaptionPixels = 9;

struct KindLook {
    const char* caption;
    const char* heading;
    QColor paper;
    QColor ink;
};

// Any kind other than plusgiro or postgiro gets the bankgiro look.
KindLook Look(Tgirotyp kind) {
    switch (kind) {
        case plusgiro: return {"plusgiroblankett", "PLUSGIRO  inbetalning / girering", QColor(0xFF, 0xF3, 0xC4), QColor(0xA0, 0x70, 0x10)};
        case postgiro: return {"postgiroblankett", "POSTGIRO  inbetalning", QColor(0xFF, 0xE4, 0xCC), QColor(0xB0, 0x50, 0x10)};
        default: return {"bankgiro", "BANKGIRO  inbetalning / girering", QColor(0xE2, 0xEE, 0xFA), QColor(0x20, 0x50, 0x90)};
    }
}

const char* FieldCaption(GiroFieldId f, Tgirotyp kind) {
    switch (f) {
        case GiroFieldId::Message: return "Meddelande till betalningsmottagaren";
        case GiroFieldId::Address: return "Betalningsmottagarens adress";
        case GiroFieldId::Number:
            // The number and own-account captions depend on the kind.
            return kind == bankgiro ? "Till bankgironummer" : kind == plusgiro ? "Till plusgirokonto" : "Till postgirokonto";
        case GiroFieldId::Payee: return "Betalningsmottagare";
        case GiroFieldId::OwnAccount: return kind == bankgiro ? "Från bankgironummer" : "Eget konto";
        case GiroFieldId::Amount: return "Kronor                öre";
        case GiroFieldId::Reference: return "Referens";
    }
    // Reached only for a value outside the enum.
    return "";
}

// The boxes a boxed field has on the paper: as many as its longest text.
std::vector<CharacterBox> PaperBoxes(const GiroFieldPlace& p) {
    // Turns the place's y-down measures into a y-up rectangle by negation. For example, y 100 and
    // height 50 give top -100 and bottom -150.
    const LabelRect box{p.x, -p.y, p.x + p.width, -p.y - p.height};
    switch (p.drawing) {
        case GiroDrawing::NumberBoxes: return CharacterBoxes(std::string(NumberBoxCount, '0'), box, p.drawing);
        case GiroDrawing::PostgiroAmount:
        // Both amount layouts are sized by a nine-character sample, so the boxes fit the widest
        // amount text.
        case GiroDrawing::PlusgiroAmount: return CharacterBoxes("999999.99", box, p.drawing);
        default: return {};
    }
}

// The place of a field's control on the form, in tenths of a millimetre (y up).
LabelRect ControlPlace(const GiroFieldPlace& p) {
    const std::vector<CharacterBox> boxes = PaperBoxes(p);
    if (boxes.empty()) return {p.x, -p.y, p.x + p.width, -p.y - p.height};
    // For a boxed field, the control covers from the last box's left edge to the field's right
    // edge. The other boxes stay visible in the picture around it.
    return {boxes.back().box.left, -p.y, p.x + p.width, -p.y - p.height};
}

QRect Pixels(const LabelRect& r, double scale) {
    // The y values are negated back to pixels going down. One is subtracted because QRect's
    // two-point form includes its corner. For example, {100, -200, 300, -250} at scale 0.4 gives
    // (40,80) to (119,99), which is 80 by 20 pixels.
    return QRect(QPoint(qRound(r.left * scale), qRound(-r.top * scale)),
                 QPoint(qRound(r.right * scale) - 1, qRound(-r.bottom * scale) - 1));
}

class FormPicture : public QWidget {
public:
    FormPicture(Tgirotyp kind, QWidget* parent) : QWidget(parent), kind_(kind) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The whole picture is redrawn at the widget's size on every paint.
        p.drawPixmap(rect(), GiroFormPicture(kind_, size()));
    }

private:
    Tgirotyp kind_;
};

}  // namespace

QPixmap GiroFormPicture(Tgirotyp kind, QSize size) {
    QPixmap pm(size);
    const KindLook look = Look(kind);
    pm.fill(look.paper);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Pixels per tenth of a millimetre come from the width alone. For example, 840 pixels / 2100
    // gives 0.4, so the heading is 40 × 0.4 = 16 pixels and a caption is 9 × 0.4 × 2.5 = 9 pixels,
    // with floors of 8 and 7.
    const double scale = size.width() / static_cast<double>(GiroFormWidth);
    QFont heading = p.font();
    heading.setBold(true);
    heading.setPixelSize(std::max(8, qRound(40 * scale)));
    p.setFont(heading);
    p.setPen(look.ink);
    p.drawText(QRect(qRound(110 * scale), qRound(8 * scale), size.width(), qRound(60 * scale)), Qt::AlignLeft,
               QString::fromUtf8(look.heading));
    QFont small = p.font();
    small.setBold(false);
    small.setPixelSize(std::max(7, qRound(CaptionPixels * scale * 2.5)));
    p.setFont(small);
    // A caption sits in a strip CaptionHeight tall directly above its box, aligned to the strip's
    // bottom.
    auto caption = [&](const LabelRect& r, const char* text) {
        p.setPen(look.ink);
        p.drawText(QRect(qRound(r.left * scale), qRound((-r.top - CaptionHeight) * scale), size.width(),
                         qRound(CaptionHeight * scale)),
                   Qt::AlignLeft | Qt::AlignBottom, QString::fromUtf8(text));
    };
    // Uses the same places and ControlPlace as the dialog's controls, so the drawn boxes lie under
    // them. A boxed field gets one rectangle per character box; any other field gets one
    // rectangle.
    for (const GiroFieldPlace& place : GiroFieldPlaces(kind)) {
        const LabelRect r = ControlPlace(place);
        caption(r, FieldCaption(place.field, kind));
        p.setPen(QPen(look.ink, 1));
        p.setBrush(Qt::white);
        const std::vector<CharacterBox> boxes = PaperBoxes(place);
        if (boxes.empty()) {
            p.drawRect(Pixels(r, scale));
        } else {
            for (const CharacterBox& b : boxes) p.drawRect(Pixels(b.box, scale));
        }
    }
    caption(LitteraPlace, "littera");
    // The littera box is dashed and unfilled, unlike the field boxes.
    p.setPen(QPen(look.ink, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(Pixels(LitteraPlace, scale));
    p.setPen(QPen(look.ink, 2));
    // A 2-pixel rule along the bottom row.
    p.drawLine(QPointF(0, size.height() - 1.0), QPointF(size.width(), size.height() - 1.0));
    return pm;
}

TGiroFormDlg::TGiroFormDlg(QWidget* owner, Tgirotyp kind, GiroStore& store)
    : TEDialog(owner), girokd(kind), store_(store) {
    const KindLook look = Look(kind);
    setWindowTitle(QString::fromUtf8(look.caption));
    setObjectName(kind == plusgiro ? "plusgiroDlg" : kind == postgiro ? "postgiroDlg" : "bankgiroDlg");
    if (kind == bankgiro) SetHint(this, "fyll i en bankgirotalong och skriv ut enligt etikettinställningarna");

    // 2100 × 0.4 = 840 by 1018 × 0.4 = 407.2, rounded to 407. The fixed size makes
    // GiroFormPicture's scale 840 / 2100 = 0.4, the same GiroPictureScale used to place the
    // controls.
    const QSize formSize(qRound(GiroFormWidth * GiroPictureScale), qRound(GiroFormHeight * GiroPictureScale));
    formPicture = new FormPicture(kind, this);
    formPicture->setObjectName("formPicture");
    formPicture->setFixedSize(formSize);

    const bool bank = kind == bankgiro;
    const frame::TPrinterEnv& fonts = frame::CurrentLabelEnv().printer;
    const QFont large = LabelSetupFont(fonts.stor);
    const QFont middle = LabelSetupFont(fonts.mellan);
    auto lineEdit = [&](const char* name, int limit, const QFont& font) {
        // Controls are children of the picture, so their geometry is in picture pixels, and they
        // have no frame so the drawn boxes show.
        auto* e = new QLineEdit(formPicture);
        e->setObjectName(name);
        e->setMaxLength(limit);
        e->setFont(font);
        e->setFrame(false);
        return e;
    };
    auto memo = [&](const char* name, const QFont& font, Qt::Alignment align) {
        auto* m = new QPlainTextEdit(formPicture);
        m->setObjectName(name);
        m->setFont(font);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        m->setFrameShape(QFrame::NoFrame);
        QTextOption option = m->document()->defaultTextOption();
        option.setAlignment(align);
        m->document()->setDefaultTextOption(option);
        return m;
    };
    // Only postgiro gets a reference field; for the other kinds it stays null, and every later use
    // checks for that.
    if (kind == postgiro) referens = lineEdit("Edit1", GiroFieldCapacity, large);
    // Object names differ between bankgiro and the other two kinds.
    number = lineEdit(bank ? "tillgiro" : "Edit2", GiroFieldCapacity, kind == plusgiro ? middle : large);
    payee = lineEdit(bank ? "tillnamn1" : "Edit3", GiroFieldCapacity, large);
    littera = lineEdit(bank ? "tillnamn2" : "Edit5", LitteraCapacity, large);
    SetHint(littera, "ange ev. littera för att skilja på flera blanketter med samma betalningsmottagare");
    own = lineEdit(bank ? "frombankgiro" : "Edit4", GiroFieldCapacity, middle);
    message = memo(bank ? "girotext" : "Memo2", middle, Qt::AlignLeft);
    address = memo(bank ? "giroadress" : "Memo1", middle, Qt::AlignHCenter);
    amount = new QSpinBox(formPicture);
    amount->setObjectName(bank ? "attbetala" : "SpinEdit2");
    amount->setRange(0, GiroAmountMax(kind));
    amount->setSingleStep(GiroAmountStep);
    amount->setFont(large);
    amount->setAlignment(Qt::AlignRight);
    SetHint(amount, "ange eventuell summa att betala i hela kronor");

    for (const GiroFieldPlace& place : GiroFieldPlaces(kind)) {
        QWidget* w = nullptr;
        switch (place.field) {
            case GiroFieldId::Message: w = message; break;
            case GiroFieldId::Address: w = address; break;
            case GiroFieldId::Number: w = number; break;
            case GiroFieldId::Payee: w = payee; break;
            case GiroFieldId::OwnAccount: w = own; break;
            case GiroFieldId::Amount: w = amount; break;
            case GiroFieldId::Reference: w = referens; break;
        }
        // Fields with no control for this kind, such as Reference outside postgiro, leave w null
        // and are skipped.
        if (w != nullptr) w->setGeometry(Pixels(ControlPlace(place), GiroPictureScale));
    }
    littera->setGeometry(Pixels(LitteraPlace, GiroPictureScale));

    copiesGroup = new QGroupBox("kopior", this);
    SpinEdit1 = new QSpinBox(copiesGroup);
    SpinEdit1->setObjectName("SpinEdit1");
    SpinEdit1->setRange(1, MaxGiroCopies);
    SpinEdit1->setValue(1);
    auto* copiesLayout = new QHBoxLayout(copiesGroup);
    copiesLayout->addWidget(SpinEdit1);

    BitBtn1 = new QPushButton("ok", this);
    BitBtn1->setObjectName("BitBtn1");
    SetHint(BitBtn1, "spara aktuell blankett i  registret och återvänd");
    cancelBtn = new QPushButton("avbryt", this);
    cancelBtn->setObjectName(bank ? "cancelBtn" : "BitBtn2");
    btnUtskrift = new QPushButton("utskrift", this);
    btnUtskrift->setObjectName("btnUtskrift");
    btnUtskrift->setAutoDefault(false);
    SetHint(btnUtskrift, "utskrift av akutell postgiroblankett till vald skrivare enligt antal kopior");
    // None of the buttons becomes the default, so Enter in a field presses no button.
    for (QPushButton* b : {BitBtn1, cancelBtn}) b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copiesGroup);
    buttons->addWidget(btnUtskrift);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(cancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(formPicture, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(cancelBtn, &QPushButton::clicked, this, [this] { cancelBtnClick(); });
    connect(btnUtskrift, &QPushButton::clicked, this, [this] { btnUtskriftClick(); });
    FormCreate();
}

void TGiroFormDlg::FormCreate() {
    // Copied before the controls are filled; Cancel restores it, and that also undoes a buffer
    // written by printing.
    tmpGiro = store_.Giro;
    const GiroFormInput in = GiroFormFromRecord(store_.Giro);
    if (referens != nullptr) referens->setText(Ui(in.referens));
    number->setText(Ui(in.tillG));
    payee->setText(Ui(in.mottagare));
    littera->setText(Ui(in.lnr));
    own->setText(Ui(in.egetKonto));
    message->setPlainText(Ui(in.gtxt));
    address->setPlainText(Ui(in.gadrtxt));
    amount->setValue(std::min(in.amount, amount->maximum()));
    // The memos take a little more than the record keeps; the rest is cut when stored.
    for (auto [m, limit] : {std::pair{message, GiroMessageEditLimit}, std::pair{address, GiroAddressEditLimit}}) {
        QPlainTextEdit* memo = m;
        const int max = static_cast<int>(limit);
        connect(memo, &QPlainTextEdit::textChanged, memo, [memo, max] {
            const QString t = memo->toPlainText();
            if (t.size() <= max) return;
            // Stops the shortened text from re-entering this handler.
            const QSignalBlocker block(memo);
            memo->setPlainText(t.left(max));
            memo->moveCursor(QTextCursor::End);
        });
    }
    ScaleForm();
}

GiroFormInput TGiroFormDlg::input() const {
    GiroFormInput in;
    if (referens != nullptr) in.referens = Ansi(referens->text());
    in.tillG = Ansi(number->text());
    in.mottagare = Ansi(payee->text());
    in.lnr = Ansi(littera->text());
    in.egetKonto = Ansi(own->text());
    // Memo line breaks become CR LF, as the label text does; a missing reference field leaves the
    // reference empty.
    in.gtxt = WithCrLf(Ansi(message->toPlainText()));
    in.gadrtxt = WithCrLf(Ansi(address->toPlainText()));
    in.amount = amount->value();
    return in;
}

QWidget* TGiroFormDlg::fieldWidget(GiroField field) const {
    switch (field) {
        case GiroField::Payee: return payee;
        case GiroField::Number: return number;
        case GiroField::OwnAccount: return own;
        case GiroField::Amount: return amount;
        // None maps to no control; refuse then gets a null widget.
        case GiroField::None: break;
    }
    return nullptr;
}

void TGiroFormDlg::BitBtn1Click() {
    const GiroFormInput in = input();
    std::string refusal;
    GiroField field = GiroField::None;
    // The record being edited is passed along with the form. On refusal the dialog stays open and
    // the buffer is left unchanged.
    if (!ValidateGiroForm(store_, in, refusal, field, store_.file().currentRec())) {
        refuse(fieldWidget(field), refusal);
        return;
    }
    GiroFormToRecord(in, girokd, store_.Giro);
    done(Accepted);
}

void TGiroFormDlg::cancelBtnClick() {
    store_.Giro = tmpGiro;
    done(Rejected);
}

void TGiroFormDlg::reject() { cancelBtnClick(); }

void TGiroFormDlg::btnUtskriftClick() {
    // The buffer gets the controls' form without validation so the printout shows what is on
    // screen. The copy at 804 keeps every sheet of this run the same.
    GiroFormToRecord(input(), girokd, store_.Giro);
    const int n = SpinEdit1->value();
    // The spin box's minimum is 1, so this return is reached only if that range changes.
    if (n < 1) return;
    WindowLabelHost host(this);
    LabelPrint print(frame::CurrentLabelEnv(), host);
    if (print.StartLabelPrint(GiroTitle)) {
        print.prstatus1("utskrift av giroblanketter");
        const TGiroRec form = store_.Giro;
        for (int i = 1; i <= n && !print.stopped(); ++i) {
            print.prcount(i, n);
            print.PrintLabelSheet([&](const LabelRect& cell) { PrintGiroForm(print, form, girokd, cell); });
        }
    }
    // Runs even when StartLabelPrint failed.
    print.StopLabelPrint();
    showLastMessage();
}

}  // namespace registers
