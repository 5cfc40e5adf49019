// The rules of the main window without a window: menu enabling, the data
// status text, the window scale and geometry, the message history, the info
// and caption texts, the editor start and the choice of the editor, and the
// memory report of the about box.
#include <QtTest>

#include <set>

#include "app/editorlaunch.h"
#include "app/framelayout.h"
#include "app/infotext.h"
#include "app/menurules.h"
#include "app/messagehistory.h"
#include "app/fake_shell.h"
#include "app/memoryreport.h"
#include "text/codepage.h"
#include "text/messages.h"

using namespace frame;
namespace qt = platform::qt;

// Each test with a matching _data slot runs once per row added there, and QFETCH reads that row's
// columns by name and type.
class FrameLogicTest : public QObject {
    Q_OBJECT
private slots:
    void menuEnabling_data();
    void menuEnabling();
    void menuRulesNameTheItems_data();
    void menuRulesNameTheItems();
    void dataStatusText_data();
    void dataStatusText();
    void automaticScale_data();
    void automaticScale();
    void storedScale_data();
    void storedScale();
    void geometryAtScale();
    void geometryFollowsWiderClient();
    void historyShiftsNewestFirst();
    void historyPanelWidths_data();
    void historyPanelWidths();
    void watchCountsEveryChange();
    void infoNumbers();
    void caption();
    void editorStart_data();
    void editorStart();
    void editorChoice_data();
    void editorChoice();
    void memoryReport_data();
    void memoryReport();
};

// ---- menu enabling -----------------------------------------------------------------

void FrameLogicTest::menuEnabling_data() {
    // The rows give the three states of the bookkeeping and, for each kind of need, whether its
    // items should be enabled. The last row shows that vouchers without a base enable only the
    // file items, because voucher items need the base as well.
    QTest::addColumn<bool>("baseFile");
    QTest::addColumn<bool>("base");
    QTest::addColumn<bool>("vouchers");
    QTest::addColumn<bool>("fileItems");
    QTest::addColumn<bool>("baseItems");
    QTest::addColumn<bool>("voucherItems");
    QTest::newRow("no base file") << false << false << false << false << false << false;
    QTest::newRow("base file, no base") << true << false << false << true << false << false;
    QTest::newRow("base without vouchers") << true << true << false << true << true << false;
    QTest::newRow("base with vouchers") << true << true << true << true << true << true;
    QTest::newRow("vouchers but no base") << true << false << true << true << false << false;
}

void FrameLogicTest::menuEnabling() {
    QFETCH(bool, baseFile);
    QFETCH(bool, base);
    QFETCH(bool, vouchers);
    QFETCH(bool, fileItems);
    QFETCH(bool, baseItems);
    QFETCH(bool, voucherItems);
    // MenuEnabling returns one state per rule, in the order of MenuRules. That is why the loop can
    // pair states[i] with rule i and check that the item names match before it compares the
    // enabling.
    const auto states = MenuEnabling(baseFile, base, vouchers);
    QCOMPARE(states.size(), MenuRules().size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        const MenuRule& rule = MenuRules()[i];
        // The expected value follows the rule's need. Base-file items take the fileItems column,
        // base items take baseItems, and every other need takes voucherItems.
        const bool expected = rule.need == MenuNeed::BaseFile ? fileItems
                              : rule.need == MenuNeed::Base   ? baseItems
                                                              : voucherItems;
        // The item name is the failure text, so a failing row names the menu item at fault.
        QVERIFY2(states[i].item == rule.item, rule.item);
        QVERIFY2(states[i].enabled == expected, rule.item);
    }
}

void FrameLogicTest::menuRulesNameTheItems_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("need");
    const int file = static_cast<int>(MenuNeed::BaseFile);
    const int base = static_cast<int>(MenuNeed::Base);
    const int vouchers = static_cast<int>(MenuNeed::Vouchers);
    // Each name becomes its own row, so every item is checked on its own. The three loops group
    // the items by the need they must carry.
    for (const char* name : {"new", "plusgiroMenu", "postgiroMenu", "bankgiroMenu", "etikettMenu", "tbBackup",
                             "importsie"})
        QTest::newRow(name) << name << file;
    for (const char* name : {"change", "copy", "nolla", "inmata", "grafiskt", "grafrapport", "kontoreg", "importplani",
                             "importplanu", "exportplan", "exportsie", "visakontoplan", "kontoplan", "datacopy", "indexbygg",
                             "InmataVerifikation", "plan"})
        QTest::newRow(name) << name << base;
    for (const char* name : {"exportverif1", "huvudbok", "grundbok", "visahuvudbok", "visagrundbok", "grafutskrift",
                             "resultatrapport", "balansrapport", "saldorapport"})
        QTest::newRow(name) << name << vouchers;
}

void FrameLogicTest::menuRulesNameTheItems() {
    QFETCH(QString, item);
    QFETCH(int, need);
    // found counts matches over the whole rule list, so the check fails both when an item is
    // missing and when it is listed twice.
    int found = 0;
    for (const MenuRule& rule : MenuRules()) {
        if (item == rule.item) {
            ++found;
            QCOMPARE(static_cast<int>(rule.need), need);
        }
    }
    QCOMPARE(found, 1);
}

void FrameLogicTest::dataStatusText_data() {
    QTest::addColumn<bool>("baseFile");
    QTest::addColumn<bool>("base");
    QTest::addColumn<QString>("expected");
    // A base's name is shown only while that base is open. Without a base file, or without a
    // chosen base, a fixed placeholder appears whatever the name.
    QTest::newRow("no files") << false << false << "<inga filer>";
    QTest::newRow("no base chosen") << true << false << "<bokföring ej vald>";
    QTest::newRow("base open") << true << true << "Hushåll 2024";
}

void FrameLogicTest::dataStatusText() {
    QFETCH(bool, baseFile);
    QFETCH(bool, base);
    QFETCH(QString, expected);
    // The name goes into the ANSI code page, as the program stores it, and the result comes back
    // to UTF-8. The å survives the round trip only if DataStatusText passes the bytes through
    // unchanged.
    const std::string name = text::Utf8ToAnsi("Hushåll 2024");
    QCOMPARE(QString::fromStdString(text::AnsiToUtf8(DataStatusText(baseFile, base, name))), expected);
}

// ---- scale and geometry ------------------------------------------------------------

void FrameLogicTest::automaticScale_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("expected");
    // The rows name each screen as a multiple of the design client size in both directions. Four,
    // six and nine times give 133, 200 and 300, which is the multiple times 100 divided by three.
    // Three times and less, including the small screen, give 100.
    QTest::newRow("full HD: three times the window") << QSize(1920, 1080) << 100;
    QTest::newRow("six times wide and high") << QSize(3270, 1872) << 200;
    QTest::newRow("small screen") << QSize(800, 600) << 100;
    QTest::newRow("four times") << QSize(2180, 1248) << 133;
    // The smaller of the width and height quotients decides, so a very wide but low screen still
    // gets 100.
    QTest::newRow("wide but low: the smaller quotient counts") << QSize(6000, 700) << 100;
    QTest::newRow("nine times") << QSize(4905, 2808) << 300;
}

void FrameLogicTest::automaticScale() {
    QFETCH(QSize, screen);
    QFETCH(int, expected);
    QCOMPARE(AutomaticScale(screen, QSize(DesignClientWidth, DesignClientHeight)), expected);
}

void FrameLogicTest::storedScale_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected");
    // A stored value below 100 or above 300 is ignored, and the first argument, here 170, is used
    // instead. A stored 1 stands for a scale that was never set.
    QTest::newRow("99 ignored") << 99 << 170;
    QTest::newRow("301 ignored") << 301 << 170;
    QTest::newRow("not set") << 1 << 170;
    QTest::newRow("150 applied") << 150 << 150;
    // Both limits are inclusive, so 100 and 300 themselves are applied.
    QTest::newRow("lower limit") << 100 << 100;
    QTest::newRow("upper limit") << 300 << 300;
}

void FrameLogicTest::storedScale() {
    QFETCH(int, stored);
    QFETCH(int, expected);
    QCOMPARE(ChooseFrameScale(170, stored), expected);
}

void FrameLogicTest::geometryAtScale() {
    const FrameMetrics m;
    // At scale 150 the client area is 818 by 468. The main-window test expects the same size after
    // a restart at 150.
    const QSize client = ScaledClientSize(150);
    QCOMPARE(client, QSize(818, 468));
    const FrameGeometry g = ComputeFrameGeometry(150, client, m, QSize(80, 15), QSize(90, 15), QSize(70, 15));
    // The four status bars stand 48 apart from 96 down: 64, 96, 128 and 160 at design scale, times
    // 1.5. The data bar at 240 matches the Scaled(160, ...) check in the main-window test, and its
    // panel width of 300 is 200 scaled.
    QCOMPARE(g.datadirBar.topLeft(), QPoint(0, 96));
    QCOMPARE(g.prEnvBar.top(), 144);
    QCOMPARE(g.etikettBar.top(), 192);
    QCOMPARE(g.dataBar.top(), 240);
    QCOMPARE(g.dataBar.width(), 818);
    QCOMPARE(g.panelWidth, 300);
    QCOMPARE(g.label1.topLeft(), QPoint(552, 48));
    QCOMPARE(g.label2.topLeft(), QPoint(546, 72));
    QCOMPARE(g.label5.topLeft(), QPoint(30, 48));
    // Label sizes are passed in and kept as given, not scaled.
    QCOMPARE(g.label1.size(), QSize(80, 15));
    // Bottom bar height 33, buttons 38 high: the row stands 33 * 3 / 2 + 38 above the bottom.
    QCOMPARE(g.messageBar, QRect(0, 468 - 33, 818, 33));
    // 33 * 3 / 2 is 49 in integer division, so the top of the button row is 468 - 87 = 381.
    const int rowTop = 468 - (49 + 38);
    QCOMPARE(g.buttonDataLib, QRect(24, rowTop, 113, 38));
    // Each button follows the one before it with a 24-pixel gap. QRect::right() is left plus width
    // minus one, hence the + 1. The spinner after the scale field sits directly against it, with
    // no gap.
    QCOMPARE(g.buttonKonfig.left(), g.buttonDataLib.right() + 1 + 24);
    QCOMPARE(g.editbutton.left(), g.buttonKonfig.right() + 1 + 24);
    QCOMPARE(g.infobutton.left(), g.editbutton.right() + 1 + 24);
    QCOMPARE(g.editFormScale.left(), g.infobutton.right() + 1 + 24);
    QCOMPARE(g.upDown1.left(), g.editFormScale.right() + 1);
    // The quit button is not chained to the others by gaps. The wider-client test shows it
    // anchored to the bottom-right corner.
    QCOMPARE(g.quitbutton.topLeft(), QPoint(675, rowTop));
}

void FrameLogicTest::geometryFollowsWiderClient() {
    const FrameMetrics m;
    const QSize design = ScaledClientSize(100);
    // The same layout is computed at scale 100 with a client 100 wider and 40 higher. The x and y
    // shift of each control then shows how it is anchored.
    const QSize larger = design + QSize(100, 40);
    const FrameGeometry a = ComputeFrameGeometry(100, design, m, QSize(50, 10), QSize(50, 10), QSize(50, 10));
    const FrameGeometry b = ComputeFrameGeometry(100, larger, m, QSize(50, 10), QSize(50, 10), QSize(50, 10));
    QCOMPARE(b.label1.topLeft(), a.label1.topLeft() + QPoint(100, 0));  // anchored top-right
    QCOMPARE(b.datadirBar.width(), a.datadirBar.width() + 100);        // left-top-right
    QCOMPARE(b.datadirBar.top(), a.datadirBar.top());
    QCOMPARE(b.buttonDataLib.topLeft(), a.buttonDataLib.topLeft() + QPoint(0, 40));  // left-bottom
    QCOMPARE(b.quitbutton.topLeft(), a.quitbutton.topLeft() + QPoint(100, 40));      // right-bottom
    // The message bar keeps its bottom on the client's last row, so it moves down the full 40.
    QCOMPARE(b.messageBar.bottom(), larger.height() - 1);
}

// ---- message history -----------------------------------------------------------------

void FrameLogicTest::historyShiftsNewestFirst() {
    MessageHistory h;
    QVERIFY(h.push("ett"));
    QVERIFY(h.push("två"));
    // An empty message is refused and leaves the panels as they were, so three accepted messages
    // still fill exactly three panels.
    QVERIFY(!h.push(""));
    QVERIFY(h.push("tre"));
    QCOMPARE(h.panels(), (std::vector<std::string>{"tre", "två", "ett"}));
    // With all three panels full, the fourth message drops the oldest one, "ett".
    QVERIFY(h.push("fyra"));
    QCOMPARE(h.panels(), (std::vector<std::string>{"fyra", "tre", "två"}));
}

void FrameLogicTest::historyPanelWidths_data() {
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<int>("panels");
    QTest::addColumn<QList<int>>("expected");
    // The first panel gets two quarters of the bar and each other panel one quarter. 400 gives
    // 200, 100, 100. For 545 a quarter is 136 in integer division, so the first panel is 272 and
    // the three add up to 544.
    QTest::newRow("three panels") << 400 << 3 << QList<int>{200, 100, 100};
    QTest::newRow("width not divisible") << 545 << 3 << QList<int>{272, 136, 136};
    // A single panel takes the whole width.
    QTest::newRow("one panel") << 300 << 1 << QList<int>{300};
}

void FrameLogicTest::historyPanelWidths() {
    QFETCH(int, barWidth);
    QFETCH(int, panels);
    QFETCH(QList<int>, expected);
    const std::vector<int> widths = MessageHistory::PanelWidths(barWidth, panels);
    QCOMPARE(QList<int>(widths.begin(), widths.end()), expected);
}

void FrameLogicTest::watchCountsEveryChange() {
    // A fresh watch sees the message already set as new. takeNew reports each call to
    // SetLastMessage once, then returns false until the next call.
    MessageWatch watch;
    text::SetLastMessage("samma");
    QVERIFY(watch.takeNew());
    QVERIFY(!watch.takeNew());
    text::SetLastMessage("samma");  // the same text again is a new message
    QVERIFY(watch.takeNew());
    QVERIFY(!watch.takeNew());
}

// ---- texts ---------------------------------------------------------------------------------

void FrameLogicTest::infoNumbers() {
    // The expected text is fixed, so any change to the info numbers must change this string as
    // well.
    QCOMPARE(QString::fromStdString(InfoNumbersText()),
             QString("1=3552 2= 73 3=174 4=952 5=909 6=808 7=16004 8=48012 9= 20"));
}

void FrameLogicTest::caption() { QCOMPARE(QString::fromStdString(MainCaption()), QString("BFTULOW64.2024 240416")); }

// ---- the editor button ------------------------------------------------------------------------

void FrameLogicTest::editorStart_data() {
    QTest::addColumn<bool>("hasEditor");
    QTest::addColumn<int>("startCode");
    QTest::addColumn<bool>("openResult");
    QTest::addColumn<bool>("expectOpen");
    QTest::addColumn<QString>("expected");
    // ok is the code that means the program started; every other code counts as a failure.
    const int ok = qt::StartedCode;
    // With an editor that starts, the folder is never opened, even though openUrl is set up to
    // fail here.
    QTest::newRow("editor starts") << true << ok << false << false << "";
    // Without an editor the folder itself goes to the desktop. If that fails, the message names
    // xdg-open with the file-not-found text.
    QTest::newRow("no editor: folder opened") << false << ok << true << true << "";
    QTest::newRow("no editor, no handler")
        << false << ok << false << true << "winexecfel: The specified file was not found.\"xdg-open\"";
    // When the editor's file or path is missing, the folder is opened just as when there is no
    // editor.
    QTest::newRow("editor missing: folder opened") << true << qt::StartFileNotFound << true << true << "";
    QTest::newRow("editor path missing, no handler")
        << true << qt::StartPathNotFound << false << true << "winexecfel: The specified file was not found.\"xdg-open\"";
    // A broken editor or a lack of resources gets no fallback to the folder. The message names the
    // program by its base name, gedit, not by its full path.
    QTest::newRow("editor broken")
        << true << qt::StartBadExecutable << true << false
        << "winexecfel: The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).\"gedit\"";
    QTest::newRow("out of resources")
        << true << qt::StartOutOfResources << true << false
        << "winexecfel: The system is out of memory or resources.\"gedit\"";
    // An unknown code is printed in three digits, so 5 becomes 005.
    QTest::newRow("other code") << true << 5 << true << false << "winexecfel: okänt fel nummer 005\"gedit\"";
}

void FrameLogicTest::editorStart() {
    QFETCH(bool, hasEditor);
    QFETCH(int, startCode);
    QFETCH(bool, openResult);
    QFETCH(bool, expectOpen);
    QFETCH(QString, expected);
    testfakes::FakeShell shell;
    shell.startCode = startCode;
    shell.openResult = openResult;
    std::optional<qt::EditorCommand> editor;
    // The editor's own arguments and the folder as working directory reach startProgram unchanged.
    // The folder is not added as an argument.
    if (hasEditor) editor = qt::EditorCommand{"/usr/bin/gedit", {"--new-window"}};
    const std::string message = StartTextEditor(shell, editor, "/tmp/texter");
    // StartTextEditor returns its message in the ANSI code page, empty on success, so the message
    // is converted before comparing.
    QCOMPARE(QString::fromStdString(text::AnsiToUtf8(message)), expected);
    QCOMPARE(shell.started.size(), hasEditor ? std::size_t{1} : std::size_t{0});
    if (hasEditor) {
        QCOMPARE(shell.startArguments[0], QStringList{"--new-window"});
        QCOMPARE(shell.startFolders[0], QString("/tmp/texter"));
    }
    QCOMPARE(!shell.opened.empty(), expectOpen);
    // openUrl receives the folder as a local-file URL, not as a plain path.
    if (expectOpen) QCOMPARE(shell.opened[0], QUrl::fromLocalFile("/tmp/texter"));
}

void FrameLogicTest::editorChoice_data() {
    QTest::addColumn<QString>("visual");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("program");  // empty: none
    QTest::addColumn<QStringList>("arguments");
    // VISUAL is tried before EDITOR. Editors that run in a terminal, such as vim, nano, vi by
    // path, ed, emacs -nw and emacsclient -t, are passed over. When only those are set, no editor
    // is chosen.
    QTest::newRow("nothing set") << "" << "" << "" << QStringList{};
    QTest::newRow("vim only") << "vim" << "" << "" << QStringList{};
    QTest::newRow("nano as editor") << "" << "nano" << "" << QStringList{};
    QTest::newRow("path to vi") << "/usr/bin/vi" << "ed" << "" << QStringList{};
    QTest::newRow("graphical visual wins") << "gedit" << "vim" << "gedit" << QStringList{};
    // A terminal VISUAL lets a graphical EDITOR through, and the words after the program become
    // its arguments.
    QTest::newRow("terminal visual, graphical editor") << "vim" << "kate -n" << "kate" << QStringList{"-n"};
    QTest::newRow("emacs in a terminal") << "emacs -nw" << "" << "" << QStringList{};
    QTest::newRow("emacsclient in a terminal") << "emacsclient -t" << "code --wait" << "code"
                                              << QStringList{"--wait"};
    // Plain emacs counts as graphical; only the terminal flags turn it away.
    QTest::newRow("emacs with a window") << "emacs" << "" << "emacs" << QStringList{};
    // Double quotes keep a path with spaces as one word and are then removed. The rest splits on
    // spaces only, so the semicolon and the words after it reach the program as literal arguments,
    // with no shell reading them.
    QTest::newRow("quoted path, no shell") << "\"/opt/my editor/ed it\" --new; rm -rf x" << ""
                                          << "/opt/my editor/ed it" << QStringList{"--new;", "rm", "-rf", "x"};
}

void FrameLogicTest::editorChoice() {
    QFETCH(QString, visual);
    QFETCH(QString, editor);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const auto chosen = qt::GraphicalEditorFrom(visual, editor);
    // An empty program column means no editor may be chosen, so has_value is compared against it.
    QCOMPARE(chosen.has_value(), !program.isEmpty());
    if (chosen) {
        QCOMPARE(chosen->program, program);
        QCOMPARE(chosen->arguments, arguments);
    }
}

// ---- memory report -----------------------------------------------------------------------------

void FrameLogicTest::memoryReport_data() {
    // The figures are in bytes and the report shows megabytes, so 8192 * Mb prints as 8192mb.
    constexpr std::uint64_t Mb = 1024 * 1024;
    QTest::addColumn<quint64>("totalPhysical");
    QTest::addColumn<quint64>("totalSwap");
    QTest::addColumn<quint64>("freeSwap");
    QTest::addColumn<quint64>("lowPhysical");
    QTest::addColumn<QString>("expected");
    // Pagefile shows the share in use: (2048 - 1536) / 2048 is 25%. Virtual shows 50%, with 2048
    // of 4096 MB free. System repeats the load percent of 37 as given.
    QTest::newRow("before the memory check")
        << quint64(8192 * Mb) << quint64(2048 * Mb) << quint64(1536 * Mb) << quint64(0)
        << "system 37% av totalt 8192mb\r\npagefile 25% av totalt 2048mb\r\nvirtual 50% av totalt 4096mb\r\n"
           "systemleft  0mb\r\ntotalleft  0mb";
    // With no swap at all, the pagefile share reads 0%. Numbers are right-aligned in at least two
    // places, hence " 0%" and " 0mb".
    QTest::newRow("no swap at all")
        << quint64(1024 * Mb) << quint64(0) << quint64(0) << quint64(300 * Mb)
        << "system 37% av totalt 1024mb\r\npagefile  0% av totalt 0mb\r\nvirtual 50% av totalt 4096mb\r\n"
           "systemleft 300mb\r\ntotalleft  0mb";
}

void FrameLogicTest::memoryReport() {
    constexpr std::uint64_t Mb = 1024 * 1024;
    QFETCH(quint64, totalPhysical);
    QFETCH(quint64, totalSwap);
    QFETCH(quint64, freeSwap);
    QFETCH(quint64, lowPhysical);
    QFETCH(QString, expected);
    platform::MemoryFigures f;
    f.loadPercent = 37;
    f.totalPhysical = totalPhysical;
    f.totalPageFile = totalSwap;
    f.freePageFile = freeSwap;
    f.totalAddressSpace = 4096 * Mb;
    f.freeAddressSpace = 2048 * Mb;
    // lowPhysical becomes the systemleft figure. The last argument, 0 here, gives totalleft 0mb in
    // both rows.
    QCOMPARE(QString::fromStdString(settings::MemoryReportText(f, lowPhysical, 0)), expected);
}

// These rules need no widgets, only a core application.
QTEST_GUILESS_MAIN(FrameLogicTest)
#include "framelogic_test.moc"
