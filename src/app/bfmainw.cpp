// The bookkeeping main window: menus, toolbar, their enabling, the base
// commands, start and end.
#include "app/bfmainw.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "bookkeeping/baseops.h"
#include "bookkeeping/bfdata.h"
#include "bookkeeping/windows/bfwindows.h"
#include "reports/windows/reportwindows.h"
#include "app/entry.h"
#include "app/infotext.h"
#include "app/menurules.h"
#include "app/pictures.h"
#include "app/siemenu.h"
#include "app/statuspanels.h"
#include "platform/services.h"
#include "recordstore/efiler.h"
#include "reports/windows/gridform.h"
#include "ui/edialog.h"
#include "progress/counters.h"
#include "ui/countform.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace frame {

// The two submenu loops build BaseMenuItems entries each, and entry i acts on base i + 1, so the
// build stops here unless the menu count equals the base file's base count.
static_assert(BaseMenuItems == bf::MaxBases, "one menu item per base of the base file");

namespace {

// Message number passed to text::MsgCode by datacopyClick when no base is open.
constexpr int MsgNoBaseSelected = 39;  // "Databas ej vald/ datafiler saknas!"
// Minimum width in pixels of each toolbar button's widget, so the three buttons keep this width
// whatever their caption.
constexpr int ToolButtonWidth = 67;
// Indexes passed to ToolbarImage for the three toolbar buttons.
constexpr int VoucherImage = 0;
constexpr int PlanImage = 4;
constexpr int BackupImage = 6;

// The captions and hints in this file are UTF-8 literals with Swedish letters, so they are read
// explicitly as UTF-8.
QString ui(const char* utf8) { return QString::fromUtf8(utf8); }

// The object name is the key under which commands_ keeps the item's command and the name later
// passed to action(); a hint goes to both tooltip and status tip.
QAction* item(QMenu* menu, const char* name, const char* caption, const char* hint = nullptr) {
    QAction* a = menu->addAction(ui(caption));
    a->setObjectName(name);
    if (hint != nullptr) {
        a->setToolTip(ui(hint));
        a->setStatusTip(ui(hint));
    }
    return a;
}

void separator(QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(name); }

// The menu and its menu-bar action share the name, so either can be found by it; visible tooltips
// let the hints of the menu's items show while it is open.
QMenu* topMenu(QMenuBar* bar, const char* name, const char* caption, const char* hint = nullptr) {
    QMenu* m = bar->addMenu(ui(caption));
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    m->setToolTipsVisible(true);
    if (hint != nullptr) {
        m->menuAction()->setToolTip(ui(hint));
        m->menuAction()->setStatusTip(ui(hint));
    }
    return m;
}

// Zero-padded to two digits: 3 gives "03" and 12 gives "12", used both in captions and in the
// names v03 and r03.
QString twoDigits(int i) { return QString("%1").arg(i, 2, 10, QChar('0')); }

}  // namespace

// The menus and toolbar must exist before FormCreate, which sets toolbar texts through action()
// and enables items by name in UpdateMenus.
TMainForm::TMainForm(const std::vector<std::string>& args, FrameServices services, QWidget* parent)
    : TTuloMainForm(std::move(services), parent) {
    setObjectName("MainForm");
    createMainMenu();
    createToolBar();
    FormCreate(args);
}

// FormDestroy sets destroyed_, so its closing steps run only once however often it is reached.
TMainForm::~TMainForm() { FormDestroy(); }

// ---- menus and toolbar ---------------------------------------------------------

void TMainForm::createMainMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("mainwmenu");

    // Handlers that end with UpdateMenus (true) or xMyMsgUpdate only (false).
    auto bind = [this](QAction* a, bool update, std::function<void()> work = {}) {
        // Stored under the action's name so the toolbar buttons, which call commands_[name], run
        // the same command with the same menu or message update.
        commands_[a->objectName()] = [this, update, work] {
            if (work) work();
            afterCommand(update);
        };
        // The command is looked up by name at trigger time, so replacing commands_[name] later
        // changes what both the item and its button do.
        connect(a, &QAction::triggered, this, [this, name = a->objectName()] { commands_[name](); });
    };

    QMenu* arkiv = topMenu(bar, "arkiv", "arkiv", "databiblioteket för programmets filer och inställningar");
    QMenu* select = arkiv->addMenu(ui("välj"));
    select->setObjectName("select");
    select->menuAction()->setObjectName("select");
    selectGroup_ = new QActionGroup(this);
    // At most one base may be checked, and none is allowed when no base is open; the delete items
    // are not grouped and get their check marks only from refreshBaseMenus.
    selectGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int i = 0; i < BaseMenuItems; ++i) {
        QAction* a = select->addAction(twoDigits(i));
        a->setObjectName(QString("v%1").arg(twoDigits(i)));
        a->setCheckable(true);
        selectGroup_->addAction(a);
        // Menu positions start at 0 and base numbers at 1: v00 selects base 1 and v07 base 8.
        connect(a, &QAction::triggered, this, [this, i] { SelectBase(i + 1); });
        v_[static_cast<std::size_t>(i)] = a;
    }
    separator(arkiv, "N6");
    bind(item(arkiv, "new", "ny"), true, [this] { InputInfo(true); });
    bind(item(arkiv, "change", "&ändra"), true, [this] { InputInfo(false); });
    separator(arkiv, "N8");
    bind(item(arkiv, "copy", "&kopiera"), true, [] { bf::CopyBase(true); });
    bind(item(arkiv, "nolla", "n&ollställ"), false, [] { bf::ResetBase(); });
    separator(arkiv, "N7");
    QMenu* del = arkiv->addMenu(ui("&radera"));
    del->setObjectName("delete");
    del->menuAction()->setObjectName("delete");
    for (int i = 0; i < BaseMenuItems; ++i) {
        QAction* a = del->addAction(twoDigits(i));
        a->setObjectName(QString("r%1").arg(twoDigits(i)));
        a->setCheckable(true);
        // As in the select submenu, r00 deletes base 1.
        connect(a, &QAction::triggered, this, [this, i] { DeleteBase(i + 1); });
        r_[static_cast<std::size_t>(i)] = a;
    }
    separator(arkiv, "N5");
    bind(item(arkiv, "initdata", "i&nitiera databas"), true, [] { bf::InitBaseFile(); });
    separator(arkiv, "N3");
    // Bound by hand rather than through bind, because datacopyClick ends with its own
    // xMyMsgUpdate; it still goes into commands_ so the tbBackup button finds it.
    QAction* datacopy = item(arkiv, "datacopy", "&säkerhetskopia");
    commands_["datacopy"] = [this] { datacopyClick(); };
    connect(datacopy, &QAction::triggered, this, [this] { commands_["datacopy"](); });
    bind(item(arkiv, "indexbygg", "&indexåterbygg"), false, [] { bf::RebuildBase(); });
    separator(arkiv, "N4");
    item(arkiv, "avsluta", "avsluta");  // no action is bound to this item

    QMenu* ver = topMenu(bar, "verifikat1", "verifikat");
    // Ends with UpdateMenus, because the voucher-dependent items are enabled only once the voucher
    // file holds a record.
    bind(item(ver, "inmata", "ny verifikation"), true, [this] { bf::RunVoucherDialog(this); });
    separator(ver, "N92");
    bind(item(ver, "exportverif1", "exportverif"), false);
    separator(ver, "N1");
    bind(item(ver, "visahuvudbok", "visa huvudbok"), false, [this] { reports::HuvudbokView(this); });
    bind(item(ver, "visagrundbok", "visa grundbok"), false, [this] { reports::GrundbokView(this); });
    separator(ver, "N12");
    bind(item(ver, "huvudbok", "huvudbok"), false, [this] { reports::RunReport(this, reports::ReportKind::Huvudbok); });
    bind(item(ver, "grundbok", "grundbok"), false, [this] { reports::RunReport(this, reports::ReportKind::Grundbok); });

    QMenu* sum = topMenu(bar, "sumgrupper1", "sumgrupper");
    bind(item(sum, "grafiskt", "visa grafiskt"), false, [this] { reports::ShowSumGroupChart(this); });
    separator(sum, "N14");
    bind(item(sum, "grafutskrift", "grafiskt"), false, [this] { reports::PrintSumGroupChart(this); });
    separator(sum, "N13");
    bind(item(sum, "grafrapport", "rapport"), false,
         [this] { reports::RunReport(this, reports::ReportKind::Summagrupper); });

    QMenu* konton = topMenu(bar, "konton1", "konton");
    bind(item(konton, "kontoreg", "register"), true, [this] { bf::RunAccountRegister(this); });
    separator(konton, "N10");
    bind(item(konton, "exportplan", "exportplan"), false);
    bind(item(konton, "exportsie", "exportera SIE",
              "exportera bokföringen som SIE-fil (typ 4E) till revisorn eller skatteprogrammet"),
         false, [this] { ExportSieFile(this); });
    separator(konton, "N91");
    bind(item(konton, "importplanu", "importplan ubalans",
              "importera kontoplan använd importfilens utgående balans som ny inbalans"),
         false);
    bind(item(konton, "importplani", "importplan ibalans",
              "importera kontoplan använd importfilens ingående balans som ny inbalans"),
         false);
    // Ends with UpdateMenus, because the import creates a new bookkeeping and the base submenus
    // and enabling change with it.
    bind(item(konton, "importsie", "importera SIE", "skapa en ny bokföring från en SIE-fil (typ 4)"), true,
         [this] { ImportSieFile(this); });
    separator(konton, "N2");
    bind(item(konton, "visakontoplan", "visa kontoplan"), false,
         [this] { bf::RunAccountPicker(this, "visar konton", true); });
    separator(konton, "N11");
    bind(item(konton, "kontoplan", "kontoplan"), false,
         [this] { reports::RunReport(this, reports::ReportKind::Kontoplan); });
    bind(item(konton, "resultatrapport", "resultatrapport"), false,
         [this] { reports::RunReport(this, reports::ReportKind::Resultat); });
    bind(item(konton, "saldorapport", "saldorapport"), false,
         [this] { reports::RunReport(this, reports::ReportKind::Saldolista); });
    bind(item(konton, "balansrapport", "balansrapport"), false,
         [this] { reports::RunReport(this, reports::ReportKind::Balans); });
}

void TMainForm::createToolBar() {
    ToolBar1_ = new QToolBar(this);
    ToolBar1_->setObjectName("ToolBar1");
    ToolBar1_->setMovable(false);
    ToolBar1_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, ToolBar1_);

    struct Button {
        const char* name;
        int image;
        const char* caption;
        const char* hint;
        const char* menuItem;  // the menu item it stands for
    };
    // Each button names the menu item whose command it runs, so a button does what the menu item
    // does without being that item.
    const Button buttons[] = {
        {"InmataVerifikation", VoucherImage, "ver", "mata in ny verifikation", "inmata"},
        {"plan", PlanImage, "kplan", "visa kontoplan", "visakontoplan"},
        {"tbBackup", BackupImage, "kopia", "kopiera vald bokföring till vald mapp/floppy", "datacopy"},
    };
    // One separator per button, indexed by the same i as buttons, so both arrays must have the
    // same length.
    const char* separators[] = {"ToolButton1", "ToolButton2", "ToolButton4"};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        const Button& b = buttons[i];
        ToolBar1_->addSeparator()->setObjectName(separators[i]);
        QAction* a = ToolBar1_->addAction(ToolbarImage(b.image), ui(b.caption));
        a->setObjectName(b.name);
        a->setToolTip(ui(b.hint));
        a->setStatusTip(ui(b.hint));
        // The widget is looked up only after the action is added; the check skips the width when
        // there is none.
        if (auto* w = ToolBar1_->widgetForAction(a)) w->setMinimumWidth(ToolButtonWidth);
        // The button runs the item's command itself: its enabling is its own.
        connect(a, &QAction::triggered, this, [this, item = QString(b.menuItem)] { commands_[item](); });
    }
}

// ---- start and end --------------------------------------------------------------

void TMainForm::FormCreate(const std::vector<std::string>& args) {
    // The enabling hook and the modal runner are installed before BfStart and the opening of the
    // base file, so base operations done during start can already update menus and show dialogs.
    ProgramId = ProgramIdText;
    setWindowTitle(QString::fromStdString(MainCaption()));
    ProgramInit(ThisProgramIndex);
    settings::InstallCountForms(this);
    reports::InstallGridWindows();
    bf::SetUpdateMenusHook([this] { UpdateMenus(); });
    // The bookkeeping's dialogs are shown the way the frame shows its own.
    registers::SetModalRunner([this](QDialog& d) {
        // The bookkeeping gets the dialog's result code once the frame has finished showing it.
        services_.runDialog(d);
        return d.result();
    });
    // The network mode is read from the program arguments before any file of the record store is
    // opened.
    bf::BfStart(NetModeFromArguments(args));
    bf::OpenBaseFile();
    bf::OpenStoredBase();
    // These texts replace the captions set in createToolBar and are the ones the buttons show.
    action("InmataVerifikation")->setText("ver");
    action("plan")->setText("plan");
    action("tbBackup")->setText("kopi");
    // Run after the base file and stored base are opened, so the menus match what actually opened.
    UpdateMenus();
    TuloFormCreate();
}

// Closes in reverse of FormCreate: the base before the base file, then the bookkeeping end, then
// the hooks that capture this window are cleared before the frame's own teardown.
void TMainForm::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    bf::CloseBase();
    bf::CloseBaseFile();
    bf::BfEnd();
    bf::SetUpdateMenusHook({});
    registers::SetModalRunner({});
    reports::RemoveGridWindows();
    settings::RemoveCountForms();
    ProgramExit();
    TuloFormDestroy();
}

// ---- menus' state ------------------------------------------------------------------

// The base submenus from the base file: the same captions, enabled states
// and check marks in both.
void TMainForm::refreshBaseMenus() {
    // The current check marks go in, and RefreshBaseMenus returns caption, enabled state and check
    // mark for each position.
    bf::BaseMenu shown;
    for (std::size_t i = 0; i < v_.size(); ++i) shown[i].checked = v_[i]->isChecked();
    const bf::BaseMenu menu = bf::RefreshBaseMenus(shown);
    for (std::size_t i = 0; i < v_.size(); ++i) {
        const bf::BaseMenuItem& entry = menu[i];
        // Base captions come from the base file in the ANSI code page and are converted for Qt.
        const QString caption = QString::fromStdString(text::AnsiToUtf8(entry.caption));
        // The select and delete items at the same position get identical text and state, so both
        // submenus always agree.
        for (QAction* a : {v_[i], r_[i]}) {
            a->setText(caption);
            a->setEnabled(entry.enabled);
            a->setChecked(entry.checked);
        }
    }
}

void TMainForm::UpdateMenus() {
    refreshBaseMenus();
    // c is the base file being open, b a base being open; vouchers holds only with an open base
    // whose voucher file exists and has at least one used record, the null test coming first.
    const bool c = bf::BaseFileOpen;
    const bool b = bf::BaseOpen;
    const bool vouchers = b && bf::VerFile != nullptr && isam::UsedRecs(bf::VerFile) > 0;
    for (const MenuItemState& s : MenuEnabling(c, b, vouchers)) {
        // Names returned by MenuEnabling that action() does not find are passed over.
        if (QAction* a = action(s.item.c_str())) a->setEnabled(s.enabled);
    }
    // With no base open the status text gets an empty name.
    const std::string name = b ? bf::BfInfo.namn.str() : std::string();
    infoBar("datastatusbar")->setPanelText(1, QString::fromStdString(text::AnsiToUtf8(DataStatusText(c, b, name))));
    xMyMsgUpdate();
}

void TMainForm::afterCommand(bool updateMenus) {
    if (updateMenus)
        UpdateMenus();
    else
        xMyMsgUpdate();
}

// ---- base commands ------------------------------------------------------------------

// Both end with UpdateMenus through the hook of the base operations.
void TMainForm::SelectBase(int n) { bf::SelectBase(n); }

void TMainForm::DeleteBase(int n) { bf::DeleteBase(n); }

// The base-information dialog, which comes with the sum groups, is shown
// modally with `add` when the base file is open and a new base may come.
void TMainForm::InputInfo(bool add) {
    // Without an open base file no dialog is shown and the current base is reset to 0.
    if (!bf::BaseFileOpen) {
        Env().currentBase = 0;
        return;
    }
    // A new base is refused only when the used records exceed MaxBasesInUse; an equal count still
    // opens the dialog.
    if (add && bf::InfoUsedRecs > bf::MaxBasesInUse) {
        platform::activeBeeper().beep();
        doStatusBar(text::Utf8ToAnsi("Max antal bokföringar uppnått!"));
        return;
    }
    bf::RunBaseInfoDialog(this, add);
}

void TMainForm::datacopyClick() {
    if (bf::BaseOpen) {
        // CopyBase receives a chooser: given a title in ANSI and the last folder used, it returns
        // the folder picked through the frame's directory dialog.
        bf::CopyBase(false, [this](const std::string& title, const std::string& lastFolder) {
            return services_.chooseDirectory(this, QString::fromStdString(text::AnsiToUtf8(title)), lastFolder);
        });
    } else {
        text::MsgCode(MsgNoBaseSelected);
    }
    // The message line is refreshed in both branches, also after MsgCode.
    xMyMsgUpdate();
}

// ---- frame buttons ---------------------------------------------------------------------

void TMainForm::infobuttonClick() {
    infoExecute();
    // The numbers text is set as the last message after the info window closes and then shown by
    // xMyMsgUpdate.
    text::SetLastMessage(InfoNumbersText());
    xMyMsgUpdate();
}

void TMainForm::buttonDataLibClick() {
    // The base and base file stay closed while the frame's data-library handler runs; afterwards
    // the base file and stored base are opened again and the menus follow what opened.
    bf::CloseBase();
    bf::CloseBaseFile();
    xMyMsgUpdate();
    TTuloMainForm::buttonDataLibClick();
    bf::OpenBaseFile();
    bf::OpenStoredBase();
    UpdateMenus();
}

}  // namespace frame
