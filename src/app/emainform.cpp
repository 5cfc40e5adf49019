// The frame window: controls, layout and scale, message history, the
// configuration's start and end, and the frame's buttons, labels and menu.
#include "app/emainform.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>

#include <cerrno>

#include "app/editorlaunch.h"
#include "app/infotext.h"
#include "app/pictures.h"
#include "app/statuspanels.h"
#include "platform/services.h"
#include "app/about.h"
#include "app/edirform.h"
#include "config/windows/konfigdlg.h"
#include "ui/linklabel.h"
#include "config/programinfo.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace frame {

namespace {

// Each info bar has two panels: panel 0 holds the fixed title that makeInfoBar writes, and panel 1
// the current value that ShowEnvStatus fills in.
constexpr int InfoBarPanels = 2;
constexpr int ScaleFieldChars = 3;
// The digit count handed to IntStrZero for the error number in the message that refuses a folder
// name that is too long.
constexpr int ErrorNumberWidth = 3;
// infoExecute draws chance(2): 0 shows the about box and 1 the links box.
constexpr int AboutBoxCount = 2;
// Toolbar icon side at scale 100; LayoutFrame scales it, so at scale 150 the icons are 36 by 36.
constexpr int ToolIconSize = 24;

// Captions and hints in this file are UTF-8 literals.
QString ui(const char* utf8) { return QString::fromUtf8(utf8); }
// Texts from the message system are Windows-1252, so they pass through UTF-8 before Qt sees them.
QString fromAnsi(const std::string& ansi) { return QString::fromStdString(text::AnsiToUtf8(ansi)); }

// Sets the hint as both tool tip and status tip, and sets the object name by which button() and
// the tests find the control.
QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(ui(caption), parent);
    b->setObjectName(name);
    b->setToolTip(ui(hint));
    b->setStatusTip(ui(hint));
    return b;
}

// Only panel 0 is set here; panel 1 stays empty until ShowEnvStatus writes the current value.
TStatusPanels* makeInfoBar(QWidget* parent, const char* name, const char* title) {
    auto* bar = new TStatusPanels(InfoBarPanels, parent);
    bar->setObjectName(name);
    bar->setPanelText(0, ui(title));
    return bar;
}

// Without a hint the item gets no tips; plusgiroMenu sets its own afterwards.
QAction* makeItem(QMenu* menu, const char* name, const char* caption, const char* hint = nullptr) {
    QAction* a = menu->addAction(ui(caption));
    a->setObjectName(name);
    if (hint != nullptr) {
        a->setToolTip(ui(hint));
        a->setStatusTip(ui(hint));
    }
    return a;
}

}  // namespace

// The client area: paints the background picture and places the controls
// whenever its size changes.
class FrameCanvas : public QWidget {
public:
    // Keeps the form so that, as a friend, it can read background_ and call placeControls.
    explicit FrameCanvas(TTuloMainForm* form) : QWidget(form), form_(form) {}

protected:
    // Paints picture number background_, which TuloFormCreate draws.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        PaintBackground(p, rect(), form_->background_);
    }
    // Every size change reruns placeControls, so controls anchored right or bottom follow the
    // client's edges.
    void resizeEvent(QResizeEvent*) override { form_->placeControls(); }

private:
    TTuloMainForm* form_;
};

// The defaults used outside tests; a test passes its own FrameServices to the constructor.
FrameServices::FrameServices()
    : chooseDirectory([](QWidget* owner, const QString& caption, const std::string& dir) {
          return settings::SelectDirectory(owner, caption, dir);
      }),
      runDialog([](QDialog& d) { d.exec(); }),
      chance([](int n) { return static_cast<int>(QRandomGenerator::global()->bounded(n)); }),
      screenSize([] {
          // Without a primary screen the design size is returned, and AutomaticScale then gives
          // 100.
          const QScreen* s = QGuiApplication::primaryScreen();
          return s != nullptr ? s->size() : QSize(DesignClientWidth, DesignClientHeight);
      }) {}

// Builds the controls and the frame menu only; place, scale and background wait for
// TuloFormCreate, and the configuration waits for ProgramInit.
TTuloMainForm::TTuloMainForm(FrameServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    setObjectName("emainform");
    // close() then only hides the window, so the form outlives closeExecute and its creator keeps
    // ownership.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    createControls();
    createFrameMenu();
}

TTuloMainForm::~TTuloMainForm() = default;

// Every control is a child of the canvas, so placeControls sets geometry in canvas coordinates,
// and infoBar and button search under canvas_.
void TTuloMainForm::createControls() {
    canvas_ = new FrameCanvas(this);
    canvas_->setObjectName("client");
    setCentralWidget(canvas_);

    emainstatusbar1_ = new TStatusPanels(HistoryPanels, canvas_);
    emainstatusbar1_->setObjectName("emainstatusbar1");
    datadirstatusbar_ = makeInfoBar(canvas_, "datadirstatusbar", "databibliotek");
    etikettenvstatusbar_ = makeInfoBar(canvas_, "etikettenvstatusbar", "etikettinställningar");
    buttonKonfig_ = makeButton(canvas_, "buttonKonfig", "konfig", "konfigurera skrivare, fonter, etiketter mm");
    editbutton_ = makeButton(canvas_, "editbutton", "editor", "starta en enkel texteditor för export och importfiler");
    infobutton_ = makeButton(canvas_, "infobutton", "info", "lite information ");
    quitbutton_ = makeButton(canvas_, "quitbutton", "avsluta", "avluta programmet");
    datastatusbar_ = makeInfoBar(canvas_, "datastatusbar", "aktuella data");
    PrEnvStatusbar_ = makeInfoBar(canvas_, "PrEnvStatusbar", "rapportinställningar");
    buttonDataLib_ = makeButton(canvas_, "buttonDataLib", "datadir",
                                "byt till mappen där datafilerna ska skapas eller finns");

    // EditFormScale and UpDown1 together: a field of three digits with arrows.
    UpDown1_ = new QSpinBox(canvas_);
    UpDown1_->setObjectName("UpDown1");
    // Range MinFrameScale..MaxFrameScale in steps of 10, starting at 100; TuloFormCreate sets it
    // to the FrameScale that LayoutFrame chooses.
    UpDown1_->setRange(MinFrameScale, MaxFrameScale);
    UpDown1_->setSingleStep(ScaleStep);
    UpDown1_->setValue(DesignScale);
    UpDown1_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    const QString scaleHint =
        ui("skala för fönsterstorlek 100 är normalskalan, omstart krävs för ändringen att utföras");
    UpDown1_->setToolTip(scaleHint);
    UpDown1_->setStatusTip(scaleHint);

    Label1_ = new settings::TLinkLabel(ui(settings::MakerWebHost), canvas_);
    Label1_->setObjectName("Label1");
    Label2_ = new settings::TLinkLabel(ui(settings::MakerMail), canvas_);
    Label2_->setObjectName("Label2");
    Label5_ = new settings::TLinkLabel(ui("manual och info"), canvas_);
    Label5_->setObjectName("Label5");

    // Clicks go through the named handlers, so a derived window that overrides a virtual handler
    // such as infobuttonClick gets the click.
    connect(buttonDataLib_, &QPushButton::clicked, this, [this] { buttonDataLibClick(); });
    connect(buttonKonfig_, &QPushButton::clicked, this, [this] { buttonKonfigClick(); });
    connect(editbutton_, &QPushButton::clicked, this, [this] { editbuttonClick(); });
    connect(infobutton_, &QPushButton::clicked, this, [this] { infobuttonClick(); });
    connect(quitbutton_, &QPushButton::clicked, this, [this] { quitbuttonClick(); });
    connect(Label1_, &settings::TLinkLabel::clicked, this, [this] { Label1Click(); });
    connect(Label2_, &settings::TLinkLabel::clicked, this, [this] { Label2Click(); });
    connect(Label5_, &settings::TLinkLabel::clicked, this, [this] { Label5Click(); });
}

// The menu is built here, but it only reaches the menu bar in the first xMyMsgUpdate, where it is
// appended after any menus already there.
void TTuloMainForm::createFrameMenu() {
    emainformmenu_ = new QMenu(ui("xregister"), this);
    emainformmenu_->setObjectName("xregister");
    // The menu action shares the name "xregister", so action("xregister") finds it.
    emainformmenu_->menuAction()->setObjectName("xregister");
    emainformmenu_->menuAction()->setToolTip(ui("register för etikett- och giro- utskrifter"));
    emainformmenu_->menuAction()->setStatusTip(ui("register för etikett- och giro- utskrifter"));
    emainformmenu_->setToolTipsVisible(true);
    plusgiroMenu_ = makeItem(emainformmenu_, "plusgiroMenu", "plusgiro");
    plusgiroMenu_->setToolTip(ui("blankett 2021.02"));
    plusgiroMenu_->setStatusTip(ui("blankett 2021.2"));
    postgiroMenu_ = makeItem(emainformmenu_, "postgiroMenu", "postgiro", "blankett 2021.01");
    bankgiroMenu_ = makeItem(emainformmenu_, "bankgiroMenu", "bankgiro");
    emainformmenu_->addSeparator()->setObjectName("N9main");
    etikettMenu_ = makeItem(emainformmenu_, "etikettMenu", "etikettregister", "adress- och bildregister");
    plusgiroMenu_->setIcon(GiroMenuImage(0));
    postgiroMenu_->setIcon(GiroMenuImage(1));
    bankgiroMenu_->setIcon(GiroMenuImage(3));
    connect(plusgiroMenu_, &QAction::triggered, this, [this] { plusgiroMenuClick(); });
    connect(postgiroMenu_, &QAction::triggered, this, [this] { postgiroMenuClick(); });
    connect(bankgiroMenu_, &QAction::triggered, this, [this] { bankgiroMenuClick(); });
    connect(etikettMenu_, &QAction::triggered, this, [this] { etikettMenuClick(); });
}

// ---- start and end ---------------------------------------------------------

void TTuloMainForm::TuloFormCreate() {
    TEnvRecord& env = Env();
    // A fresh configuration has no place yet: the desktop places the window.
    if (env.left != 0 || env.top != 0) move(env.left, env.top);
    // LayoutFrame then resizes to the minimum size hint at the chosen scale, so this stored size
    // does not stay in effect.
    resize(env.width, env.height);
    LayoutFrame();
    UpDown1_->setValue(FrameScale);
    // chance gives 0..ChosenBackgrounds-1, so background_ runs from 1 to ChosenBackgrounds.
    background_ = 1 + services_.chance(ChosenBackgrounds);
    // ownerPushed_ makes TuloFormDestroy pop only after a push, and only once, even when
    // TuloFormDestroy is called twice.
    text::PushOwner(this);
    ownerPushed_ = true;
}

void TTuloMainForm::TuloFormDestroy() {
    if (ownerPushed_) text::PopOwner();
    ownerPushed_ = false;
}

void TTuloMainForm::ProgramInit(Tappname apgmI) {
    ProgramIndex = apgmI;
    // The build stamp becomes the last message, so the xMyMsgUpdate below puts it in the history
    // line.
    text::SetLastMessage(BuildStampText());
    // A non-zero code does not stop the steps below; the caller reads it through startCode().
    startCode_ = EnvInit(ProgramIndex, true);
    TEnvRecord& env = Env();
    // Zero fields mean a fresh configuration: the place becomes the window's current position and
    // the size becomes the design client size, 545 by 312.
    if (env.left == 0) env.left = x();
    if (env.top == 0) env.top = y();
    if (env.width == 0) env.width = DesignClientWidth;
    if (env.height == 0) env.height = DesignClientHeight;
    LoadProgramSlots();
    // Shows the pending message and, on the first call, adds the frame menu to the menu bar.
    xMyMsgUpdate();
    ShowEnvStatus();
}

void TTuloMainForm::ProgramExit() {
    // The slots are stored first; then the scale and the outer geometry are written into the
    // record, before EnvExit ends the configuration.
    StoreProgramSlots();
    TEnvRecord& env = Env();
    // The spin box value is stored, not FrameScale, so a changed scale takes effect only at the
    // next start, as the spin box hint says.
    env.scale = static_cast<std::int16_t>(UpDown1_->value());
    // frameGeometry includes the title bar and borders, unlike geometry().
    const QRect outer = frameGeometry();
    env.left = outer.x();
    env.top = outer.y();
    env.width = outer.width();
    env.height = outer.height();
    EnvExit();
}

// ---- layout and scale --------------------------------------------------------

void TTuloMainForm::LayoutFrame() {
    FrameScale = DesignScale;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));
    setPalette(p);
    const QSize design(DesignClientWidth, DesignClientHeight);
    // For example, a 1920x1080 screen gives min(3, 3) = 3, which divided by 3 is 1, so scale 100;
    // a 3840x2160 screen gives min(7, 6) = 6, which gives 200.
    const int automatic = AutomaticScale(services_.screenSize(), design);
    // A stored scale in range wins; an out-of-range value, such as 0, falls back to the automatic
    // scale.
    FrameScale = static_cast<std::int16_t>(ChooseFrameScale(automatic, Env().scale));

    // The controls' fonts and images grow with the scale.
    const int s = FrameScale;
    QFont f = canvas_->font();
    // Only point-sized fonts scale; a pixel-sized font reports -1 and keeps its size. At scale
    // 150, a 9 pt font becomes 13.5 pt.
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * s / DesignScale);
    canvas_->setFont(f);
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        bar->setFont(f);
        bar->setIconSize(QSize(Scaled(ToolIconSize, s), Scaled(ToolIconSize, s)));
    }

    // At scale 150 the minimum is 818 by 468; resizing to the minimum size hint then fits the
    // window around it, including the menu bar.
    const QSize client = ScaledClientSize(s);
    canvas_->setMinimumSize(client);
    // Activating the layout first makes minimumSizeHint account for the new canvas minimum.
    if (QLayout* l = layout()) l->activate();
    resize(minimumSizeHint());
    // Called directly, because a resize to an unchanged size sends no resizeEvent.
    placeControls();
}

void TTuloMainForm::placeControls() {
    const int s = FrameScale;
    // The labels' natural sizes are passed on, so each label stays as wide as its text.
    const FrameGeometry g = ComputeFrameGeometry(s, canvas_->size(), metrics_, Label1_->sizeHint(),
                                                 Label2_->sizeHint(), Label5_->sizeHint());
    datadirstatusbar_->setGeometry(g.datadirBar);
    PrEnvStatusbar_->setGeometry(g.prEnvBar);
    etikettenvstatusbar_->setGeometry(g.etikettBar);
    datastatusbar_->setGeometry(g.dataBar);
    for (TStatusPanels* bar : {datadirstatusbar_, PrEnvStatusbar_, etikettenvstatusbar_, datastatusbar_})
        bar->setPanelWidth(0, g.panelWidth);
    Label1_->setGeometry(g.label1);
    Label2_->setGeometry(g.label2);
    Label5_->setGeometry(g.label5);
    buttonDataLib_->setGeometry(g.buttonDataLib);
    buttonKonfig_->setGeometry(g.buttonKonfig);
    editbutton_->setGeometry(g.editbutton);
    infobutton_->setGeometry(g.infobutton);
    // The spin box covers both the edit field and the arrow rectangles: 33 + 17 = 50 pixels wide
    // at scale 100.
    UpDown1_->setGeometry(g.editFormScale.united(g.upDown1));
    quitbutton_->setGeometry(g.quitbutton);
    emainstatusbar1_->setGeometry(g.messageBar);
    // The history panel widths depend on the message bar's width, so they are set after the bar is
    // placed.
    applyHistoryWidths();
}

// ---- status bars and message history -----------------------------------------

void TTuloMainForm::applyHistoryWidths() {
    const std::vector<int> widths = MessageHistory::PanelWidths(emainstatusbar1_->width(), HistoryPanels);
    for (int i = 0; i < HistoryPanels; ++i) emainstatusbar1_->setPanelWidth(i, widths[static_cast<std::size_t>(i)]);
}

void TTuloMainForm::doStatusBar(const std::string& ansiText) {
    // When history_ refuses the text, the panels and the tool tip stay as they were.
    if (!history_.push(ansiText)) return;
    const auto& panels = history_.panels();
    for (int i = 0; i < HistoryPanels; ++i)
        emainstatusbar1_->setPanelText(i, fromAnsi(panels[static_cast<std::size_t>(i)]));
    applyHistoryWidths();
    // The tool tip holds the newest text in full, whatever width its panel has.
    emainstatusbar1_->setToolTip(fromAnsi(ansiText));
}

void TTuloMainForm::xMyMsgUpdate() {
    // shown_ decides whether LastMessage is new; only then does it enter the history.
    if (shown_.takeNew()) doStatusBar(text::LastMessage());
    // menuMerged_ keeps the frame menu from being added twice, whichever handler calls this.
    if (!menuMerged_) {
        menuBar()->addMenu(emainformmenu_);
        menuMerged_ = true;
    }
}

void TTuloMainForm::ShowEnvStatus() {
    const TEnvRecord& env = Env();
    // The data folder path is already UTF-8; the environment names are Windows-1252 and are
    // converted.
    datadirstatusbar_->setPanelText(1, QString::fromStdString(CurrentDataDir()));
    PrEnvStatusbar_->setPanelText(1, fromAnsi(ReportEnvName(env.currentReportEnv)));
    etikettenvstatusbar_->setPanelText(1, fromAnsi(LabelEnvName(env.currentLabelEnv)));
}

// ---- buttons, labels and the frame menu ---------------------------------------

void TTuloMainForm::buttonDataLibClick() {
    // An empty result means no folder was chosen: the data folder stays, and only the status bars
    // are refreshed.
    std::string chosen = services_.chooseDirectory(this, ui("Välj bibliotek"), CurrentDataDir());
    if (!chosen.empty()) {
        // A trailing slash is dropped unless the name is "/" alone, so "/home/x/" becomes
        // "/home/x".
        if (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
        // The slot holds PathCapacity characters plus a terminator; a longer name is refused
        // rather than cut.
        if (chosen.size() > static_cast<std::size_t>(PathCapacity)) {
            // A cut folder name would name another folder: keep the old one.
            text::MsgBox(KindLine, "Kan ej byta till biblioteket \"" + text::Utf8ToAnsi(chosen) + "\" " +
                                       text::IntStrZero(ENAMETOOLONG, ErrorNumberWidth));
        } else {
            CharArray<PathCapacity + 1> slot;
            slot = chosen;
            SetDataDir(slot);
        }
    }
    // Runs on every path: nothing chosen, refused or changed.
    ShowEnvStatus();
}

void TTuloMainForm::buttonKonfigClick() {
    // The dialog can change the environments and leave messages, so both are refreshed after it
    // closes.
    konfig::RunKonfigDialog(this);
    ShowEnvStatus();
    xMyMsgUpdate();
}

void TTuloMainForm::editbuttonClick() {
    const std::string failure = StartTextEditor(*services_.shell, services_.editor(), textFolder());
    // An empty result means an editor started; otherwise the Windows-1252 message goes to the
    // history line after a beep.
    if (!failure.empty()) {
        platform::activeBeeper().beep();
        doStatusBar(failure);
    }
    xMyMsgUpdate();
}

QString TTuloMainForm::textFolder() const {
    const std::string home = DataHome();
    if (home.empty()) return QString::fromStdString(CurrentDataDir());
    // The "text" folder lies beside the data home: a home of "/a/b/data" gives "/a/b/text".
    // Without a data home, the current data folder is used.
    return QFileInfo(QString::fromStdString(home)).dir().filePath("text");
}

void TTuloMainForm::doTheClick(const QString& address) {
    // Beeps when the desktop cannot open the address.
    if (!services_.shell->openUrl(QUrl(address))) platform::activeBeeper().beep();
}

void TTuloMainForm::Label1Click() { doTheClick(settings::WebLinkAddress(Label1_->text())); }
void TTuloMainForm::Label2Click() {
    // The mail address is built from the label's text together with ProgramId.
    doTheClick(settings::MailLinkAddress(Label2_->text(), QString::fromStdString(ProgramId)));
}
void TTuloMainForm::Label5Click() { doTheClick(settings::ManualLinkAddress()); }

void TTuloMainForm::infoExecute() {
    if (services_.chance(AboutBoxCount) == 0) {
        settings::TAboutBox box(this);
        // The dialog lives on the stack until runDialog returns, which requires runDialog to be
        // modal.
        services_.runDialog(box);
    } else {
        settings::TLinksBox box(this, *services_.shell);
        services_.runDialog(box);
    }
}

void TTuloMainForm::infobuttonClick() { infoExecute(); }

// Since WA_DeleteOnClose is off, this hides the window without deleting the form.
void TTuloMainForm::closeExecute() { close(); }
void TTuloMainForm::avslutaClick() { closeExecute(); }
void TTuloMainForm::quitbuttonClick() { avslutaClick(); }

// The giro and label registers come with their own windows; until then the
// items only show what the message line holds.
void TTuloMainForm::plusgiroMenuClick() { xMyMsgUpdate(); }
// These three are virtual, so a program's window can replace them; plusgiroMenuClick is not
// virtual.
void TTuloMainForm::postgiroMenuClick() { xMyMsgUpdate(); }
void TTuloMainForm::bankgiroMenuClick() { xMyMsgUpdate(); }
void TTuloMainForm::etikettMenuClick() { xMyMsgUpdate(); }

// ---- what tests look at ----------------------------------------------------------

TStatusPanels* TTuloMainForm::infoBar(const char* name) const { return canvas_->findChild<TStatusPanels*>(name); }
// Looks up by object name under the canvas; returns null when no child has that name and type.
QPushButton* TTuloMainForm::button(const char* name) const { return canvas_->findChild<QPushButton*>(name); }
// Searches from the form itself, so it finds the menu items as well as the "xregister" menu
// action.
QAction* TTuloMainForm::action(const char* name) const { return findChild<QAction*>(name); }

}  // namespace frame
