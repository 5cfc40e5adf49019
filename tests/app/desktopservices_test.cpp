// The desktop services: message boxes by class (captions, buttons, icon,
// the answer of each button and of closing), the single-instance lock (a
// second holder is refused, a crashed holder does not block), the refusal of
// a second program start, the override cursor and the printer fallback.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QLockFile>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "app/entry.h"
#include "platform/qt/qtprinters.h"
#include "platform/qt/qtservices.h"
#include "platform/qt/singleinstance.h"
#include "platform/qt/termination.h"
#include "text/codepage.h"
#include "support/fakeservices.h"
#include "text/messages.h"

namespace qt = platform::qt;

namespace {

// What a box looked like when it was answered.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList visibleButtons;
};

// Answers the next modal message box as soon as it shows: presses the
// button with the given standard role, or closes the window when none.
void answerNextBox(QMessageBox::StandardButton press, SeenBox& seen) {
    QTimer::singleShot(0, [press, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            if (!b->isHidden()) seen.visibleButtons.append(QString::number(box->standardButton(b), 16));
        if (press == QMessageBox::NoButton)
            box->close();
        else
            box->button(press)->click();
    });
}

QString hex(QMessageBox::StandardButton b) { return QString::number(b, 16); }

class FakePrinters final : public platform::PrinterService {
public:
    std::vector<platform::PrinterInfo> printers() const override { return {{"PDF", "pdf", "FILE:"}}; }
    bool defaultPrinter(platform::PrinterSetup& out, int& errorCode) const override {
        out.names = {"PDF", "pdf", "FILE:"};
        errorCode = 0;
        return true;
    }
    bool canSelect(const std::string& name) const override { return name == "PDF"; }
};

}  // namespace

class DesktopServicesTest : public QObject {
    Q_OBJECT
private slots:
    void boxes_data();
    void boxes();
    void secondGuardIsRefused();
    void crashedHolderDoesNotBlock();
    void secondStartIsRefused();
    void firstStartIsNotRefused();
    void cursorOverride();
    void printerFallback();
    void terminationSignals_data();
    void terminationSignals();
};

void DesktopServicesTest::boxes_data() {
    using B = QMessageBox;
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("press");  // QMessageBox::NoButton: close the window
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    const QStringList yesNo{hex(B::Yes), hex(B::No)};
    const QStringList ok{hex(B::Ok)};
    const QStringList ari{hex(B::Abort), hex(B::Retry), hex(B::Ignore)};
    QTest::newRow("question yes") << 101 << int(B::Yes) << 6 << "??" << int(B::NoIcon) << yesNo;
    QTest::newRow("question no") << 101 << int(B::No) << 7 << "??" << int(B::NoIcon) << yesNo;
    QTest::newRow("question closed") << 101 << int(B::NoButton) << 7 << "??" << int(B::NoIcon) << yesNo;
    QTest::newRow("information ok") << 201 << int(B::Ok) << 1 << "info" << int(B::Warning) << ok;
    QTest::newRow("information closed") << 201 << int(B::NoButton) << 1 << "info" << int(B::Warning) << ok;
    QTest::newRow("error abort") << 301 << int(B::Abort) << 3 << "error" << int(B::NoIcon) << ari;
    QTest::newRow("error retry") << 301 << int(B::Retry) << 4 << "error" << int(B::NoIcon) << ari;
    QTest::newRow("error ignore") << 301 << int(B::Ignore) << 5 << "error" << int(B::NoIcon) << ari;
    QTest::newRow("error closed") << 301 << int(B::NoButton) << 2 << "error" << int(B::NoIcon) << ari;
    QTest::newRow("class 4") << 401 << int(B::Ok) << 1 << "error" << int(B::NoIcon) << ok;
}

void DesktopServicesTest::boxes() {
    QFETCH(int, kind);
    QFETCH(int, press);
    QFETCH(int, expected);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    qt::QtServices desktop;
    SeenBox seen;
    answerNextBox(static_cast<QMessageBox::StandardButton>(press), seen);
    // The OEM code of ä (0x84) in a box text is shown as ä.
    QCOMPARE(text::MsgBox(kind, "V\x84lj"), expected);
    QCOMPARE(seen.caption, caption);
    QCOMPARE(seen.text, QString("Välj"));
    QCOMPARE(int(seen.icon), icon);
    std::sort(buttons.begin(), buttons.end());
    std::sort(seen.visibleButtons.begin(), seen.visibleButtons.end());
    QCOMPARE(seen.visibleButtons, buttons);
}

void DesktopServicesTest::secondGuardIsRefused() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        qt::SingleInstanceGuard first(folder.path());
        QVERIFY(first.ok());
        qt::SingleInstanceGuard second(folder.path());
        QVERIFY(!second.ok());
        QVERIFY(first.ok());
        QVERIFY(QFile::exists(first.lockPath()));
    }
    qt::SingleInstanceGuard afterEnd(folder.path());
    QVERIFY(afterEnd.ok());
}

// A holder that ends without unlocking (as a crashed program does) leaves
// its lock file behind; the next start takes it over.
void DesktopServicesTest::crashedHolderDoesNotBlock() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        auto* held = new qt::SingleInstanceGuard(folder.path());
        _exit(held->ok() ? 0 : 1);  // no unlocking: the lock stays on disk
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(QFile::exists(QDir(folder.path()).filePath(qt::LockFileName)));
    qt::SingleInstanceGuard next(folder.path());
    QVERIFY(next.ok());
}

void DesktopServicesTest::secondStartIsRefused() {
    QTemporaryDir folder;
    testfakes::FakeServices fakes;
    qt::SingleInstanceGuard running(folder.path());
    QVERIFY(running.ok());
    qt::SingleInstanceGuard second(folder.path());
    QVERIFY(frame::RefuseSecondInstance(second));
    QCOMPARE(fakes.presenter.boxes.size(), std::size_t{1});
    QCOMPARE(fakes.presenter.boxes[0].boxClass, 2);
    QCOMPARE(QString::fromStdString(fakes.presenter.boxes[0].caption), QString("info"));
    QCOMPARE(QString::fromStdString(fakes.presenter.boxes[0].text), QString("bokföringstulo körs redan"));
    // The first instance keeps its lock.
    QVERIFY(running.ok());
    qt::SingleInstanceGuard third(folder.path());
    QVERIFY(!third.ok());
}

void DesktopServicesTest::firstStartIsNotRefused() {
    QTemporaryDir folder;
    testfakes::FakeServices fakes;
    qt::SingleInstanceGuard only(folder.path());
    QVERIFY(!frame::RefuseSecondInstance(only));
    QVERIFY(fakes.presenter.boxes.empty());
}

void DesktopServicesTest::cursorOverride() {
    qt::QtCursorService cursor;
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    cursor.set(platform::CursorBusy);
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    cursor.set(platform::CursorBusy);  // no second level
    QCOMPARE(cursor.current(), int(platform::CursorBusy));
    cursor.set(platform::CursorArrow);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QCOMPARE(cursor.current(), int(platform::CursorArrow));
}

void DesktopServicesTest::printerFallback() {
    FakePrinters fallback;
    qt::QtPrinterService service(fallback);
    const auto all = service.printers();
    QVERIFY(!all.empty());
    QCOMPARE(QString::fromStdString(all.back().deviceName), QString("PDF"));
    QVERIFY(service.canSelect("PDF"));
    QVERIFY(!service.canSelect("no printer of this name 7f3a"));
    platform::PrinterSetup setup;
    int error = -1;
    QVERIFY(service.defaultPrinter(setup, error));
    QCOMPARE(error, 0);
    const QPrinterInfo desktopDefault = QPrinterInfo::defaultPrinter();
    const QString expected = desktopDefault.isNull() ? QString("PDF") : desktopDefault.printerName();
    QCOMPARE(QString::fromStdString(setup.names.deviceName), expected);
}

void DesktopServicesTest::terminationSignals_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

// The signal reaches the action on the GUI thread, once; after the object
// is gone the signal's own default would apply again.
void DesktopServicesTest::terminationSignals() {
    QFETCH(int, signal);
    int calls = 0;
    {
        qt::TerminationSignals watch([&calls] { ++calls; });
        QVERIFY(watch.installed());
        QCOMPARE(::raise(signal), 0);
        QCOMPARE(calls, 0);  // nothing runs inside the handler
        QCoreApplication::processEvents();  // the byte is in the pipe already
        QCOMPARE(calls, 1);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
    }
    struct sigaction now {};
    QCOMPARE(sigaction(signal, nullptr, &now), 0);
    QVERIFY(now.sa_handler == SIG_DFL);
}

QTEST_MAIN(DesktopServicesTest)
#include "desktopservices_test.moc"
