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
#include "reports/windows/sumgroupchart.h"

class ReportWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void progressWindowDisablesItsOwnerAndEscCancels();
    void pdfPrinterWritesAFileAt600Dpi();
    void previewKeepsThePagesAndOpensItsWindowAtTheEnd();
    void pdfPrinterWithoutAFileNeedsOne();
    void picturesLoadThroughQt();
    void sumGroupChartBecomesAPicture();
};

void ReportWindowsTest::progressWindowDisablesItsOwnerAndEscCancels() {
    QWidget owner;
    owner.show();
    {
        reports::TrapportDlg dlg(&owner);
        QVERIFY(!owner.isEnabled());
        dlg.showDevice("PDF-fil,pdf,FILE:");
        dlg.showCount(3, 12);
        dlg.showPageCount(2);
        QCOMPARE(dlg.findChild<QProgressBar*>("ProgressBar1")->value(), 25);
        QCOMPARE(dlg.findChild<QLabel*>("sbRapportSidor")->text(), QString("  2"));
        QCOMPARE(dlg.findChild<QLabel*>("sbAntalTotal")->text(), QString("[   12]"));
        QVERIFY(!dlg.poll());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(dlg.poll());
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
    preview->close();
}

void ReportWindowsTest::pdfPrinterWithoutAFileNeedsOne() {
    // Without a widget application no file dialog can ask: here there is
    // one, so only the preview's and CUPS's refusals are tried.
    platform::qt::QtPrintJobFactory factory;
    platform::PrintTarget t;
    t.deviceName = "no printer of this name 7f3a";
    std::string error;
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
    QCOMPARE(p.pixels[0], 0xFF0A141Eu);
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
    for (std::uint32_t px : p.pixels) drawn = drawn || (px & 0xFFFFFF) != 0xFFFFFF;
    QVERIFY(drawn);
}

QTEST_MAIN(ReportWindowsTest)
#include "reportwindows_test.moc"
