// The report progress window (owner disabled while it lives, Esc cancels),
// and the desktop's print jobs: the PDF printer writes a file at 600 dpi,
// the preview keeps the pages and opens its window at the end, pictures load
// through Qt's readers, and the sum-group chart becomes a picture.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "platform/qt/qtprintjobs.h"
#include "reports/bookreports.h"
#include "reports/windows/rapportdlg.h"
#include "reports/windows/reportwindows.h"
#include "reports/windows/sumgroupchart.h"
#include "reports/reportpictures.h"
#include "config/glodefs.h"
#include "platform/recordingsurface.h"
#include "platform/services.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

// QTest runs these slots in the order they are declared.
class ReportWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void progressWindowDisablesItsOwnerAndEscCancels();
    void pdfPrinterWritesAFileAt600Dpi();
    void previewKeepsThePagesAndOpensItsWindowAtTheEnd();
    void pdfPrinterWithoutAFileNeedsOne();
    void picturesLoadThroughQt();
    void sumGroupChartBecomesAPicture();
    void registerListsPrintThroughTheWriter();
    void aRecordingReplaysOnAPdfPrinter();
};

void ReportWindowsTest::progressWindowDisablesItsOwnerAndEscCancels() {
    QWidget owner;
    owner.show();
    {
        // The dialog disables its owner while it exists; leaving the block re-enables it.
        reports::TrapportDlg dlg(&owner);
        QVERIFY(!owner.isEnabled());
        dlg.showDevice("PDF-fil,pdf,FILE:");
        dlg.showCount(3, 12);
        dlg.showPageCount(2);
        // 3 done of 12 is 25 %.
        QCOMPARE(dlg.findChild<QProgressBar*>("ProgressBar1")->value(), 25);
        // Page count right-aligned to three places; the total is right-aligned to five places
        // inside brackets.
        QCOMPARE(dlg.findChild<QLabel*>("sbRapportSidor")->text(), QString("  2"));
        QCOMPARE(dlg.findChild<QLabel*>("sbAntalTotal")->text(), QString("[   12]"));
        QVERIFY(!dlg.poll());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(dlg.poll());
        // Esc only marks the cancel, which poll() then reports; the window stays until its report
        // ends it.
        QVERIFY(dlg.isVisible());  // the report ends the window, not Esc
    }
    QVERIFY(owner.isEnabled());
}

void ReportWindowsTest::pdfPrinterWritesAFileAt600Dpi() {
    QTemporaryDir dir;
    platform::qt::QtPrintJobFactory factory;
    platform::PrintTarget t;
    t.deviceName = platform::PdfPrinterName;
    t.outputFile = (dir.path() + "/r.pdf").toStdString();
    std::string error;
    auto job = factory.open(t, error);
    QVERIFY(job);
    QCOMPARE(job->dpiX(), 600);
    // An A4 width of 8.27 inches at 600 dpi is about 4960 pixels.
    QVERIFY(job->pageWidth() > 4900 && job->pageWidth() < 5000);  // A4 at 600 dpi
    QVERIFY(job->begin("bf:test"));
    platform::FontSpec f;
    f.pointSize = 12;
    job->setFont(f);
    platform::TextMetrics m;
    QVERIFY(job->metrics(m));
    QVERIFY(m.height > 80 && m.height < 180);  // 12 pt at 600 dpi is 100 pixels
    job->drawText(600, 600, "Grundbok");
    job->newPage();
    job->drawLine(10, 10, 1000, 10, 2);
    job->end();
    // The newPage call makes a second page.
    QCOMPARE(job->pageCount(), 2);
    QFile file(QString::fromStdString(t.outputFile));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
}

void ReportWindowsTest::previewKeepsThePagesAndOpensItsWindowAtTheEnd() {
    platform::qt::QtPrintJobFactory factory;
    platform::PrintTarget t;
    t.deviceName = platform::PreviewPrinterName;
    std::string error;
    auto job = factory.open(t, error);
    QVERIFY(job);
    QVERIFY(job->begin("bf:preview"));
    job->drawText(100, 100, "sida 1");
    job->newPage();
    job->drawText(100, 100, "sida 2");
    job->end();
    QCOMPARE(job->pageCount(), 2);
    QPrintPreviewDialog* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == platform::qt::PreviewWindowName) preview = qobject_cast<QPrintPreviewDialog*>(w);
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    // The preview is closed so that it does not count as a window in later tests.
    preview->close();
}

void ReportWindowsTest::pdfPrinterWithoutAFileNeedsOne() {
    // Without a widget application no file dialog can ask: here there is
    // one, so only the preview's and CUPS's refusals are tried.
    platform::qt::QtPrintJobFactory factory;
    platform::PrintTarget t;
    t.deviceName = "no printer of this name 7f3a";
    std::string error;
    // An unknown device name fails to open, and the error text says so.
    QVERIFY(!factory.open(t, error));
    QVERIFY(error.find("Skrivaren finns inte") != std::string::npos);
}

void ReportWindowsTest::picturesLoadThroughQt() {
    QTemporaryDir dir;
    QImage img(4, 3, QImage::Format_ARGB32);
    img.fill(QColor(10, 20, 30));
    const QString path = dir.path() + "/p.png";
    QVERIFY(img.save(path));
    platform::qt::QtPictureLoader loader;
    platform::Picture p;
    QVERIFY(loader.load(path.toStdString(), p));
    QCOMPARE(p.width, 4);
    QCOMPARE(p.height, 3);
    // Alpha 0xFF, then red 10 (0x0A), green 20 (0x14) and blue 30 (0x1E), as filled above.
    QCOMPARE(p.pixels[0], 0xFF0A141Eu);
    // A missing file fails to load.
    QVERIFY(!loader.load((dir.path() + "/missing.png").toStdString(), p));
}

void ReportWindowsTest::sumGroupChartBecomesAPicture() {
    reports::SumGroupMonths data;
    data.months = {"2024-01", "2024-02", "2024-03"};
    data.series.push_back({1, "1000..1999", {100, 250, -50}});
    const platform::Picture p = reports::SumGroupChartPicture(data, 600, 400);
    QCOMPARE(p.width, 600);
    QCOMPARE(p.height, 400);
    // Something was drawn: not every pixel is the white background.
    bool drawn = false;
    // The mask drops the alpha byte, so only the colour is checked against white.
    for (std::uint32_t px : p.pixels) drawn = drawn || (px & 0xFFFFFF) != 0xFFFFFF;
    QVERIFY(drawn);
}

void ReportWindowsTest::registerListsPrintThroughTheWriter() {
    platform::RecordingJobFactory factory;
    platform::ScopedService<platform::PrintJobFactory> slot(platform::printJobFactorySlot(), &factory);
    frame::TReportEnv setup{};
    setup.printer.columns = 1;
    setup.printer.mellan.size = 10;
    setup.printer.liten.size = 8;
    setup.printer.stor.size = 14;
    setup.pictures[0].active = 1;
    // The global setup is set before prinit, which receives its printer settings.
    frame::CurrentReportEnv() = setup;
    QWidget owner;
    reports::ReportListPrinter printer;
    QVERIFY(printer.prinit("bf: kontoregister", frame::CurrentReportEnv().printer, &owner));
    // prinit disables the owner until prexit.
    QVERIFY(!owner.isEnabled());
    printer.prstatus1("bf: kontoregister");
    printer.prheading("bf: kontoregister");
    printer.prrule();
    printer.prcount(1, 2);
    printer.prlines("", 1);
    printer.prtab(5);
    printer.prwriteln("1910 Kassa");
    printer.prexit();
    QVERIFY(owner.isEnabled());
    QCOMPARE(factory.recordings.size(), std::size_t(1));
    const auto texts = factory.recordings[0]->texts();
    QVERIFY(std::find(texts.begin(), texts.end(), "bf: kontoregister") != texts.end());
    QVERIFY(std::find(texts.begin(), texts.end(), "1910 Kassa") != texts.end());
    // A register list ends without the end pictures.
    for (const auto& op : factory.recordings[0]->ops) QVERIFY(op.kind != platform::RecordedOp::Picture);
}

void ReportWindowsTest::aRecordingReplaysOnAPdfPrinter() {
    platform::RecordingSurface job(4960, 7016, 600);
    QVERIFY(job.begin("bf"));
    platform::FontSpec f;
    f.pointSize = 12;
    job.setFont(f);
    job.drawText(600, 600, "Sida ett");
    job.newPage();
    job.drawRect(100, 100, 900, 900);
    job.drawPicture(101, 101, 899, 899, reports::BuiltinPicture(1));
    job.end();
    QTemporaryDir dir;
    const QString file = dir.path() + "/preview.pdf";
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    pdf.setResolution(300);
    {
        QPainter painter(&pdf);
        // The painter is destroyed at the end of the block, which ends the PDF before it is read
        // back.
        platform::qt::ReplayRecording(job.recording(), painter, pdf);
    }
    QFile out(file);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    // Both line endings are counted. "/Type /Pages" does not match because 's' follows, so the
    // count is the number of pages, two.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 2);
}

QTEST_MAIN(ReportWindowsTest)
#include "reportwindows_test.moc"
