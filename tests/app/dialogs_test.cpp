// The small windows: the progress window (lines, nesting, cancel, the owner
// disabled while the outermost counter is open, the busy cursor), the
// number input, the folder chooser, the about box and the dialog scale.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include "config/glodefs.h"
#include "progress/counters.h"
#include "app/about.h"
#include "ui/countform.h"
#include "ui/dialogscale.h"
#include "app/edirform.h"
#include "ui/getlong.h"
#include "app/memoryreport.h"
#include "support/fakeservices.h"
#include "text/messages.h"
#include "text/tider.h"

using namespace settings;

namespace {

// The progress windows now open, outermost first.
QList<TCountForm*> openCounters() {
    // Every progress window now alive, found by type among the application's top-level widgets.
    QList<TCountForm*> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TCountForm*>(w)) forms.append(f);
    // Sorted by title, so the test that opens two windows titles them "1 yttre" and "2 inre" to
    // get the outermost first.
    std::sort(forms.begin(), forms.end(),
              [](TCountForm* a, TCountForm* b) { return a->windowTitle() < b->windowTitle(); });
    return forms;
}

// nullptr when none or more than one is open, so a check on it also catches a window left over
// from before.
TCountForm* onlyCounter() {
    const auto forms = openCounters();
    return forms.size() == 1 ? forms.front() : nullptr;
}

// Keeps the working folder of the process and puts it back.
struct WorkingFolder {
    // The path is taken when the object is made; the destructor sets it back even when a failed
    // check leaves the test early.
    QString saved = QDir::currentPath();
    ~WorkingFolder() { QDir::setCurrent(saved); }
};

}  // namespace

// QtTest runs init before and cleanup after each test slot, and a test with a _data slot runs once
// per row.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void counterShowsItsLines_data();
    void counterShowsItsLines();
    void counterLineNumbers_data();
    void counterLineNumbers();
    void nestedCountersAndCancel();
    void busyCursorWhileNotCancellable();

    void getLong_data();
    void getLong();
    void getLongPrompt_data();
    void getLongPrompt();
    void getLongModal();

    void folderUnknownGivesListFolder();
    void folderVisibleAndSelectedUnderItsRoot();
    void folderCancelAfterMoving();
    void folderDoubleClickThenOk();

    void aboutBoxReport();
    void dialogScale();

private:
    std::unique_ptr<testfakes::FakeServices> fakes_;
    std::unique_ptr<QWidget> owner_;
};

// Each test starts with new fakes, a shown owner and no counters; the progress windows are
// installed on that owner so the outermost counter can disable it.
void DialogsTest::init() {
    fakes_ = std::make_unique<testfakes::FakeServices>();
    owner_ = std::make_unique<QWidget>();
    owner_->show();
    ResetCounters();
    InstallCountForms(owner_.get());
    // dialogScale sets the scale to 150, so every test begins again from 100.
    frame::FrameScale = 100;
}

void DialogsTest::cleanup() {
    // The counters and their windows go before the owner they were installed on, and the fakes go
    // last.
    ResetCounters();
    RemoveCountForms();
    owner_.reset();
    fakes_.reset();
}

// ---- progress window ----------------------------------------------------------------

void DialogsTest::counterShowsItsLines_data() {
    QTest::addColumn<int>("lastLine");
    QTest::addColumn<int>("visible");
    // The rows fit visible = lastLine - 2, capped at eight: 3 gives one line, 10 gives all eight
    // and 14 still eight.
    QTest::newRow("one line") << 3 << 1;
    QTest::newRow("two lines") << 4 << 2;
    QTest::newRow("all eight") << 10 << 8;
    QTest::newRow("more asked than there are") << 14 << 8;
}

void DialogsTest::counterShowsItsLines() {
    QFETCH(int, lastLine);
    QFETCH(int, visible);
    OpenFrameCounter(lastLine, "kopierar");
    TCountForm* form = onlyCounter();
    QVERIFY(form != nullptr);
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QString("kopierar"));
    for (int i = 0; i < CounterLineCount; ++i) QCOMPARE(form->lineVisible(i), i < visible);
    const int full = TCountForm::ButtonRowHeight + CounterLineCount * TCountForm::LineDistance + TCountForm::Margin;
    // Each hidden line takes LineDistance off the full height: with one visible line the window is
    // seven distances shorter than full.
    QCOMPARE(form->height(), full - (CounterLineCount - visible) * TCountForm::LineDistance);
    // A frame counter has no cancel button; the form counter in the nested test has one.
    QVERIFY(!form->cancelButton()->isVisible());
    CloseCounter();
    QVERIFY(openCounters().isEmpty());
}

void DialogsTest::counterLineNumbers_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("index");
    QTest::newRow("line 2: first") << 2 << 0;
    QTest::newRow("line 3: second, hidden") << 3 << 1;
    QTest::newRow("line 9: eighth") << 9 << 7;
    QTest::newRow("line 10 wraps to the first") << 10 << 0;
    QTest::newRow("line 1 selects the first") << 1 << 0;
}

void DialogsTest::counterLineNumbers() {
    QFETCH(int, line);
    QFETCH(int, index);
    OpenFrameCounter(3, "rader");
    TCountForm* form = onlyCounter();
    QVERIFY(form != nullptr);
    CounterText(line, "Konto 1930 \x84ndrat");  // the OEM code of ä
    QCOMPARE(form->lineText(index), QString("Konto 1930 ändrat"));
    // Every other line stays empty, so the text went to exactly one place.
    for (int i = 0; i < CounterLineCount; ++i)
        if (i != index) QVERIFY(form->lineText(i).isEmpty());
    CloseCounter();
}

void DialogsTest::nestedCountersAndCancel() {
    OpenFrameCounter(3, "1 yttre");
    // The outermost counter disables the owner as soon as it opens.
    QVERIFY(!owner_->isEnabled());
    OpenFormCounter(owner_.get(), 4, "2 inre");
    QList<TCountForm*> forms = openCounters();
    QCOMPARE(forms.size(), 2);
    TCountForm* outer = forms[0];
    TCountForm* inner = forms[1];
    // Only the form counter shows a cancel button.
    QVERIFY(inner->cancelButton()->isVisible());
    QVERIFY(!outer->cancelButton()->isVisible());

    CounterText(2, "inre rad");
    QCOMPARE(inner->lineText(0), QString("inre rad"));
    QVERIFY(outer->lineText(0).isEmpty());  // only the innermost receives texts

    QTest::mouseClick(inner->cancelButton(), Qt::LeftButton);
    QVERIFY(CounterCancelled());
    QVERIFY(inner->AbortedCounter());
    QVERIFY(outer->AbortedCounter());  // the flag is shared
    // After a cancel, new text is dropped: the inner line keeps what it had.
    CounterText(2, "efter avbryt");
    QCOMPARE(inner->lineText(0), QString("inre rad"));

    // Closing the inner window does not clear the cancel flag, as the check after it shows.
    CloseCounter();
    QCOMPARE(openCounters().size(), 1);
    QVERIFY(!owner_->isEnabled());  // only the outermost gives the owner back
    QVERIFY(CounterCancelled());
    CloseCounter();
    QVERIFY(openCounters().isEmpty());
    QVERIFY(owner_->isEnabled());
}

void DialogsTest::busyCursorWhileNotCancellable() {
    fakes_->cursor.cursor = 7;  // whatever the screen showed before
    OpenFrameCounter(3, "arbetar");
    QCOMPARE(fakes_->cursor.cursor, int(platform::CursorBusy));
    // Closing puts back the cursor from before the window opened, here the 7 set above.
    CloseCounter();
    QCOMPARE(fakes_->cursor.cursor, 7);
}

// ---- number input -------------------------------------------------------------------

void DialogsTest::getLong_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // The number is read from the start of the text: "12a" gives 12, leading blanks and a sign are
    // allowed, and no digits give 0.
    QTest::newRow("12345 Enter") << 7 << "12345" << int(Qt::Key_Return) << 12345;
    QTest::newRow("12a Enter") << 7 << "12a" << int(Qt::Key_Return) << 12;
    // Escape closes without taking the typed text.
    QTest::newRow("Escape keeps the value") << 7 << "99" << int(Qt::Key_Escape) << 7;
    // The field takes at most five characters, so the sixth digit typed is lost.
    QTest::newRow("only five characters") << 0 << "123456" << int(Qt::Key_Return) << 12345;
    QTest::newRow("blanks and a sign") << 3 << " -42" << int(Qt::Key_Enter) << -42;
    QTest::newRow("no digits") << 3 << "x" << int(Qt::Key_Return) << 0;
}

void DialogsTest::getLong() {
    QFETCH(int, value);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, expected);
    TGetLongDlg dlg(owner_.get(), value, "");
    dlg.show();
    QCOMPARE(dlg.field()->text(), QString::number(value));
    QTest::keyClicks(dlg.field(), typed);  // the starting value is selected and replaced
    QTest::keyClick(dlg.field(), static_cast<Qt::Key>(key));
    // Return, Enter and Escape each close the dialog.
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.value(), expected);
}

void DialogsTest::getLongPrompt_data() {
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("shown");
    // An empty prompt gives the default text, and a prompt longer than 80 characters is cut to 80.
    QTest::newRow("default") << "" << "Ange ett tal:";
    QTest::newRow("own prompt") << "Antal kopior:" << "Antal kopior:";
    QTest::newRow("cut to 80") << QString(90, 'p') << QString(80, 'p');
}

void DialogsTest::getLongPrompt() {
    QFETCH(QString, prompt);
    QFETCH(QString, shown);
    TGetLongDlg dlg(owner_.get(), 1, prompt.toStdString());
    QCOMPARE(dlg.promptText(), shown);
}

void DialogsTest::getLongModal() {
    // The timer fires once GetLong's modal loop runs, since GetLong does not return until the
    // dialog closes.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TGetLongDlg*>(QApplication::activeModalWidget());
        QVERIFY(dlg != nullptr);
        QTest::keyClicks(dlg->field(), "321");
        QTest::keyClick(dlg->field(), Qt::Key_Return);
    });
    // GetLong returns the typed number, not the starting 5.
    QCOMPARE(GetLong(owner_.get(), 5, ""), 321);
}

// ---- folder chooser ---------------------------------------------------------------------

void DialogsTest::folderUnknownGivesListFolder() {
    WorkingFolder keep;
    QTemporaryDir start;
    // The chooser falls back to the working folder, so the test makes a fresh one current; keep
    // puts the old one back afterwards.
    QVERIFY(QDir::setCurrent(start.path()));
    Tedatadir window(owner_.get(), "Välj bibliotek", start.path() + "/finns-inte");
    // Nothing is chosen until OK; BitBtn1Click then takes the listed folder.
    QVERIFY(window.chosen().isEmpty());
    QCOMPARE(window.windowTitle(), QString("Välj bibliotek"));
    // Canonical paths are compared because the temporary folder's path may pass through a symbolic
    // link that only one side resolves.
    QCOMPARE(QDir(window.listDirectory()).canonicalPath(), QDir(start.path()).canonicalPath());
    window.BitBtn1Click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(QDir(window.chosen()).canonicalPath(), QDir(start.path()).canonicalPath());
}

// The tree shows the root entry's own contents, with every folder between it
// and the current folder open and the current folder selected; choosing a
// root entry shows that folder's contents.
void DialogsTest::folderVisibleAndSelectedUnderItsRoot() {
    QTemporaryDir root;
    const QString deep = QDir(root.path()).filePath("a/b/c");
    QVERIFY(QDir().mkpath(deep));
    Tedatadir window(owner_.get(), "Välj bibliotek", deep);
    // The list's model must be a QFileSystemModel for filePath to name its rows.
    auto* model = qobject_cast<QFileSystemModel*>(window.directoryList()->model());
    QVERIFY(model != nullptr);
    const QString rootEntry = window.rootChooser()->currentText();
    // The tree's root index is the path of the chooser's current entry.
    QCOMPARE(model->filePath(window.directoryList()->rootIndex()), rootEntry);
    const QModelIndex current = window.directoryList()->currentIndex();
    QCOMPARE(model->filePath(current), deep);
    QVERIFY(window.directoryList()->selectionModel()->isSelected(current));
    // Walks from the folder's parent up to the root index, which is not itself checked.
    for (QModelIndex p = current.parent(); p.isValid() && p != window.directoryList()->rootIndex(); p = p.parent())
        QVERIFY2(window.directoryList()->isExpanded(p), qPrintable(model->filePath(p)));

    window.rootChooser()->setCurrentIndex(0);
    window.DriveComboBox1Change();
    // After the first entry is chosen, the tree's root follows it.
    QCOMPARE(model->filePath(window.directoryList()->rootIndex()), window.rootChooser()->itemText(0));
}

void DialogsTest::folderCancelAfterMoving() {
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("a") && QDir(root.path()).mkpath("b"));
    const QString a = QDir(root.path()).filePath("a");
    const QString b = QDir(root.path()).filePath("b");
    // Runs inside SelectDirectory's modal loop: a double-click makes b chosen, yet BitBtn2 still
    // makes the call return an empty string.
    QTimer::singleShot(0, [b] {
        auto* window = qobject_cast<Tedatadir*>(QApplication::activeModalWidget());
        QVERIFY(window != nullptr);
        QVERIFY(window->setListDirectory(b));
        window->DirectoryListBox1DblClick();
        QCOMPARE(window->chosen(), b);
        window->findChild<QPushButton*>("BitBtn2")->click();
    });
    QCOMPARE(SelectDirectory(owner_.get(), "Kopia till..", a.toStdString()), std::string());
}

void DialogsTest::folderDoubleClickThenOk() {
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("a") && QDir(root.path()).mkpath("b"));
    const QString a = QDir(root.path()).filePath("a");
    const QString b = QDir(root.path()).filePath("b");
    QTimer::singleShot(0, [a, b] {
        auto* window = qobject_cast<Tedatadir*>(QApplication::activeModalWidget());
        QVERIFY(window != nullptr);
        QCOMPARE(window->listDirectory(), a);  // opened on the folder given
        // btnNew is hidden when the chooser is opened through SelectDirectory.
        QVERIFY(window->findChild<QPushButton*>("btnNew")->isHidden());
        QVERIFY(window->setListDirectory(b));
        window->DirectoryListBox1DblClick();
        QVERIFY(window->setListDirectory(a));
        // OK returns the folder the list is on when pressed, a, not b from the earlier
        // double-click.
        window->findChild<QPushButton*>("BitBtn1")->click();
    });
    QCOMPARE(SelectDirectory(owner_.get(), "Välj bibliotek", a.toStdString()), a.toStdString());
}

// ---- about box and scale ------------------------------------------------------------------

void DialogsTest::aboutBoxReport() {
    // Sizes are in bytes: n << 20 is n MB, so 4096 << 20 shows as 4096 MB.
    fakes_->memory.f.loadPercent = 12;
    fakes_->memory.f.totalPhysical = std::uint64_t{4096} << 20;
    fakes_->memory.f.totalPageFile = std::uint64_t{1024} << 20;
    // Half the page file is free, which the box shows as 50%: (1024 - 512) / 1024.
    fakes_->memory.f.freePageFile = std::uint64_t{512} << 20;
    fakes_->memory.f.totalAddressSpace = std::uint64_t{2048} << 20;
    fakes_->memory.f.freeAddressSpace = std::uint64_t{2048} << 20;
    fakes_->memory.f.residentBytes = std::uint64_t{45} << 20;
    TAboutBox box(owner_.get());
    QCOMPARE(box.windowTitle(), QString("bftulow64"));
    QCOMPARE(box.productName(), QString("BFTULOW64"));
    QCOMPARE(box.versionText(), QString("ver  2024"));
    box.show();
    // Only the start is fixed; the lowest free memory figure that follows comes from
    // text::LowWaterPhysical and is checked through MemoryReportText below.
    QVERIFY(box.commentsText().startsWith("minne 12% av totalt 4096 MB\nswap 50% av totalt 1024 MB\n"
                                          "programmet 45 MB i minnet\nminst ledigt minne "));
    const std::string report = MemoryReportText(fakes_->memory.f, text::LowWaterPhysical());
    // The box's text equals the report with every '\r' taken out.
    QCOMPARE(box.commentsText(), QString::fromStdString(report).remove('\r'));
    // The figures are read again each time the box is shown.
    box.hide();
    fakes_->memory.f.loadPercent = 80;
    box.show();
    QVERIFY(box.commentsText().startsWith("minne 80% "));
}

void DialogsTest::dialogScale() {
    QDialog dlg;
    QFont f = dlg.font();
    f.setPointSizeF(10);
    dlg.setFont(f);
    auto* placed = new QLabel("x", &dlg);
    placed->setGeometry(10, 20, 100, 30);
    auto* fixed = new QPushButton("OK", &dlg);
    fixed->setFixedSize(80, 24);
    fixed->move(40, 60);
    dlg.resize(300, 200);
    // 150 means 1.5 times: 300x200 becomes 450x300, the label at 10,20 sized 100x30 becomes 15,30
    // sized 150x45, and the fixed button 80x24 at 40,60 becomes 120x36 at 60,90.
    frame::FrameScale = 150;
    ScaleDialog(&dlg);
    QCOMPARE(dlg.size(), QSize(450, 300));
    QCOMPARE(placed->geometry(), QRect(15, 30, 150, 45));
    QCOMPARE(fixed->size(), QSize(120, 36));
    QCOMPARE(fixed->pos(), QPoint(60, 90));
    // Fonts grow by the same factor, 10 pt to 15 pt, on the dialog and on its child.
    QCOMPARE(dlg.font().pointSizeF(), 15.0);
    QCOMPARE(placed->font().pointSizeF(), 15.0);

    // Scale 100 changes nothing.
    frame::FrameScale = 100;
    // The earlier 150 scaling is not undone: the size stays 450x300.
    ScaleDialog(&dlg);
    QCOMPARE(dlg.size(), QSize(450, 300));
}

// QTEST_MAIN makes the QApplication these widgets need and runs every private slot.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
