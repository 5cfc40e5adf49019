// The main window over a real configuration and real bases in a temporary
// home folder: menus and their enabling in the four states of the
// bookkeeping, the status bars, the message history, the window scale and
// its restart rule, the info, editor, link and data-directory buttons, the
// refusal of a ninth base, and quitting.
#include <QtTest>

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>

#include <cstddef>
#include <functional>
#include <optional>

#include "bookkeeping/bfdata.h"
#include "app/fake_shell.h"
#include "config/glodefs.h"
#include "app/bfmainw.h"
#include "ui/ixportdialog.h"
#include "app/framelayout.h"
#include "app/infotext.h"
#include "app/menurules.h"
#include "app/siemenu.h"
#include "app/statuspanels.h"
#include "recordstore/efiler.h"
#include "reports/windows/gridform.h"
#include "ui/epickform.h"
#include "progress/counters.h"
#include "ui/linklabel.h"
#include "text/codepage.h"
#include "support/fakeservices.h"
#include "text/messages.h"

using namespace frame;

namespace {

// With eight bases already in the base file, the new command is refused, so a ninth base never
// gets made.
constexpr int BaseFileRecordsForNine = 8;

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // had_ is read before qputenv, so the destructor can tell a variable that was set, even to an
    // empty value, from one that was absent.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        if (had_) old_ = qgetenv(name);
        qputenv(name, value);
    }
    // The destructor puts back the earlier value, or unsets the variable, so later tests see the
    // environment as it was before.
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept. The callers pass string literals, which outlive the object.
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Program texts are in the ANSI code page; this turns them into a QString for comparing with UTF-8
// literals.
QString ui(const std::string& ansi) { return QString::fromStdString(text::AnsiToUtf8(ansi)); }

}  // namespace

// Each test builds the main window through start() over a fresh temporary HOME. QtTest runs init
// and cleanup around every test function and every data row, so no state carries over.
class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsWithoutBaseFile();
    void menusInDesignOrder();
    void enablingFollowsBookkeeping_data();
    void enablingFollowsBookkeeping();
    void historyAfterThreeMessages();
    void storedScale_data();
    void storedScale();
    void scaleTakesEffectAtRestart();
    void infoButton_data();
    void infoButton();
    void editorButton_data();
    void editorButton();
    void linkLabels_data();
    void linkLabels();
    void newBaseLimit_data();
    void newBaseLimit();
    void selectThroughMenu();
    void deleteThroughMenu_data();
    void deleteThroughMenu();
    void storedBaseReopensAtStart();
    void dataDirectoryButton();
    void dataDirectoryCancelled();
    void backupWithoutBase();
    void quitSavesAndMenuItemQuitsToo();
    void exportAndImportThroughTheMenus();
    void viewsOpenGridWindowsFromTheirPickers();
    void sieExportAndImportThroughMenu();

private:
    void start();
    void stop() { form_.reset(); }
    // The configuration lives under XDG_CONFIG_HOME, which init points into the temporary home.
    QString configFile() const { return home_->path() + "/.config/BFTULOW64/BFTULOW64.P64"; }
    void storeScale(std::int16_t scale);

    static void makeBaseFile(const std::string& folder);
    static int addBase(const char* nameUtf8);
    static void addVoucher();

    QAction* act(const char* name) const { return form_->action(name); }
    QStringList captions(bool selectMenu) const;
    QList<int> checkedItems(bool selectMenu) const;
    QString panel(const char* bar, int i) const { return form_->infoBar(bar)->panelText(i); }

    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<ScopedEnv> homeEnv_, configEnv_;
    QString savedFolder_;
    std::unique_ptr<testfakes::FakeServices> fakes_;
    // The form is handed this fake by pointer, so the fake must outlive form_. cleanup destroys
    // the form first.
    testfakes::FakeShell shell_;
    // This is what the editor service returns; no value means no editor is configured.
    std::optional<platform::qt::EditorCommand> editor_;
    // This is the folder chooser's answer; an empty string stands for a cancelled choice.
    std::string chosenFolder_;
    QString chooserCaption_;
    std::string chooserStart_;
    // The class names of the dialogs the form asked to run, in order.
    QStringList dialogsShown_;
    std::function<void(QDialog&)> onDialog_;  // what the user does in a shown dialog
    // The chance service returns chance_ % n, so 0 and 1 pick the first and second of two
    // outcomes.
    int chance_ = 0;
    // The screen size given to the form; both the automatic scale and the stored scale are fitted
    // to it.
    QSize screen_{800, 600};
    // It is declared last, so member destruction removes the form before the fakes and environment
    // it uses.
    std::unique_ptr<TMainForm> form_;
};

void MainFormTest::init() {
    // The working folder is saved so that cleanup can set it back, whatever the test did.
    savedFolder_ = QDir::currentPath();
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    // HOME and XDG_CONFIG_HOME both point into the temporary folder, so the default data directory
    // and the configuration file are created there.
    homeEnv_ = std::make_unique<ScopedEnv>("HOME", home_->path().toUtf8());
    configEnv_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (home_->path() + "/.config").toUtf8());
    fakes_ = std::make_unique<testfakes::FakeServices>();
    // Enough memory for the configuration's start.
    fakes_->memory.f.totalAddressSpace = std::uint64_t{1} << 40;
    fakes_->memory.f.freeAddressSpace = std::uint64_t{1} << 39;
    fakes_->memory.f.freePhysical = std::uint64_t{1} << 32;
    // A fresh fake drops the calls recorded by the previous test and sets its results back to
    // success.
    shell_ = testfakes::FakeShell();
    editor_.reset();
    chosenFolder_.clear();
    chooserCaption_.clear();
    chooserStart_.clear();
    dialogsShown_.clear();
    // By default no dialog behaviour is set: a dialog is recorded and returned from at once.
    onDialog_ = {};
    chance_ = 0;
    // A screen of 800 x 600 gives the automatic scale of 100.
    screen_ = QSize(800, 600);
}

void MainFormTest::cleanup() {
    // The form goes first, while HOME and the fakes it uses still exist. The environment is
    // restored before the temporary home is removed.
    stop();
    // The counters are global and would otherwise carry into the next test.
    settings::ResetCounters();
    QDir::setCurrent(savedFolder_);
    fakes_.reset();
    configEnv_.reset();
    homeEnv_.reset();
    home_.reset();
}

void MainFormTest::start() {
    // Every outside dependency of the form is routed back into this object, so tests steer the
    // chooser, dialogs, chance and screen size through fields.
    FrameServices s;
    s.shell = &shell_;
    s.editor = [this] { return editor_; };
    s.terminalEditor = [] { return std::optional(platform::qt::EditorCommand{"vi", {}}); };
    s.chooseDirectory = [this](QWidget*, const QString& caption, const std::string& dir) {
        chooserCaption_ = caption;
        chooserStart_ = dir;
        return chosenFolder_;
    };
    // Dialogs are never executed. The class name is recorded, and onDialog_ may act on the dialog
    // in the user's place.
    s.runDialog = [this](QDialog& d) {
        dialogsShown_.append(d.metaObject()->className());
        if (onDialog_) onDialog_(d);
    };
    s.chance = [this](int n) { return chance_ % n; };
    s.screenSize = [this] { return screen_; };
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{}, s);
    // Any start code other than EnvInitOk fails the test.
    QCOMPARE(form_->startCode(), int(EnvInitOk));
}

// Writes a stored scale into the configuration file of a stopped program.
void MainFormTest::storeScale(std::int16_t scale) {
    // The file must already exist, so the program has to have been started and stopped once.
    // ReadWrite keeps the rest of the record intact.
    QFile f(configFile());
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The scale sits at its field's offset inside the record, and the record itself starts at
    // EnvRecordOffset.
    QVERIFY(f.seek(EnvRecordOffset + offsetof(TEnvRecord, scale)));
    // The int16 is written in the machine's byte order, matching the record's layout in memory.
    QCOMPARE(f.write(reinterpret_cast<const char*>(&scale), sizeof scale), qint64(sizeof scale));
}

// The base file BfTulo of folder, opened when it is the data directory.
void MainFormTest::makeBaseFile(const std::string& folder) {
    // Never outside the test's own temporary folders.
    QVERIFY(!folder.empty());
    QVERIFY(QString::fromStdString(folder).startsWith(QDir::tempPath() + "/"));
    // The file is created with records of InfoRecLen bytes; IsamSucceeded reports the outcome.
    isam::CreateFileBlock(folder + "/" + bf::BaseFileStem, bf::InfoRecLen, 0, {});
    QVERIFY(isam::IsamSucceeded);
    // Only a base file in the current data directory is opened. A base file made elsewhere waits
    // until that folder is chosen.
    if (folder == CurrentDataDir()) QVERIFY(bf::OpenBaseFile());
}

// A new base with its files, left open; returns its number.
int MainFormTest::addBase(const char* nameUtf8) {
    // The current base is closed first, so the new base's files are created and opened in its
    // place.
    bf::CloseBase();
    bf::InfoClear();
    bf::BfInfo.namn = text::Utf8ToAnsi(nameUtf8);
    std::int32_t rec = 0;
    // InfoAddPut stores the name as a new record and writes its number into rec. If either that
    // step or the file creation fails, 0 is returned.
    if (!bf::InfoAddPut(true, rec)) return 0;
    return bf::CreateBaseFiles() ? rec : 0;
}

QStringList MainFormTest::captions(bool selectMenu) const {
    QStringList out;
    // Items are read by index from the select submenu or the delete submenu; each has
    // BaseMenuItems entries.
    for (int i = 0; i < BaseMenuItems; ++i)
        out.append((selectMenu ? form_->selectItem(i) : form_->deleteItem(i))->text());
    return out;
}

QList<int> MainFormTest::checkedItems(bool selectMenu) const {
    QList<int> out;
    for (int i = 0; i < BaseMenuItems; ++i)
        if ((selectMenu ? form_->selectItem(i) : form_->deleteItem(i))->isChecked()) out.append(i);
    return out;
}

void MainFormTest::addVoucher() {
    // A cleared voucher record added to the open base is enough for the base to count as having
    // vouchers.
    bf::VerClear();
    std::int32_t rec = 0;
    QVERIFY(bf::VerAddPut(true, rec));
}

// ---- start --------------------------------------------------------------------------------------

void MainFormTest::startsWithoutBaseFile() {
    start();
    QCOMPARE(form_->windowTitle(), QString("BFTULOW64.2024 240416"));
    QCOMPARE(panel("datastatusbar", 0), QString("aktuella data"));
    QCOMPARE(panel("datastatusbar", 1), QString("<inga filer>"));
    QCOMPARE(panel("datadirstatusbar", 0), QString("databibliotek"));
    // The default data directory lies under the temporary HOME.
    QCOMPARE(panel("datadirstatusbar", 1), home_->path() + "/Documents/BFTULOW64/data");
    QCOMPARE(panel("PrEnvStatusbar", 0), QString("rapportinställningar"));
    QCOMPARE(panel("PrEnvStatusbar", 1), ui(ReportEnvName(Env().currentReportEnv)));
    // The report and label environment names are checked against the configuration's current
    // entries, and neither may be empty.
    QVERIFY(!panel("PrEnvStatusbar", 1).isEmpty());
    QCOMPARE(panel("etikettenvstatusbar", 0), QString("etikettinställningar"));
    QCOMPARE(panel("etikettenvstatusbar", 1), ui(LabelEnvName(Env().currentLabelEnv)));
    QVERIFY(!panel("etikettenvstatusbar", 1).isEmpty());
    // The last message of the start: no data files in the folder.
    QCOMPARE(panel("emainstatusbar1", 0), ui(text::ErrorText(324)));

    // With no base file, every item governed by a menu rule is disabled.
    for (const MenuRule& rule : MenuRules()) QVERIFY2(!act(rule.item)->isEnabled(), rule.item);
    for (int i = 0; i < BaseMenuItems; ++i) {
        // Every base slot reads vakant and is disabled, in both the select and the delete menu.
        for (QAction* a : {form_->selectItem(i), form_->deleteItem(i)}) {
            QCOMPARE(a->text(), QString("vakant"));
            QVERIFY(!a->isEnabled());
        }
    }
    // initdata and the data-directory button stay available, so a base file can still be made or
    // found.
    QVERIFY(act("initdata")->isEnabled());
    QVERIFY(form_->button("buttonDataLib")->isEnabled());
    QCOMPARE(act("InmataVerifikation")->text(), QString("ver"));
    QCOMPARE(act("plan")->text(), QString("plan"));
    QCOMPARE(act("tbBackup")->text(), QString("kopi"));
    // Only the range of the background number is checked.
    QVERIFY(form_->backgroundNumber() >= 1 && form_->backgroundNumber() <= 11);
}

void MainFormTest::menusInDesignOrder() {
    start();
    QStringList bar;
    // These are the menu bar's texts. The menus below are found by object name, which for some
    // menus differs from the text.
    for (QAction* a : form_->menuBar()->actions()) bar.append(a->text());
    QCOMPARE(bar, (QStringList{"arkiv", "verifikat", "sumgrupper", "konton", "xregister"}));

    struct Expected {
        const char* menu;
        QStringList items;  // "-" for a separator
    };
    // Ampersands in the item texts are access-key markers and are compared as written.
    const Expected menus[] = {
        {"arkiv", {"välj", "-", "ny", "&ändra", "-", "&kopiera", "n&ollställ", "-", "&radera", "-",
                   "i&nitiera databas", "-", "&säkerhetskopia", "&indexåterbygg", "-", "avsluta"}},
        {"verifikat1", {"ny verifikation", "-", "exportverif", "-", "visa huvudbok", "visa grundbok", "-",
                        "huvudbok", "grundbok"}},
        {"sumgrupper1", {"visa grafiskt", "-", "grafiskt", "-", "rapport"}},
        {"konton1", {"register", "-", "exportplan", "exportera SIE", "-", "importplan ubalans", "importplan ibalans",
                     "importera SIE", "-",
                     "visa kontoplan", "-", "kontoplan", "resultatrapport", "saldorapport", "balansrapport"}},
        {"xregister", {"plusgiro", "postgiro", "bankgiro", "-", "etikettregister"}},
    };
    for (const Expected& e : menus) {
        auto* menu = form_->findChild<QMenu*>(e.menu);
        QVERIFY2(menu != nullptr, e.menu);
        QStringList items;
        for (QAction* a : menu->actions()) items.append(a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(items, e.items);
    }
    // The tool tip and the status tip are separate texts and differ here, so each is checked.
    QCOMPARE(act("plusgiroMenu")->toolTip(), QString("blankett 2021.02"));
    QCOMPARE(act("plusgiroMenu")->statusTip(), QString("blankett 2021.2"));
    QCOMPARE(act("importplanu")->statusTip(),
             QString("importera kontoplan använd importfilens utgående balans som ny inbalans"));
    QCOMPARE(form_->button("quitbutton")->toolTip(), QString("avluta programmet"));
}

// ---- enabling --------------------------------------------------------------------------------------

void MainFormTest::enablingFollowsBookkeeping_data() {
    QTest::addColumn<int>("stage");  // 0 nothing, 1 base file, 2 base, 3 base with a voucher
    QTest::addColumn<QString>("dataText");
    QTest::newRow("no base file") << 0 << "<inga filer>";
    QTest::newRow("base file without base") << 1 << "<bokföring ej vald>";
    QTest::newRow("base without vouchers") << 2 << "Hushåll";
    QTest::newRow("base with vouchers") << 3 << "Hushåll";
}

void MainFormTest::enablingFollowsBookkeeping() {
    QFETCH(int, stage);
    QFETCH(QString, dataText);
    start();
    // The stages build on one another: each stage adds to what the lower stages made.
    if (stage >= 1) makeBaseFile(CurrentDataDir());
    if (stage >= 2) QCOMPARE(addBase("Hushåll"), 1);
    if (stage >= 3) addVoucher();
    // The base file, base and voucher are made behind the form's back, so UpdateMenus is needed
    // for the enabling and the status text to follow.
    form_->UpdateMenus();

    QCOMPARE(panel("datastatusbar", 1), dataText);
    // Every rule item must exist as an action and must match the MenuEnabling result for the same
    // stage.
    for (const MenuItemState& s : MenuEnabling(stage >= 1, stage >= 2, stage >= 3)) {
        QVERIFY2(act(s.item.c_str()) != nullptr, s.item.c_str());
        QVERIFY2(act(s.item.c_str())->isEnabled() == s.enabled, s.item.c_str());
    }
    QCOMPARE(act("new")->isEnabled(), stage >= 1);
    QCOMPARE(act("copy")->isEnabled(), stage >= 2);
    QCOMPARE(act("huvudbok")->isEnabled(), stage >= 3);
    QCOMPARE(act("etikettMenu")->isEnabled(), stage >= 1);
    QCOMPARE(act("tbBackup")->isEnabled(), stage >= 1);
    // initdata and avsluta are outside the rules and stay enabled at every stage.
    QVERIFY(act("initdata")->isEnabled());
    QVERIFY(act("avsluta")->isEnabled());
}

// ---- message history ---------------------------------------------------------------------------------

void MainFormTest::historyAfterThreeMessages() {
    start();
    // The window is shown so that the status bar has its real width for the panel-width checks
    // below.
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    for (const char* m : {"ett", "två", "tre"}) {
        text::SetLastMessage(text::Utf8ToAnsi(m));
        // Each call takes the newest message, if there is one, into the history.
        form_->xMyMsgUpdate();
    }
    form_->xMyMsgUpdate();  // nothing new: nothing moves
    TStatusPanels* bar = form_->infoBar("emainstatusbar1");
    QCOMPARE(bar->panelText(0), QString("tre"));
    QCOMPARE(bar->panelText(1), QString("två"));
    QCOMPARE(bar->panelText(2), QString("ett"));
    QCOMPARE(bar->toolTip(), QString("tre"));
    // The panel widths follow MessageHistory::PanelWidths: two quarters for the newest message and
    // one quarter each for the others.
    const int w = bar->width() / 4;
    QCOMPARE(bar->panelWidth(0), 2 * w);
    QCOMPARE(bar->panelWidth(1), w);
    QCOMPARE(bar->panelWidth(2), w);

    text::SetLastMessage("tre");  // the same text once more fills no second panel
    form_->xMyMsgUpdate();
    // A repeat of the newest text leaves the panels as they were, even though the watch counts it
    // as a change.
    QCOMPARE(bar->panelText(0), QString("tre"));
    QCOMPARE(bar->panelText(1), QString("två"));
    QCOMPARE(bar->panelText(2), QString("ett"));
}

// ---- scale --------------------------------------------------------------------------------------------

void MainFormTest::storedScale_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("expected");  // the scale of the window
    QTest::addColumn<int>("field");     // the scale field (and the configuration)
    // Stored values outside 100 to 300 are ignored and the automatic scale for the screen is used
    // instead. A screen six times the design size gives 200.
    QTest::newRow("99 ignored, automatic 200") << 99 << QSize(3270, 1872) << 200 << 200;
    QTest::newRow("301 ignored, automatic 200") << 301 << QSize(3270, 1872) << 200 << 200;
    QTest::newRow("99 ignored, automatic 100") << 99 << QSize(800, 600) << 100 << 100;
    QTest::newRow("150 applied on a large screen") << 150 << QSize(3270, 1872) << 150 << 150;
    QTest::newRow("150 applied where it fits") << 150 << QSize(1024, 768) << 150 << 150;
    // When the stored scale would not fit the screen, the window gets a smaller scale: 141 at 800
    // x 600 and 186 at 1024 x 768. The field and the configuration keep the stored value.
    QTest::newRow("150 on a small screen: the window fits") << 150 << QSize(800, 600) << 141 << 150;
    QTest::newRow("300 on a small screen: the window fits") << 300 << QSize(1024, 768) << 186 << 300;
}

void MainFormTest::storedScale() {
    QFETCH(int, stored);
    QFETCH(QSize, screen);
    QFETCH(int, expected);
    QFETCH(int, field);
    start();  // a fresh configuration file
    // Stopping lets storeScale patch the file before the second start reads it.
    stop();
    storeScale(static_cast<std::int16_t>(stored));
    screen_ = screen;
    start();
    // FrameScale holds the scale the window was laid out with.
    QCOMPARE(int(FrameScale), expected);
    QCOMPARE(form_->scaleSpin()->value(), field);
    QCOMPARE(form_->clientArea()->minimumSize(), ScaledClientSize(expected));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Once shown, the client area is exactly the scaled size, not merely at least that size.
    QCOMPARE(form_->clientArea()->size(), ScaledClientSize(expected));
    // The controls stand where the layout puts them at this scale.
    const QRect bar = form_->infoBar("datastatusbar")->geometry();
    // At design scale the data status bar stands 160 down and its first panel is 200 wide. Both
    // are scaled the same way as the client.
    QCOMPARE(bar.top(), Scaled(160, expected));
    QCOMPARE(form_->infoBar("datastatusbar")->panelWidth(0), Scaled(200, expected));
}

void MainFormTest::scaleTakesEffectAtRestart() {
    screen_ = QSize(1280, 1024);  // room for 150
    start();
    QCOMPARE(int(FrameScale), 100);
    const QSize before = form_->clientArea()->minimumSize();
    // The spinner changes only the stored choice. FrameScale and the client size stay at 100 until
    // the next start.
    form_->scaleSpin()->setValue(150);
    QCOMPARE(int(FrameScale), 100);
    QCOMPARE(form_->clientArea()->minimumSize(), before);
    stop();
    // The restart reads 150 from the configuration, and 818 x 468 is the client size at 150.
    start();
    QCOMPARE(int(FrameScale), 150);
    QCOMPARE(form_->clientArea()->minimumSize(), QSize(818, 468));
}

// ---- buttons and labels -----------------------------------------------------------------------------------

void MainFormTest::infoButton_data() {
    QTest::addColumn<int>("chance");
    QTest::addColumn<QString>("dialog");
    // A chance_ of 0 leads to the about box and 1 to the links box, because the chance service
    // returns chance_ % n.
    QTest::newRow("about box") << 0 << "settings::TAboutBox";
    QTest::newRow("links box") << 1 << "settings::TLinksBox";
}

void MainFormTest::infoButton() {
    QFETCH(int, chance);
    QFETCH(QString, dialog);
    start();
    chance_ = chance;
    form_->button("infobutton")->click();
    QCOMPARE(dialogsShown_, QStringList{dialog});
    // The button also puts the info numbers text into the newest message panel.
    QCOMPARE(panel("emainstatusbar1", 0), QString::fromStdString(InfoNumbersText()));
}

void MainFormTest::editorButton_data() {
    QTest::addColumn<bool>("hasEditor");
    QTest::addColumn<int>("startCode");
    QTest::addColumn<bool>("openResult");
    QTest::addColumn<QString>("message");  // empty: started
    QTest::newRow("editor starts") << true << platform::qt::StartedCode << false << "";
    // Without an editor the start code is not used; the new file goes to the desktop.
    QTest::newRow("the file opened by the desktop") << false << 0 << true << "";
    // When nothing can open the file, the user is told to set VISUAL or EDITOR, with one beep.
    QTest::newRow("nothing can open it") << false << platform::qt::StartFileNotFound << false
                                         << "Ingen texteditor hittades: ange en i VISUAL eller EDITOR";
    // An editor that cannot run gives a message naming the editor and the reason.
    QTest::newRow("editor unusable") << true << platform::qt::StartBadExecutable << false
                                     << "Kan ej starta texteditorn \"mousepad\": programfilen går inte att köra";
}

void MainFormTest::editorButton() {
    QFETCH(bool, hasEditor);
    QFETCH(int, startCode);
    QFETCH(bool, openResult);
    QFETCH(QString, message);
    start();
    // The editor service reads editor_ at the moment it is called, so setting it after start()
    // still takes effect.
    if (hasEditor) editor_ = platform::qt::EditorCommand{"mousepad", {}};
    shell_.startCode = startCode;
    shell_.openResult = openResult;
    const QString before = panel("emainstatusbar1", 0);
    form_->button("editbutton")->click();
    const QString textFolder = home_->path() + "/Documents/BFTULOW64/text";
    const QString file = textFolder + "/ny.txt";  // the folder had no file yet
    // The button makes the file when the text folder is empty, so the file exists whatever the
    // editor outcome.
    QVERIFY(QFile::exists(file));
    if (hasEditor) {
        QCOMPARE(shell_.started.front(), QString("mousepad"));
        // The editor gets the new file as its only argument and the text folder as its working
        // directory.
        QCOMPARE(shell_.startArguments.front(), QStringList{file});
        QCOMPARE(shell_.startFolders.front(), textFolder);
    }
    // Whenever the editor is absent or fails to start, the file goes to the desktop as a local
    // URL. The folder is not opened.
    if (!hasEditor || startCode != platform::qt::StartedCode)
        QCOMPARE(shell_.opened, std::vector<QUrl>{QUrl::fromLocalFile(file)});
    if (message.isEmpty()) {
        // Success leaves the newest message as it was and makes no sound.
        QCOMPARE(fakes_->beeper.count, 0);
        QCOMPARE(panel("emainstatusbar1", 0), before);
    } else {
        QCOMPARE(fakes_->beeper.count, 1);
        QCOMPARE(panel("emainstatusbar1", 0), message);
    }
}

void MainFormTest::linkLabels_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("address");
    QTest::newRow("web") << "Label1" << true << "https://tulo.example.org/index.html";
    QTest::newRow("mail") << "Label2" << true
                          << "mailto:info@tulo.example.org,support@tulo.example.org?subject=program: BFTULOW64";
    // Run from the build folder, the manual is the build's copy of it.
    QTest::newRow("manual") << "Label5" << true
                            << QUrl::fromLocalFile(QStringLiteral(BF_BINARY_DIR "/share/doc/bokforingstulo/manual/index.html"))
                                   .toString();
    QTest::newRow("web fails: beep") << "Label1" << false << "https://tulo.example.org/index.html";
}

void MainFormTest::linkLabels() {
    QFETCH(QString, label);
    QFETCH(bool, opens);
    QFETCH(QString, address);
    start();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    shell_.openResult = opens;
    // The link labels are children of the client area and are found by object name.
    auto* l = form_->clientArea()->findChild<settings::TLinkLabel*>(label);
    QVERIFY(l != nullptr);
    // A real mouse click is sent, which is why the window is shown first.
    QTest::mouseClick(l, Qt::LeftButton);
    QCOMPARE(shell_.opened.size(), std::size_t{1});
    QCOMPARE(shell_.opened[0], QUrl(address));
    // A failed open beeps once; the address is still passed to the shell.
    QCOMPARE(fakes_->beeper.count, opens ? 0 : 1);
}

// ---- base commands --------------------------------------------------------------------------------------------

void MainFormTest::newBaseLimit_data() {
    QTest::addColumn<int>("bases");
    QTest::addColumn<bool>("refused");
    // The limit is checked when new is triggered, not in its enabling, so the action stays enabled
    // even with eight bases.
    QTest::newRow("seven bases: a new one may come") << 7 << false;
    QTest::newRow("eight bases: full") << BaseFileRecordsForNine << true;
}

void MainFormTest::newBaseLimit() {
    QFETCH(int, bases);
    QFETCH(bool, refused);
    start();
    makeBaseFile(CurrentDataDir());
    // Each base gets the next record number, from 1 up to the count.
    for (int i = 1; i <= bases; ++i) QCOMPARE(addBase(qPrintable(QString("bas %1").arg(i))), i);
    form_->UpdateMenus();
    QVERIFY(act("new")->isEnabled());
    act("new")->trigger();
    const QString full = "Max antal bokföringar uppnått!";
    QCOMPARE(fakes_->beeper.count, refused ? 1 : 0);
    // The full message appears only when the new base is refused.
    QCOMPARE(panel("emainstatusbar1", 0) == full, refused);
}

// ---- choosing and deleting bases through the menus ------------------------------------------------

void MainFormTest::selectThroughMenu() {
    start();
    makeBaseFile(CurrentDataDir());
    QCOMPARE(addBase("Hushåll"), 1);
    QCOMPARE(addBase("Föreningen"), 2);
    QCOMPARE(addBase("Bygg & Säljö AB"), 3);
    form_->UpdateMenus();
    // "&" doubled: the menu shows it as it is, not as an access key.
    const QStringList expected{"Hushåll", "Föreningen", "Bygg && Säljö AB", "vakant", "vakant", "vakant", "vakant",
                               "vakant"};
    QCOMPARE(captions(true), expected);
    QCOMPARE(captions(false), expected);
    // Only the three filled slots are enabled, in both menus; the rest read vakant.
    for (int i = 0; i < BaseMenuItems; ++i) {
        QCOMPARE(form_->selectItem(i)->isEnabled(), i < 3);
        QCOMPARE(form_->deleteItem(i)->isEnabled(), i < 3);
    }
    // addBase leaves the last base it made open, so base 3 is the checked one before any choice is
    // made.
    QCOMPARE(checkedItems(true), QList<int>{2});

    // Choosing slot 0 opens base 1 and stores it as the configuration's current base.
    form_->selectItem(0)->trigger();
    QVERIFY(bf::BaseOpen);
    QCOMPARE(bf::CurrentBase(), 1);
    QCOMPARE(Env().currentBase, 1);
    QCOMPARE(panel("datastatusbar", 1), QString("Hushåll"));
    QCOMPARE(checkedItems(true), QList<int>{0});
    // Both menus mark the open base.
    QCOMPARE(checkedItems(false), QList<int>{0});
    QVERIFY(act("copy")->isEnabled());
}

void MainFormTest::deleteThroughMenu_data() {
    QTest::addColumn<int>("deleted");  // base number; base 1 is current
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QString>("dataText");
    const QString v = "vakant";
    // Deleting a base marks its slot raderad and disables it. Answering no leaves the menus
    // untouched.
    QTest::newRow("another base, yes") << 2 << true << QStringList{"Ett", "raderad", "Tre", "Fyra", v, v, v, v}
                                       << "Ett";
    QTest::newRow("another base, no") << 2 << false << QStringList{"Ett", "Två", "Tre", "Fyra", v, v, v, v}
                                      << "Ett";
    // When base 1 is current, the status text reads no base chosen whatever the answer: the
    // current base ends up closed after both yes and no.
    QTest::newRow("the current base, yes") << 1 << true << QStringList{"raderad", "Två", "Tre", "Fyra", v, v, v, v}
                                           << "<bokföring ej vald>";
    QTest::newRow("the current base, no") << 1 << false << QStringList{"Ett", "Två", "Tre", "Fyra", v, v, v, v}
                                          << "<bokföring ej vald>";
}

void MainFormTest::deleteThroughMenu() {
    QFETCH(int, deleted);
    QFETCH(bool, yes);
    QFETCH(QStringList, menu);
    QFETCH(QString, dataText);
    start();
    makeBaseFile(CurrentDataDir());
    for (const char* name : {"Ett", "Två", "Tre", "Fyra"}) QVERIFY(addBase(name) > 0);
    form_->UpdateMenus();
    // Base 1 is opened first, so each row deletes either the open base or another one.
    form_->selectItem(0)->trigger();
    QCOMPARE(panel("datastatusbar", 1), QString("Ett"));
    // This is the account file of the base to delete, named from the base number. Its removal
    // shows that the delete went through.
    const QString kontoFile =
        QString::fromStdString(bf::BaseFileName(bf::KontoFileStem, deleted)) + ".DAT";
    QVERIFY(QFile::exists(kontoFile));

    // The fake presenter answers the question box with yes or no.
    fakes_->presenter.answer = yes ? platform::BoxYes : platform::BoxNo;
    form_->deleteItem(deleted - 1)->trigger();
    QCOMPARE(fakes_->presenter.boxes.size(), std::size_t{1});
    QCOMPARE(fakes_->presenter.boxes[0].caption, std::string("??"));
    const QString question = QString::fromStdString(fakes_->presenter.boxes[0].text);
    QVERIFY(question.startsWith("BfDataBas: " + QString(deleted == 1 ? "01 Ett" : "02 Två")));
    QVERIFY(question.endsWith(" raderas "));
    QCOMPARE(captions(true), menu);
    QCOMPARE(captions(false), menu);
    // A deleted slot can no longer be chosen.
    QCOMPARE(form_->selectItem(deleted - 1)->isEnabled(), !yes);
    QCOMPARE(panel("datastatusbar", 1), dataText);
    QCOMPARE(QFile::exists(kontoFile), !yes);
    // Deleting base 1 leaves no current base in the configuration, while deleting base 2 keeps
    // base 1.
    QCOMPARE(Env().currentBase, deleted == 1 ? 0 : 1);
}

void MainFormTest::storedBaseReopensAtStart() {
    start();
    makeBaseFile(CurrentDataDir());
    QVERIFY(addBase("Ett") > 0);
    QVERIFY(addBase("Två") > 0);
    form_->UpdateMenus();
    // Choosing base 1 and then base 2 leaves base 2 as the stored base.
    form_->selectItem(0)->trigger();
    QCOMPARE(bf::CurrentBase(), 1);
    form_->selectItem(1)->trigger();
    stop();
    // The restart reopens the stored base, and its slot is the checked one.
    start();
    QVERIFY(bf::BaseOpen);
    QCOMPARE(bf::CurrentBase(), 2);
    QCOMPARE(panel("datastatusbar", 1), QString("Två"));
    QCOMPARE(checkedItems(true), QList<int>{1});
}

void MainFormTest::dataDirectoryButton() {
    start();
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const std::string otherFolder = other.path().toStdString();
    makeBaseFile(otherFolder);
    const std::string before = CurrentDataDir();
    // The chooser's answer ends with a slash, but the data directory is stored without it.
    chosenFolder_ = otherFolder + "/";
    form_->button("buttonDataLib")->click();
    QCOMPARE(chooserCaption_, QString("Välj bibliotek"));
    // The chooser opens at the current data directory.
    QCOMPARE(chooserStart_, before);
    QCOMPARE(CurrentDataDir(), otherFolder);
    QCOMPARE(panel("datadirstatusbar", 1), other.path());
    // The base file in the new folder is opened at once, with no base chosen yet.
    QVERIFY(bf::BaseFileOpen);
    QCOMPARE(panel("datastatusbar", 1), QString("<bokföring ej vald>"));
    QVERIFY(act("new")->isEnabled());
    stop();  // before the folder goes
}

void MainFormTest::dataDirectoryCancelled() {
    start();
    makeBaseFile(CurrentDataDir());
    QCOMPARE(addBase("Föreningen"), 1);
    form_->UpdateMenus();
    const std::string before = CurrentDataDir();
    // An empty answer is a cancelled choice.
    chosenFolder_.clear();
    form_->button("buttonDataLib")->click();
    // The data directory stays as it was.
    QCOMPARE(CurrentDataDir(), before);
    QVERIFY(bf::BaseFileOpen);
    // The base file and the stored base are opened again.
    QCOMPARE(panel("datastatusbar", 1), QString("Föreningen"));
    QVERIFY(act("copy")->isEnabled());
}

void MainFormTest::backupWithoutBase() {
    start();
    makeBaseFile(CurrentDataDir());
    form_->UpdateMenus();
    QVERIFY(!act("datacopy")->isEnabled());
    QVERIFY(act("tbBackup")->isEnabled());  // the toolbar reaches the command without a base
    act("tbBackup")->trigger();
    // Triggered without a base, the command gives a message instead of making a backup.
    QCOMPARE(panel("emainstatusbar1", 0), QString("Databas ej vald/ datafiler saknas!"));
}

// exportplan and importplan ubalans: the export dialog (a stand-in user
// here), the folder kept in the configuration, the file and the messages.
void MainFormTest::exportAndImportThroughTheMenus() {
    start();
    makeBaseFile(CurrentDataDir());
    QCOMPARE(addBase("Hushåll"), 1);
    // One account, 1910 Kassa, has in and out balances of 100, so the export has a line to write.
    bf::KontoClear();
    bf::Konto.Bet = std::string("1910");
    bf::Konto.KTxt = std::string("Kassa");
    QVERIFY(bf::SetAmount(bf::Konto.inSaldo, 100.0));
    QVERIFY(bf::SetAmount(bf::Konto.utSaldo, 100.0));
    std::int32_t rec = 0;
    QVERIFY(bf::KontoAddPut(true, rec));
    form_->UpdateMenus();

    const QString folder = home_->path() + "/export";
    QVERIFY(QDir().mkpath(folder));
    QList<settings::IxportDialogRequest> asked;
    QString answer = folder + "/plan.bfr";
    // The file chooser is global, not a form service. The lambda captures asked and answer by
    // reference, so the chooser is cleared again at the end of the test.
    settings::SetIxportFileChooser([&](QWidget*, const settings::IxportDialogRequest& request) {
        asked.append(request);
        return answer;
    });
    act("exportplan")->trigger();
    QCOMPARE(asked.size(), 1);
    // The export asks for a name to save under, with bfr as the default suffix.
    QVERIFY(asked[0].save);
    QCOMPARE(asked[0].caption, QString("Spara fil som..."));
    QCOMPARE(asked[0].defaultSuffix, QString("bfr"));
    // The export folder is remembered in the configuration.
    QCOMPARE(QString::fromStdString(Env().exportDir.str()), folder);
    QFile written(answer);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The file starts with a header line, and its lines end in CRLF, as the account line after one
    // shows.
    QVERIFY(bytes.startsWith("; BFTULOW64"));
    QVERIFY(bytes.contains("\r\n1910,Kassa,"));
    QVERIFY(panel("emainstatusbar1", 0).startsWith("Import/export av "));

    // The import starts where the export left off and reads the file back.
    answer = folder + "/in.bfr";
    QFile in(answer);
    QVERIFY(in.open(QIODevice::WriteOnly));
    // The last field of this line, -250.00, is the outgoing balance. importplan ubalans makes it
    // the new in-balance, as its status tip says.
    in.write("2010,Eget kapital,-,,0.00,0.00,-250.00\r\n");
    in.close();
    act("importplanu")->trigger();
    QCOMPARE(asked.size(), 2);
    QVERIFY(!asked[1].save);
    QCOMPARE(asked[1].caption, QString("Välj filnamn"));
    // The import dialog opens in the folder the export remembered.
    QCOMPARE(asked[1].folder, folder);
    QVERIFY(panel("emainstatusbar1", 0).startsWith("Import klar!! Antal rader:"));
    bool exists = false, end = false;
    std::int32_t found = 0;
    // KontoSelect reads account 2010 into bf::Konto, and exists tells whether it was found.
    bf::KontoSelect(isam::FindRtn, "2010", found, exists, end);
    QVERIFY(exists);
    QCOMPARE(bf::Amount(bf::Konto.inSaldo), -250.0);

    // A cancelled dialog does nothing.
    answer.clear();
    const QString before = panel("emainstatusbar1", 0);
    act("exportplan")->trigger();
    QCOMPARE(asked.size(), 3);
    // An empty name from the chooser is a cancel. The dialog was shown, but no message, file or
    // folder changed.
    QCOMPARE(panel("emainstatusbar1", 0), before);
    QCOMPARE(QString::fromStdString(Env().exportDir.str()), folder);
    // Resetting the chooser keeps the lambda, with its references to this function's locals, from
    // outliving them.
    settings::SetIxportFileChooser({});
}

void MainFormTest::quitSavesAndMenuItemQuitsToo() {
    start();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    act("avsluta")->trigger();  // the menu item quits as the button does
    QVERIFY(!form_->isVisible());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // The scale changed in the field is the value the quit must save.
    form_->scaleSpin()->setValue(120);
    form_->button("quitbutton")->click();
    QVERIFY(!form_->isVisible());
    stop();
    QFile f(configFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The configuration file keeps its fixed size.
    QCOMPARE(f.size(), qint64(EnvFileSize));
    QVERIFY(f.seek(EnvRecordOffset + offsetof(TEnvRecord, scale)));
    std::int16_t scale = 0;
    // The scale is read back at the same offset that storeScale writes to.
    QCOMPARE(f.read(reinterpret_cast<char*>(&scale), sizeof scale), qint64(sizeof scale));
    QCOMPARE(int(scale), 120);
}

// "visa grundbok" and "visa huvudbok": the picker, then a grid window of its
// own for each, the main window going on.
void MainFormTest::viewsOpenGridWindowsFromTheirPickers() {
    start();
    makeBaseFile(CurrentDataDir());
    QCOMPARE(addBase("Hem"), 1);
    bf::KontoClear();
    // Account 1020 and a voucher booking it give both views something to list.
    bf::Konto.Bet = "1020";
    bf::Konto.KTxt = "Kassa";
    std::int32_t rec = 0;
    QVERIFY(bf::KontoAddPut(true, rec));
    bf::VerClear();
    bf::Ver.verNr = 1;
    bf::Ver.datum = "2024-03-15";
    bf::Ver.verText = "Kaffe";
    bf::Ver.konto[0] = 1;
    bf::Ver.konto[1] = 1020;
    bf::Ver.sida[1] = '+';
    QVERIFY(bf::VerAddPut(true, rec));
    form_->UpdateMenus();
    // Each picker runs through runDialog. The handler selects the first entry and clicks OK, as a
    // user would.
    onDialog_ = [](QDialog& d) {
        auto& pick = dynamic_cast<registers::TEPickForm&>(d);
        pick.EPickListBox->item(0)->setSelected(true);
        QTest::mouseClick(pick.okBtn, Qt::LeftButton);
    };
    // The main window keeps running, and each view leaves its grid window open as a top-level
    // widget.
    act("visagrundbok")->trigger();
    act("visahuvudbok")->trigger();
    QStringList titles;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<reports::Tgridform*>(w); g && g->isVisible()) titles << g->windowTitle();
    // The titles are sorted because the order of the top-level widgets is not fixed.
    titles.sort();
    QCOMPARE(titles, QStringList({"BFTULOW64: grundbok: Hem: verifikation   1 2024-03-15 Kaffe",
                                  "BFTULOW64: huvudbok: Hem: 1020 Kassa"}));
}

// "exportera SIE" writes the open base to the chosen file (".se" added) and
// "importera SIE" makes a new base from it after the question; a cancelled
// choice does nothing.
void MainFormTest::sieExportAndImportThroughMenu() {
    start();
    makeBaseFile(CurrentDataDir());
    QCOMPARE(addBase("Firman"), 1);
    // The period is set so that the SIE export has dates to write.
    bf::BfInfo.fromDatum = std::string("2024-01-01");
    bf::BfInfo.tomDatum = std::string("2024-12-31");
    form_->UpdateMenus();
    QVERIFY(act("exportsie")->isEnabled());
    QVERIFY(act("importsie")->isEnabled());

    const std::string file = home_->path().toStdString() + "/bok";
    QList<bool> saves;
    std::string answer;
    // saves records whether each call asked for a save dialog or an open dialog.
    SetSieFileChooser([&](QWidget*, bool save, const std::string&) {
        saves.append(save);
        return answer;
    });
    act("exportsie")->trigger();  // cancelled: no name
    QVERIFY(!QFile::exists(QString::fromStdString(file + ".se")));
    answer = file;
    // The export adds the .se suffix to the chosen name and remembers the file's folder as the
    // export folder.
    act("exportsie")->trigger();
    QVERIFY(QFile::exists(QString::fromStdString(file + ".se")));
    QVERIFY(panel("emainstatusbar1", 0).startsWith("SIE-export klar"));
    QCOMPARE(Env().exportDir.str(), home_->path().toStdString());

    // The import is given the full name, with the suffix.
    answer = file + ".se";
    // The presenter answers yes to the import's question.
    fakes_->presenter.answer = platform::BoxYes;
    act("importsie")->trigger();
    QCOMPARE(saves, (QList<bool>{true, true, false}));
    // The import makes base 2 with the same name and opens it.
    QCOMPARE(bf::CurrentBase(), 2);
    QCOMPARE(captions(true).mid(0, 2), (QStringList{"Firman", "Firman"}));
    QVERIFY(panel("emainstatusbar1", 0).startsWith("SIE-import klar"));
    // The chooser is cleared so that its lambda, which holds references to locals, does not
    // outlive this function.
    SetSieFileChooser({});
}

// QTEST_MAIN creates a full application, which the windows and mouse clicks need.
QTEST_MAIN(MainFormTest)
#include "mainform_test.moc"
