/*
 * Builds and runs the configuration dialog: a computer-name field and two pages, one for report
 * setups and one for label setups, each with a tab bar of frame::SetupCount setups numbered from
 * 1. The widgets show whichever setup the frame store holds as current. Before any tab or page
 * switch, any font, printer, page or picture sub-dialog, and closing, storeReportSetup or
 * storeLabelSetup writes the widgets back into the store. The store is then changed, and
 * showReportSetup or showLabelSetup repaints every widget from it. shownReport_ and shownLabel_
 * record which setup number the widgets hold. Sub-dialogs are reached only through the
 * KonfigDialogs reference, and store messages reach the status bar through a serial number checked
 * in refreshMessage.
 */
#include "config/windows/konfigdlg.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "config/fontrec.h"
#include "config/glodefs.h"
#include "config/pdfprinter.h"
#include "config/printerenv.h"
#include "config/setupstore.h"
#include "config/windows/konfigdialogs.h"
#include "platform/services.h"
#include "reports/reportpictures.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace konfig {

namespace {

using registers::Ansi;
using registers::SetHint;
using registers::Ui;

constexpr int FontShownPoints = 12;  // font edits show their font at 12 points times the scale
// Side of the square preview labels; pictures are scaled to fit inside it, keeping their aspect
// ratio.
constexpr int PictureShownPixels = 96;
// Indices into the three font arrays, matching FontCaptions and the stor, mellan and liten records
// that fontOf picks.
constexpr int FontStor = 0;
constexpr int FontMellan = 1;
constexpr int FontLiten = 2;
constexpr const char* FontCaptions[] = {"stor", "mellan", "liten"};

// A label that reports clicks (the end pictures 1..4 open the picture dialog).
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Called on a left-button release when set; labels without a handler ignore clicks.
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && clicked) clicked();
        // The base handler still runs, so QLabel's own release handling is kept.
        QLabel::mouseReleaseEvent(e);
    }
};

QLineEdit* labelledEdit(const char* objectName, int maxLength, bool readOnly) {
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    // Limits typing to the capacity of the store field the text is written to.
    edit->setMaxLength(maxLength);
    edit->setReadOnly(readOnly);
    return edit;
}

QSpinBox* spin(const char* objectName, const frame::ValueRange& range, const char* hint) {
    auto* box = new QSpinBox;
    box->setObjectName(objectName);
    // The range bounds are truncated to int, because QSpinBox holds int values only.
    box->setRange(static_cast<int>(range.min), static_cast<int>(range.max));
    SetHint(box, hint);
    return box;
}

// A group box with one control, captioned as the setup's field.
QGroupBox* grouped(const char* caption, QWidget* control) {
    auto* group = new QGroupBox(QString::fromUtf8(caption));
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(control);
    return group;
}

QPushButton* button(const char* objectName, const char* caption, const char* hint) {
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(objectName);
    // A null hint leaves the button without one, as with both printer buttons.
    if (hint != nullptr) SetHint(b, hint);
    return b;
}

// Ten tabs named after the setups; the active one is drawn in red.
QTabBar* setupTabs(const char* objectName, const char* hint) {
    auto* tabs = new QTabBar;
    tabs->setObjectName(objectName);
    tabs->setShape(QTabBar::RoundedNorth);
    tabs->setExpanding(false);
    tabs->setUsesScrollButtons(true);
    // Tabs start without text; nameTabs fills them from the store after each load and store.
    for (int k = 0; k < frame::SetupCount; ++k) tabs->addTab(QString());
    SetHint(tabs, hint);
    return tabs;
}

void nameTabs(QTabBar* tabs, std::string (*nameOf)(int)) {
    for (int k = 0; k < tabs->count(); ++k) {
        // Setups are numbered from 1 and tab indices from 0; a setup with an empty name shows its
        // number, so tab index 2 reads "3".
        const QString name = Ui(nameOf(k + 1));
        tabs->setTabText(k, name.isEmpty() ? QString::number(k + 1) : name);
    }
}

void paintActiveRed(QTabBar* tabs) {
    // The invalid QColor returns the other tabs to the style's default text colour.
    for (int k = 0; k < tabs->count(); ++k) tabs->setTabTextColor(k, k == tabs->currentIndex() ? Qt::red : QColor());
}

// A font edit shows the font's size and name in its own face and style.
void showFont(QLineEdit* edit, const frame::TFontRec& rec) {
    edit->setText(Ui(frame::FontDisplayText(rec)));
    const platform::FontSpec wanted = frame::FontFromRec(rec);
    QFont f(QString::fromStdString(wanted.family));
    // 12 points scaled by FrameScale as a percentage, rounded to the nearest point: FrameScale 125
    // gives (1500 + 50) / 100 = 15 points, and the result is never below 1.
    f.setPointSize(std::max(1, (frame::FrameScale * FontShownPoints + 50) / 100));
    f.setBold(wanted.bold);
    f.setItalic(wanted.italic);
    f.setUnderline(wanted.underline);
    f.setStrikeOut(wanted.strikeOut);
    edit->setFont(f);
}

frame::TFontRec& fontOf(frame::TPrinterEnv& p, int which) {
    // Any which other than FontStor or FontMellan selects liten.
    return which == FontStor ? p.stor : which == FontMellan ? p.mellan : p.liten;
}

// The device name kept in the setup's device mode (what "skrivarval" shows).
QString devModeDevice(const frame::TPrinterEnv& p) {
    QString name;
    for (std::uint16_t unit : p.devMode.deviceName) {
        // Reads UTF-16 units up to the first zero; a buffer with no zero is read to its end.
        if (unit == 0) break;
        name.append(QChar(unit));
    }
    return name;
}

QImage toImage(const platform::Picture& picture) {
    if (picture.empty()) return {};
    // The QImage only wraps the picture's pixel buffer; copy() gives it its own data, so the
    // result outlives picture.
    return QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height,
                  QImage::Format_ARGB32)
        .copy();
}

std::vector<std::string> printerNames() {
    std::vector<std::string> names;
    // Device names come in the active printer service's order and become the printer choice's
    // list.
    for (const platform::PrinterInfo& p : frame::ActivePrinterService().printers()) names.push_back(p.deviceName);
    return names;
}

}  // namespace

TEKonfigDlg::TEKonfigDlg(QWidget* owner, KonfigDialogs& dialogs) : TEDialog(owner), dialogs_(dialogs) {
    setObjectName("TEKonfigDlg");
    // Messages set before the dialog opened share this serial, so refreshMessage skips them.
    messageSerial_ = text::LastMessageSerial();  // only what happens from now on reaches the status bar
    setWindowTitle(QStringLiteral("inställningar"));
    // Only the title hint is kept, so the title bar shows no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    StatusBar1->setObjectName("StatusBarEKonfig");

    computerName_ = labelledEdit("datornamn", frame::ComputerNameCapacity, false);
    SetHint(computerName_, "datornnamnet visas vid vissa utskrifter , filskapning mm,");
    computerName_->setText(Ui(frame::Env().datornamn.str()));
    okButton_ = button("BitBtn1", "OK", "acceptera ändringarna och återvänd");
    // accept ends in done, which stores every setup before the dialog closes.
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

    pages_ = new QTabWidget;
    pages_->setObjectName("KonfigPageControl");
    auto* reportPage = new QWidget;
    reportPage->setObjectName("TabSheet1");
    auto* labelPage = new QWidget;
    labelPage->setObjectName("TabSheet2");
    buildReportPage(reportPage);
    buildLabelPage(labelPage);
    pages_->addTab(reportPage, QStringLiteral("rapporter"));
    pages_->addTab(labelPage, QStringLiteral("etiketter"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("datornnamn")));
    top->addWidget(computerName_, 1);
    top->addWidget(okButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pages_, 1);
    layout->addWidget(StatusBar1);

    // The stored setups and page, as the configuration holds them.
    const frame::TEnvRecord& env = frame::Env();
    // Stored setup numbers are clamped to 1..SetupCount before becoming 0-based tab indices, so a
    // stored value out of range opens the nearest setup.
    reportTabs_->setCurrentIndex(std::clamp<int>(env.currentReportEnv, 1, frame::SetupCount) - 1);
    labelTabs_->setCurrentIndex(std::clamp<int>(env.currentLabelEnv, 1, frame::SetupCount) - 1);
    // Only the LabelsPage value opens on labels; any other stored value opens the reports page.
    pages_->setCurrentIndex(env.lastDialogPage == LabelsPage ? 1 : 0);
    paintActiveRed(reportTabs_);
    paintActiveRed(labelTabs_);
    ScaleForm();
    // Both setups load before any signal is connected, so the setCurrentIndex calls above cannot
    // trigger a store from widgets that are still empty.
    loadReportSetup(reportTabs_->currentIndex() + 1);
    loadLabelSetup(labelTabs_->currentIndex() + 1);

    // currentChanged fires after the bar already shows the new index, which is why the handlers
    // store into shownReport_ or shownLabel_ and not into the current index.
    connect(reportTabs_, &QTabBar::currentChanged, this, &TEKonfigDlg::reportTabChanged);
    connect(labelTabs_, &QTabBar::currentChanged, this, &TEKonfigDlg::labelTabChanged);
    connect(pages_, &QTabWidget::currentChanged, this, &TEKonfigDlg::pageChanged);
}

void TEKonfigDlg::buildReportPage(QWidget* page) {
    reportTabs_ = setupTabs("RapportTabControl", "inställningar för rapporter och utskrifter");
    reportName_ = labelledEdit("rapportnamn", frame::SetupNameCapacity, false);
    SetHint(reportName_, "namn för inställningen");
    footer_ = labelledEdit("fottext", frame::FooterCapacity, false);
    SetHint(footer_, "fottext vid rapportutskrifter");
    reportPrinterButton_ = button("RapportDlgButton2", "skrivare", nullptr);
    reportPageButton_ = button("RapportDlgButton1", "utskriftsformat", "marginaler och papper för rapporterna");
    // Read-only: it mirrors the device held in the setup's device mode and changes only through
    // the printer dialog.
    reportPrinter_ = labelledEdit("RaSkrivarval", 63, true);
    SetHint(reportPrinter_, "visar vald skrivare för rapporten");
    // The same choosePrinter serves both pages; true selects the current report setup.
    connect(reportPrinterButton_, &QPushButton::clicked, this, [this] { choosePrinter(true); });
    connect(reportPageButton_, &QPushButton::clicked, this, &TEKonfigDlg::choosePageSetup);

    auto* fonts = new QGroupBox(QStringLiteral("utskriftsfonter"));
    auto* fontGrid = new QGridLayout(fonts);
    const char* buttonNames[] = {"RaBitBtnStorFont", "RaBitBtnMellanFont", "RaBitBtnLitenFont"};
    const char* editNames[] = {"RaEditStorFont", "RaEditMellanFont", "RaEditLitenFont"};
    const char* uses[] = {" för överskrifter mm", " för brödtext mm", " för fottexter mm"};
    for (int k = 0; k < 3; ++k) {
        QPushButton* b = button(buttonNames[k], FontCaptions[k], "dialog för val av font");
        reportFonts_[k] = labelledEdit(editNames[k], frame::FontNameCapacity, true);
        // For k = 0 the hint reads: visar vald font enligt knappen  "stor" för överskrifter mm.
        const std::string hint = std::string("visar vald font enligt knappen  \"") + FontCaptions[k] + "\"" + uses[k];
        SetHint(reportFonts_[k], hint.c_str());
        // k is captured by value, so each button opens the dialog for its own font record.
        connect(b, &QPushButton::clicked, this, [this, k] { chooseFont(true, k); });
        fontGrid->addWidget(b, k, 0);
        fontGrid->addWidget(reportFonts_[k], k, 1);
    }
    reportColumns_ = spin("RaKolumnEdit", frame::ReportColumnsRange, "antal kolumner för uppdelning av rapportens sida");

    pictures_ = new QTabWidget;
    pictures_->setObjectName("PrBildPageControl");
    // Tabs are named bild0 up to ReportPictureCount - 1.
    for (int i = 0; i < frame::ReportPictureCount; ++i)
        pictures_->addTab(buildPicturePage(i), QStringLiteral("bild%1").arg(i));

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("namn")), 0, 0);
    form->addWidget(reportName_, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("fottext")), 1, 0);
    form->addWidget(footer_, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("skrivarval")), 2, 0);
    form->addWidget(reportPrinter_, 2, 1);
    auto* printerButtons = new QHBoxLayout;
    printerButtons->addWidget(reportPrinterButton_);
    printerButtons->addWidget(reportPageButton_);
    printerButtons->addStretch();
    form->addLayout(printerButtons, 3, 1);
    auto* lower = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(fonts);
    left->addWidget(grouped("kolumner", reportColumns_));
    left->addStretch();
    lower->addLayout(left, 1);
    lower->addWidget(pictures_);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(reportTabs_);
    layout->addLayout(form);
    layout->addLayout(lower, 1);
}

QWidget* TEKonfigDlg::buildPicturePage(int i) {
    auto* page = new QWidget;
    auto* image = new ClickLabel;
    image->setObjectName(QStringLiteral("PrBild%1").arg(i));
    image->setFixedSize(PictureShownPixels, PictureShownPixels);
    image->setAlignment(Qt::AlignCenter);
    image->setFrameShape(QFrame::Box);
    SetHint(image, i == 3 ? "klicka för att välja bildfil" : "avslutningsbild för rapporterna om plats finns kvar på sista sidan");
    // Picture 0 gets no click handler, active box or size box; pictureActive_[0] and
    // pictureSize_[0] are not created, so every loop over them starts at 1.
    if (i > 0) image->clicked = [this, i] { choosePicture(i); };
    pictureImages_[i] = image;
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(image);
    if (i > 0) {
        pictureActive_[i] = new QCheckBox(QStringLiteral("aktiv"));
        pictureActive_[i]->setObjectName(QStringLiteral("cbAktiv%1").arg(i));
        SetHint(pictureActive_[i], "bilden aktiv för utskrift på rapporten");
        pictureSize_[i] = spin("", frame::PictureSizeRange,
                               "del av rapportens bredd som tilldelas bilden vid utskriften (1/n)");
        pictureSize_[i]->setObjectName(QStringLiteral("PrBildSize%1").arg(i));
        auto* side = new QVBoxLayout;
        side->addWidget(pictureActive_[i]);
        side->addWidget(grouped("storlek", pictureSize_[i]));
        side->addStretch();
        layout->addLayout(side);
    }
    return page;
}

void TEKonfigDlg::buildLabelPage(QWidget* page) {
    labelTabs_ = setupTabs("EtikettTabControl", "inställningar för etiketter, upprepande rapporter, giroblanketter mm");
    labelName_ = labelledEdit("etikettnamn", frame::SetupNameCapacity, false);
    SetHint(labelName_, "namn för inställningen");
    labelPrinterButton_ = button("etikettDlgBtn2", "skrivare", nullptr);
    labelPageButton_ = button("etikettDlgBtn1", "utskriftformat", "dialog för val av skrivare mm");
    labelPageButton_->setEnabled(false);  // a label sheet's geometry is its own page layout
    labelPrinter_ = labelledEdit("EtSkrivarval", 63, true);
    SetHint(labelPrinter_, "visar vald skrivare för etiketterna");
    connect(labelPrinterButton_, &QPushButton::clicked, this, [this] { choosePrinter(false); });

    auto* fonts = new QGroupBox(QStringLiteral("utskriftsfonter"));
    SetHint(fonts, "vid etikettutskrifter gör programmet försök med att få plats med den i tur och ordning största,  "
                   "mellersta  för att till slut välja den minsta texten");
    auto* fontGrid = new QGridLayout(fonts);
    const char* buttonNames[] = {"EtBitBtnStorFont", "EtBitBtnMellanFont", "EtBitBtnLitenFont"};
    const char* editNames[] = {"EtEditStorFont", "EtEditMellanFont", "EtEditLitenFont"};
    const char* hints[] = {"visar vald font för största texten ", "visar vald font för mellanstorleken av texten",
                           "visar vald font för den minsta textstorleken"};
    for (int k = 0; k < 3; ++k) {
        QPushButton* b = button(buttonNames[k], FontCaptions[k], "dialog för val av font");
        labelFonts_[k] = labelledEdit(editNames[k], frame::FontNameCapacity, true);
        SetHint(labelFonts_[k], hints[k]);
        connect(b, &QPushButton::clicked, this, [this, k] { chooseFont(false, k); });
        fontGrid->addWidget(b, k, 0);
        fontGrid->addWidget(labelFonts_[k], k, 1);
    }
    labelTop_ = spin("EtYmarg", frame::LabelTopRange, "topmarginalen för översta etikettraden på arken");
    labelLeft_ = spin("EtXmarg", frame::LabelLeftRange, "vänstermarginalen för första etiketterna på varje rad");
    labelHeight_ = spin("EtYh", frame::LabelHeightRange, "höjden på en etikett");
    labelWidth_ = spin("EtXw", frame::LabelWidthRange, "bredden på en etikett");
    labelRowPitch_ = spin("EtYdeln", frame::LabelRowPitchRange, "delningen för varje etikettrad");
    labelColPitch_ = spin("EtXdeln", frame::LabelColPitchRange, "delningen för varje kolumn");
    labelColumns_ = spin("EtXn", frame::LabelColumnsRange, "antal i bredd per rad");
    labelRows_ = spin("EtYn", frame::LabelRowsRange, "antal etikettkopior av varje etikett");
    labelCopies_ = spin("Etcopies", frame::LabelCopiesRange, "antal etikettkopior av varje etikett");

    auto* geometry = new QGridLayout;
    const std::pair<const char*, QSpinBox*> boxes[] = {
        {"topmarginal", labelTop_},     {"vänstermarg", labelLeft_},     {"etiketthöjd", labelHeight_},
        {"etikettbredd", labelWidth_},  {"raddelning", labelRowPitch_},  {"kolumndeln", labelColPitch_},
        {"antal kolumn", labelColumns_}, {"antal rader", labelRows_},    {"antal kopior", labelCopies_},
    };
    int at = 0;
    for (const auto& [caption, box] : boxes) {
        QGroupBox* g = grouped(caption, box);
        if (box == labelCopies_) SetHint(g, "antal kopior av varje etikett i följd");
        // Three boxes per row: the fifth box (at = 4) lands at row 1, column 1.
        geometry->addWidget(g, at / 3, at % 3);
        ++at;
    }

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("namn")), 0, 0);
    form->addWidget(labelName_, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("skrivarval")), 1, 0);
    form->addWidget(labelPrinter_, 1, 1);
    auto* printerButtons = new QHBoxLayout;
    printerButtons->addWidget(labelPrinterButton_);
    printerButtons->addWidget(labelPageButton_);
    printerButtons->addStretch();
    form->addLayout(printerButtons, 2, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(labelTabs_);
    layout->addLayout(form);
    layout->addWidget(fonts);
    layout->addLayout(geometry);
    layout->addStretch();
}

// ---- report setups ------------------------------------------------------------------------------

void TEKonfigDlg::storeReportSetup(int a) {
    // Starts from the stored values, so any field without a widget on this page keeps what the
    // store holds; only the fields below are overwritten.
    frame::ReportSetupValues v = frame::ReportValuesOf(a, frame::CurrentReportEnv());
    v.footer = Ansi(footer_->text());
    v.name = Ansi(reportName_->text());
    v.columns = reportColumns_->value();
    for (int i = 1; i < frame::ReportPictureCount; ++i) {
        v.pictureSize[i] = pictureSize_[i]->value();
        v.pictureActive[i] = pictureActive_[i]->isChecked();
    }
    frame::StoreReportSetup(a, v);
    // Tab captions are rebuilt from the store after each store, so a renamed setup shows its new
    // name at once.
    nameTabs(reportTabs_, &frame::ReportEnvName);
}

void TEKonfigDlg::loadReportSetup(int a) {
    // shownReport_ moves to a only when the store accepts the switch; either way the widgets are
    // repainted from whichever setup is now current.
    if (frame::LoadReportSetup(a)) shownReport_ = a;
    showReportSetup();
}

void TEKonfigDlg::showReportSetup() {
    const frame::TReportEnv& e = frame::CurrentReportEnv();
    const int a = frame::Env().currentReportEnv;
    // A current number out of range leaves every widget as it was.
    if (a < 1 || a > frame::SetupCount) return;
    nameTabs(reportTabs_, &frame::ReportEnvName);
    footer_->setText(Ui(e.footer.str()));
    reportName_->setText(Ui(frame::ReportEnvName(a)));
    reportPrinter_->setText(devModeDevice(e.printer));
    showFont(reportFonts_[FontStor], e.printer.stor);
    showFont(reportFonts_[FontMellan], e.printer.mellan);
    showFont(reportFonts_[FontLiten], e.printer.liten);
    reportColumns_->setValue(e.printer.columns);
    for (int i = 1; i < frame::ReportPictureCount; ++i) {
        pictureActive_[i]->setChecked(e.pictures[i].active != 0);
        pictureSize_[i]->setValue(e.pictures[i].divisor);
    }
    // Slot 0 has no controls but its picture is still shown, so this loop starts at 0.
    for (int i = 0; i < frame::ReportPictureCount; ++i) showPicture(i);
    // Shows any message that the load or store produced.
    refreshMessage();
}

// A picture file that exists is shown (or, when it cannot be read, the
// message line says so); otherwise the built-in picture of the same slot.
void TEKonfigDlg::showPicture(int i) {
    const std::string file = frame::CurrentReportEnv().pictures[i].fileName.str();
    platform::Picture picture;
    // An empty name or a missing file shows the built-in picture; an existing file that fails to
    // load shows an empty label.
    if (!file.empty() && QFileInfo::exists(QString::fromStdString(file))) {
        if (!reports::LoadPictureFile(file, picture)) {
            // The path is converted from UTF-8 to the message text's code page before it is joined
            // to the message.
            text::SetLastMessage("kan ej ladda filen \"" + text::Utf8ToAnsi(file) + "\"");
            picture = platform::Picture{};
        }
    } else {
        picture = reports::BuiltinPicture(i);
    }
    const QImage image = toImage(picture);
    pictureImages_[i]->setPixmap(image.isNull() ? QPixmap()
                                                : QPixmap::fromImage(image.scaled(pictureImages_[i]->size(),
                                                                                  Qt::KeepAspectRatio,
                                                                                  Qt::SmoothTransformation)));
    // The tool tip names the file, or for a built-in picture a name made from "PrBildres" and the
    // slot number.
    pictureImages_[i]->setToolTip(QString::fromStdString(file.empty() ? "PrBildres" + std::to_string(i) : file));
}

// ---- label setups ---------------------------------------------------------------------------------

void TEKonfigDlg::storeLabelSetup(int a) {
    // Every field is filled from the widgets, so nothing is read from the store first.
    frame::LabelSetupValues v;
    v.name = Ansi(labelName_->text());
    v.columns = labelColumns_->value();
    v.copies = labelCopies_->value();
    v.rows = labelRows_->value();
    v.top = labelTop_->value();
    v.left = labelLeft_->value();
    v.height = labelHeight_->value();
    v.width = labelWidth_->value();
    v.rowPitch = labelRowPitch_->value();
    v.colPitch = labelColPitch_->value();
    std::string refusal;
    frame::StoreLabelSetup(a, v, refusal);
    nameTabs(labelTabs_, &frame::LabelEnvName);
    // A non-empty refusal from the store is reported three ways: as the last message, by a beep
    // and directly in the status bar.
    if (!refusal.empty()) {
        text::SetLastMessage(refusal);
        platform::activeBeeper().beep();
        setStatusText(refusal);
    }
}

void TEKonfigDlg::loadLabelSetup(int a) {
    if (frame::LoadLabelSetup(a)) shownLabel_ = a;
    showLabelSetup();
}

void TEKonfigDlg::showLabelSetup() {
    const frame::TLabelEnv& e = frame::CurrentLabelEnv();
    const int a = frame::Env().currentLabelEnv;
    if (a < 1 || a > frame::SetupCount) return;
    nameTabs(labelTabs_, &frame::LabelEnvName);
    labelName_->setText(Ui(frame::LabelEnvName(a)));
    labelPrinter_->setText(devModeDevice(e.printer));
    showFont(labelFonts_[FontStor], e.printer.stor);
    showFont(labelFonts_[FontMellan], e.printer.mellan);
    showFont(labelFonts_[FontLiten], e.printer.liten);
    labelTop_->setValue(e.top);
    labelLeft_->setValue(e.left);
    labelHeight_->setValue(e.height);
    labelWidth_->setValue(e.width);
    labelRowPitch_->setValue(e.rowPitch);
    labelColPitch_->setValue(e.colPitch);
    labelColumns_->setValue(e.columns);
    labelRows_->setValue(e.rows);
    labelCopies_->setValue(e.copies);
    refreshMessage();
}

// A new message since the dialog last showed one: into the status bar, with a beep.
void TEKonfigDlg::refreshMessage() {
    // Compares with the last serial seen, so each message is shown once; an empty new message only
    // updates the serial.
    if (text::LastMessageSerial() == messageSerial_) return;
    messageSerial_ = text::LastMessageSerial();
    if (text::LastMessage().empty()) return;
    // Long messages are cut to MaxMessageLen bytes.
    setStatusText(text::LastMessage().substr(0, text::MaxMessageLen));
    platform::activeBeeper().beep();
}

// ---- events -------------------------------------------------------------------------------------

void TEKonfigDlg::reportTabChanged(int index) {
    // Stores into the setup the widgets were showing before the switch, recolours the tabs for the
    // new current one, then loads the chosen setup.
    storeReportSetup(shownReport_);
    paintActiveRed(reportTabs_);
    loadReportSetup(index + 1);
}

void TEKonfigDlg::labelTabChanged(int index) {
    // Same order as for reports: store the setup last shown, recolour, then load the chosen tab's
    // setup.
    storeLabelSetup(shownLabel_);
    paintActiveRed(labelTabs_);
    loadLabelSetup(index + 1);
}

void TEKonfigDlg::pageChanged(int index) {
    // Entering a page stores that page's widgets and reloads the setup of its current tab, so it
    // shows the store's latest state; page 0 is reports.
    if (index == 0) {
        storeReportSetup(shownReport_);
        loadReportSetup(reportTabs_->currentIndex() + 1);
    } else {
        storeLabelSetup(shownLabel_);
        loadLabelSetup(labelTabs_->currentIndex() + 1);
    }
}

void TEKonfigDlg::chooseFont(bool report, int which) {
    // Storing first keeps unsaved edits, since the show call at the end repaints every widget from
    // the store.
    if (report) storeReportSetup(shownReport_);
    else storeLabelSetup(shownLabel_);
    frame::TPrinterEnv& p = report ? frame::CurrentReportEnv().printer : frame::CurrentLabelEnv().printer;
    platform::FontSpec font = frame::FontFromRec(fontOf(p, which));
    // On confirm the font is written straight into the current setup's printer record; on cancel
    // the record is untouched, but the widgets are still repainted.
    if (dialogs_.chooseFont(this, font)) frame::FontToRec(font, fontOf(p, which));
    if (report) showReportSetup();
    else showLabelSetup();
}

void TEKonfigDlg::choosePrinter(bool report) {
    if (report) storeReportSetup(shownReport_);
    else storeLabelSetup(shownLabel_);
    frame::TPrinterEnv& p = report ? frame::CurrentReportEnv().printer : frame::CurrentLabelEnv().printer;
    PrinterChoice choice;
    // The setup keeps device names in the ANSI code page, while the dialog works in UTF-8.
    choice.device = text::AnsiToUtf8(p.deviceName.str());
    // Without a device mode, the choice keeps PrinterChoice's default paper and orientation.
    if (p.hasDevMode) {
        choice.paperCode = frame::PrinterEnvPaper(p);
        choice.orientation = frame::PrinterEnvOrientation(p);
    }
    if (dialogs_.choosePrinter(this, printerNames(), choice)) {
        std::string refusal;
        // Paper and orientation are applied only after the store accepts the device; a refusal
        // becomes the last message and reaches the status bar through the show call below.
        if (frame::ChooseSetupPrinter(p, choice.device, refusal)) {
            frame::SetPrinterEnvPaper(p, choice.paperCode);
            frame::SetPrinterEnvOrientation(p, choice.orientation);
        } else {
            text::SetLastMessage(refusal);
        }
    }
    if (report) showReportSetup();
    else showLabelSetup();
}

void TEKonfigDlg::choosePageSetup() {
    // Only report setups have a page set-up, because the labels' page button is disabled.
    storeReportSetup(shownReport_);
    frame::TPrinterEnv& p = frame::CurrentReportEnv().printer;
    frame::MarginsMm margins = frame::PageMarginsMm(p);
    PrinterChoice paper;
    paper.device = text::AnsiToUtf8(p.deviceName.str());
    paper.paperCode = frame::PrinterEnvPaper(p);
    paper.orientation = frame::PrinterEnvOrientation(p);
    // On cancel the printer record keeps its stored margins, paper and orientation.
    if (dialogs_.pageSetup(this, margins, paper)) {
        frame::SetPageMarginsMm(p, margins);
        frame::SetPrinterEnvPaper(p, paper.paperCode);
        frame::SetPrinterEnvOrientation(p, paper.orientation);
    }
    showReportSetup();
}

void TEKonfigDlg::choosePicture(int i) {
    storeReportSetup(shownReport_);
    frame::TReportPicture& picture = frame::CurrentReportEnv().pictures[i];
    std::string file = picture.fileName.str();
    // Cancelling the picture dialog clears the file name, so the slot goes back to its built-in
    // picture.
    if (!dialogs_.choosePicture(this, file)) file.clear();
    // Names longer than PathCapacity bytes are cut to fit the stored field.
    picture.fileName.set(file.substr(0, frame::PathCapacity));
    showReportSetup();
}

void TEKonfigDlg::done(int result) {
    // Every way of closing passes through done, so the setups of both current tabs, the page and
    // the computer name are stored whatever the result.
    storeReportSetup(reportTabs_->currentIndex() + 1);
    storeLabelSetup(labelTabs_->currentIndex() + 1);
    // Saved as the page index plus one; the constructor compares it with LabelsPage.
    frame::Env().lastDialogPage = pages_->currentIndex() + 1;
    // The computer name is converted to ANSI and cut to ComputerNameCapacity bytes.
    frame::Env().datornamn.set(Ansi(computerName_->text()).substr(0, frame::ComputerNameCapacity));
    TEDialog::done(result);
}

void RunKonfigDialog(QWidget* owner) {
    // dialogs is declared first, so it outlives the dialog that keeps a reference to it.
    QtKonfigDialogs dialogs;
    TEKonfigDlg dialog(owner, dialogs);
    registers::RunModal(dialog);
}

}  // namespace konfig
