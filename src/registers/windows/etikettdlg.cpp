// The label dialog.
#include "registers/windows/etikettdlg.h"

#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "config/glodefs.h"
#include "registers/labelprint.h"
#include "registers/windows/labelhost.h"
#include "text/codepage.h"
#include "text/textutil.h"
#include "text/tider.h"

namespace registers {

namespace {

constexpr int DesignWidth = 420;
constexpr int DesignHeight = 420;
constexpr int PictureHeight = 140;
constexpr int CountDigits = 3;
constexpr const char* LabelTitle = "etiketter";

// The static lives across every dialog, so a chooser set once by SetPictureChooser serves them
// all. It is empty until then, and Image1Click falls back to DesktopChooser.
PictureChooser& Chooser() {
    static PictureChooser chooser;
    return chooser;
}

// The filter has one "*.<format>" pattern for each format QImageReader can read, plus all files.
// The result is empty when the user cancels, which Image1Click treats as no choice.
std::string DesktopChooser(QWidget* owner, const std::string& current) {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) patterns << "*." + QString(format);
    const QString filter = QString::fromUtf8("Bilder (%1);;Alla filer (*)").arg(patterns.join(' '));
    return QFileDialog::getOpenFileName(owner, QString::fromUtf8("Välj bild"), QString::fromStdString(current), filter,
                                        nullptr, QFileDialog::ReadOnly)
        .toStdString();
}

// Cuts the memo to its limit as the user types or pastes.
void LimitMemo(QPlainTextEdit* memo, int limit) {
    // Counts the text as the stored label counts it: the bytes of its ANSI form plus one more per
    // line break, since a break is stored as CR LF. For example, "ab", a line break and "cd" count
    // 5 + 1 = 6.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limit] {
        const QString t = memo->toPlainText();
        if (text::Utf8ToAnsi(t.toStdString()).size() + static_cast<std::size_t>(t.count('\n')) <=
            static_cast<std::size_t>(limit))
            return;
        QString cut = t;
        // Drops one character at a time from the end until the count fits, so pasted text keeps as
        // much as the limit allows.
        while (!cut.isEmpty() &&
               text::Utf8ToAnsi(cut.toStdString()).size() + static_cast<std::size_t>(cut.count('\n')) >
                   static_cast<std::size_t>(limit))
            cut.chop(1);
        // Without the blocker, setPlainText would emit textChanged again and run this handler on
        // its own output.
        const QSignalBlocker block(memo);
        memo->setPlainText(cut);
        // setPlainText puts the cursor at the start, so it is moved to the end, where the user was
        // typing.
        memo->moveCursor(QTextCursor::End);
    });
}

}  // namespace

// Setting an empty function brings back the desktop dialog, because Image1Click tests the chooser
// before calling it.
void SetPictureChooser(PictureChooser chooser) { Chooser() = std::move(chooser); }

TEtikettDlg::TEtikettDlg(QWidget* owner, LabelStore& store) : TEDialog(owner), store_(store) {
    setObjectName("EtikettDlg");
    setWindowTitle("etikett");

    etikettGroup = new QGroupBox("etikett", this);
    etikettMemo = new QPlainTextEdit(etikettGroup);
    etikettMemo->setObjectName("etikettMemo");
    etikettMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SetHint(etikettMemo, "skriv in text för etiketten här, klicka på bildytan nedan för att ladda bild,");
    auto* groupLayout = new QVBoxLayout(etikettGroup);
    groupLayout->addWidget(etikettMemo);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumHeight(PictureHeight);
    Image1->setFrameShape(QFrame::StyledPanel);
    // A QLabel has no click signal, so eventFilter turns a mouse release on it into Image1Click.
    Image1->installEventFilter(this);
    SetHint(Image1, "klicka för att välja bild för etikett");

    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton("Avbryt", this);
    BitBtn2->setObjectName("BitBtn2");
    printbtn = new QPushButton("S&kriv", this);
    printbtn->setObjectName("printbtn");
    printbtn->setAutoDefault(false);
    SetHint(printbtn, "skriv ut valda etiketter");
    Edit1 = new QSpinBox(this);
    Edit1->setObjectName("Edit1");
    // Zero is allowed; printbtnClick then returns before any printer is opened.
    Edit1->setRange(0, MaxLabelPrintCount);
    Edit1->setValue(1);
    Edit1->setMaximumWidth(Edit1->fontMetrics().horizontalAdvance(QString(CountDigits + 3, '0')) + 24);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printbtn);
    buttons->addWidget(Edit1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(etikettGroup, 1);
    layout->addWidget(Image1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(DesignWidth, DesignHeight);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(printbtn, &QPushButton::clicked, this, [this] { printbtnClick(); });
    FormCreate();
}

// LimitMemo is connected before the memo is filled, so a stored text over the limit is already cut
// when the dialog shows.
void TEtikettDlg::FormCreate() {
    LimitMemo(etikettMemo, static_cast<int>(LabelTextCapacity));
    etikettMemo->setFont(LabelSetupFont(frame::CurrentLabelEnv().printer.mellan));
    // The copy is taken before anything can change the buffer; Cancel restores it, and that also
    // undoes a picture choice or a memo taken by printing.
    tmpEtikett = store_.Etikett;
    showPicture();
    ScaleForm();
    etikettMemo->setPlainText(Ui(store_.text()));
}

void TEtikettDlg::takeMemo() {
    // Line breaks become CR LF before the cut, so the cut counts bytes the same way LimitMemo
    // does.
    store_.setText(Cut(WithCrLf(Ansi(etikettMemo->toPlainText())), LabelTextCapacity));
}

void TEtikettDlg::BitBtn1Click() {
    takeMemo();
    done(Accepted);
}

void TEtikettDlg::BitBtn2Click() {
    store_.Etikett = tmpEtikett;
    done(Rejected);
}

void TEtikettDlg::reject() { BitBtn2Click(); }

// The memo is stored first so the printout matches what is shown. Each copy is a full sheet with
// the same text in every cell, and the loop ends early once printing is stopped.
void TEtikettDlg::printbtnClick() {
    takeMemo();
    const int n = Edit1->value();
    if (n <= 0) return;
    WindowLabelHost host(this);
    LabelPrint print(frame::CurrentLabelEnv(), host);
    if (print.StartLabelPrint(LabelTitle)) {
        const std::string etk = store_.text();
        for (int i = 1; i <= n && !print.stopped(); ++i) {
            print.prcount(i, n);
            print.PrintLabelSheet([&](const LabelRect& cell) { print.PrintLabelCell(etk, cell); });
        }
    }
    // Runs even when StartLabelPrint failed.
    print.StopLabelPrint();
    showLastMessage();
}

void TEtikettDlg::Image1Click() {
    std::string current;
    // When the label is a picture, its file name becomes the chooser's starting point. The store
    // holds ANSI text and the chooser uses UTF-8, so names are converted both ways.
    IsPictureLabel(store_.text(), &current);
    const PictureChooser& chooser = Chooser();
    const std::string chosen = chooser ? chooser(this, text::AnsiToUtf8(current))
                                       : DesktopChooser(this, text::AnsiToUtf8(current));
    if (chosen.empty()) return;
    store_.setText(PictureLabelText(text::Utf8ToAnsi(chosen)));
    // The memo is refilled with the picture text, so OK's takeMemo keeps the choice instead of the
    // old memo text.
    etikettMemo->setPlainText(Ui(store_.text()));
    showPicture();
}

void TEtikettDlg::showPicture() {
    // Cleared first, so a text label shows no stale picture. A missing file beeps and sets the
    // status; a file that fails to load only sets the status.
    Image1->clear();
    std::string name;
    if (!IsPictureLabel(store_.text(), &name)) return;
    const std::string path = text::AnsiToUtf8(name);
    if (!text::FileExists(path)) {
        text::Beep();
        setStatusText(CannotLoadPictureText(name));
        return;
    }
    QPixmap pm;
    if (!pm.load(QString::fromStdString(path))) {
        setStatusText(CannotLoadPictureText(name));
        return;
    }
    // Scaled to the box's size at this moment, keeping the picture's proportions.
    Image1->setPixmap(pm.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool TEtikettDlg::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Image1 && e->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        // Returning true consumes the release, so the label gets no further handling.
        return true;
    }
    return TEDialog::eventFilter(watched, e);
}

}  // namespace registers
