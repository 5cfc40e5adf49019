// The grid window as a user meets it: each grid shown opens a window of its
// own with the heading row above the rows and the columns at the grid's
// widths; a column the user resizes is what the exports take; the export
// buttons write through the export-file dialog exactly the files the plain
// exports (and so the command line) write; the views open from their pickers.
#include <QHeaderView>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTest>

#include "bookkeeping/windows/windowtestsupport.h"
#include "exchange/ixport.h"
#include "platform/recordingsurface.h"
#include "platform/services.h"
#include "reports/gridexport.h"
#include "reports/gridpicture.h"
#include "reports/pdfwriter.h"
#include "reports/windows/gridform.h"
#include "text/messages.h"
#include "ui/epickform.h"
#include "ui/exportdialog.h"

using regtest::ModalScript;
using regtest::OpenBase;
using regtest::U;

namespace {

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// Only visible top-level grid windows are counted, so a closed window drops out of the count.
QList<reports::Tgridform*> GridWindows() {
    QList<reports::Tgridform*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<reports::Tgridform*>(w); g && g->isVisible()) found << g;
    return found;
}

void CloseAll() {
    for (reports::Tgridform* g : GridWindows()) g->close();
    // Lets the closes be handled before the next test counts windows.
    QApplication::processEvents();
}

// Shows a grid of three columns through the filling operations.
void ShowGrid(const std::string& caption, int rows = 2) {
    // The first row filled is the heading row; `rows` data rows follow it. The ampersand and angle
    // brackets in the text cells pass through every export that the tests compare.
    reports::gridopen(nullptr, caption);
    reports::gridcell("ver");
    reports::gridcell("text");
    reports::gridcellln("belopp");
    for (int r = 1; r <= rows; ++r) {
        reports::gridcell(std::to_string(r));
        reports::gridcell("A&B<C> (rad)");
        reports::gridcellln("10.00");
    }
    // Each gridshow opens a window of its own.
    reports::gridshow();
}

}  // namespace

class GridWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function. dir belongs to the test object, so one folder serves the
    // whole run.
    void init() {
        reports::InstallGridWindows();
        QVERIFY(dir.isValid());
    }
    void cleanup() {
        CloseAll();
        reports::RemoveGridWindows();
        // The empty chooser drops any lambda that captured the locals of a finished test.
        registers::SetExportFileChooser({});
    }

    void eachGridShownOpensAWindowOfItsOwnWithTheHeadingRowAbove() {
        ShowGrid("första");
        ShowGrid("andra", 5);
        const auto windows = GridWindows();
        QCOMPARE(windows.size(), 2);
        // The order of top-level windows is not fixed, so the window is picked by its title.
        reports::Tgridform* second = windows[0]->windowTitle() == "andra" ? windows[0] : windows[1];
        QTableView* table = second->table();
        // Header and cell texts carry the grid's padding, one blank in front and trailing blanks
        // after.
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QString(" text   "));
        // The heading row becomes the header, so the table has one row fewer than the grid.
        QCOMPARE(table->model()->rowCount(), second->grid().rowCount() - 1);
        QCOMPARE(table->model()->index(0, 1).data().toString(), QString(" A&B<C> (rad)   "));
        for (int c = 0; c < second->grid().columnCount(); ++c) QCOMPARE(table->columnWidth(c), second->grid().columnWidth(c));
        QVERIFY(second->minimumWidth() >= 625 && second->minimumHeight() >= 526);
        // The user widens a column: the grid's width follows.
        table->horizontalHeader()->resizeSection(1, 180);
        QCOMPARE(second->grid().columnWidth(1), 180);
        // "stäng" closes only its own window.
        QTest::mouseClick(second->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(GridWindows().size(), 1);
    }

    void theButtonsShowTheirHintsInTheStatusLine() {
        ShowGrid("hints");
        reports::Tgridform* w = GridWindows().front();
        const QStringList expected = {
            U("utskrift med windows utskriftsrutiner"), U("exportera till htm-fil för publicering på weben"),
            U("exportera till xml/xsl filer för publicering på weben och/eller för att hantera i xml applikationer"),
            U("exportera till acrobat reader pdf filer för publicering på weben")};
        int i = 0;
        for (const char* name : {"printBtn", "bnHtm", "bnXml", "bnPdf"}) {
            auto* b = w->findChild<QPushButton*>(name);
            QVERIFY(b);
            QCOMPARE(b->statusTip(), expected[i++]);
            // The status tip is sent straight to the button; the window shows it in its own status
            // line.
            QStatusTipEvent tip(b->statusTip());
            QApplication::sendEvent(b, &tip);
            QCOMPARE(w->statusText(), b->statusTip());
        }
    }

    void theExportButtonsWriteWhatThePlainExportsWriteAndRememberTheFolder() {
        ShowGrid("Export (prov)", 3);
        reports::Tgridform* w = GridWindows().front();
        // The resized width has to reach the exported files; the model check below reads 90.
        w->table()->horizontalHeader()->resizeSection(0, 90);
        std::vector<registers::ExportFileRequest> requests;
        std::string next;
        // Each export button asks this chooser for a path. The request is recorded and the path
        // set in `next` is returned.
        registers::SetExportFileChooser([&](QWidget*, const registers::ExportFileRequest& r) {
            requests.push_back(r);
            return next;
        });
        const std::string folder = dir.path().toStdString();
        struct Case {
            const char* button;
            const char* file;
        };
        for (const Case& c : {Case{"bnHtm", "w.htm"}, Case{"bnXml", "w.xml"}, Case{"bnPdf", "w.pdf"}, Case{"bnJpg", "w.jpg"}}) {
            next = folder + "/" + c.file;
            // The PDF export keeps a page height between calls, so it is reset before each PDF run
            // so that both runs start from the same height.
            reports::PdfKeptPageHeight() = reports::PdfInitialPageHeight;
            QTest::mouseClick(w->findChild<QPushButton*>(c.button), Qt::LeftButton);
        }
        QCOMPARE(int(requests.size()), 4);
        QVERIFY(requests[0].save);
        QCOMPARE(requests[0].title, std::string("Spara fil som..."));
        QCOMPARE(requests[0].qtFilter, std::string("import/export (*.htm *.html)"));
        QCOMPARE(requests[1].qtFilter, std::string("import/export (*.xml)"));
        QCOMPARE(requests[2].defaultExt, std::string("pdf"));
        // The export folder is remembered from the last chosen file.
        QCOMPARE(frame::Env().exportDir.str(), folder);

        // The same grid through the plain exports, as the command line writes it.
        const reports::GridModel& g = w->grid();
        QCOMPARE(g.columnWidth(0), 90);
        QVERIFY(reports::WriteHtmlExport(g, folder + "/p.htm", nullptr));
        QVERIFY(reports::WriteXmlExport(g, folder + "/p.xml", nullptr));
        reports::PdfKeptPageHeight() = reports::PdfInitialPageHeight;
        QVERIFY(reports::WritePdfExport(g, folder + "/p.pdf", nullptr, reports::PdfSetupFromConfig()));
        QVERIFY(reports::WriteJpegExport(g, folder + "/p.jpg"));
        QCOMPARE(ReadBytes(folder + "/w.htm"), ReadBytes(folder + "/p.htm"));
        std::string xml = ReadBytes(folder + "/w.xml");
        // The XML file names its stylesheet w.xsl, which is written next to it and compared with
        // the plain export's p.xsl.
        QVERIFY(xml.find("href=\"w.xsl\"") != std::string::npos);
        QCOMPARE(ReadBytes(folder + "/w.xsl"), ReadBytes(folder + "/p.xsl"));
        QCOMPARE(ReadBytes(folder + "/w.pdf"), ReadBytes(folder + "/p.pdf"));
        QCOMPARE(ReadBytes(folder + "/w.jpg"), ReadBytes(folder + "/p.jpg"));
        // The PDF page width is the grid's total width plus 40.
        QVERIFY(ReadBytes(folder + "/w.pdf").find("/MediaBox [0 0 " + std::to_string(40 + g.totalWidth())) !=
                std::string::npos);
    }

    void aCancelledDialogWritesNothing() {
        ShowGrid("avbryt");
        reports::Tgridform* w = GridWindows().front();
        // An empty path from the chooser counts as a cancel.
        registers::SetExportFileChooser([](QWidget*, const registers::ExportFileRequest&) { return std::string(); });
        const auto before = QDir(dir.path()).entryList(QDir::Files);
        for (const char* b : {"bnHtm", "bnXml", "bnPdf", "bnJpg"}) QTest::mouseClick(w->findChild<QPushButton*>(b), Qt::LeftButton);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
        // A cancelled dialog leaves no import/export open.
        QVERIFY(!reports::IxportIsOpen());
        QVERIFY(w->statusText().startsWith("Import/export av"));
    }

    void printingGoesThroughTheReportWriterOnTheSetupsPrinter() {
        platform::RecordingJobFactory factory;
        // The print button reaches this factory through the scoped slot, which holds it only for
        // this test function.
        platform::ScopedService<platform::PrintJobFactory> slot(platform::printJobFactorySlot(), &factory);
        ShowGrid("skriv ut");
        reports::Tgridform* w = GridWindows().front();
        QTest::mouseClick(w->findChild<QPushButton*>("printBtn"), Qt::LeftButton);
        QCOMPARE(int(factory.recordings.size()), 1);
        const std::vector<std::string> texts = factory.recordings.front()->texts();
        for (const char* t : {"skriv ut", " ver   ", " A&B<C> (rad)   ", " 10.00   "})
            QVERIFY2(std::find(texts.begin(), texts.end(), t) != texts.end(), t);
    }

    void theViewsOpenFromTheirPickersAndRefuseAnEmptyBase() {
        OpenBase base;
        QVERIFY(base.ready());
        ModalScript none({});
        // On a base with no accounts or vouchers the view shows its message and opens no picker.
        reports::GrundbokView(nullptr);
        // The literal is split after \xE4 because a hex escape would otherwise swallow the hex
        // digit 'c'.
        QCOMPARE(text::LastMessage(), std::string("Ej tillr\xE4" "ckliga data!"));
        QCOMPARE(none.shown, 0);

        base.addAccount("1020", "Kassa");
        bf::VerClear();
        bf::Ver.verNr = 1;
        bf::Ver.datum = "2024-03-15";
        bf::Ver.verText = "Kaffe";
        bf::Ver.konto[0] = 1;
        bf::Ver.konto[1] = 1020;
        bf::Ver.sida[1] = '+';
        bf::SetAmount(bf::Ver.belopp[1], 12.5);
        std::int32_t rec = 0;
        QVERIFY(bf::VerAddPut(true, rec));

        // Each picker is answered by selecting its first item and pressing OK.
        auto pickFirst = [](QDialog& d) {
            auto& f = dynamic_cast<registers::TEPickForm&>(d);
            f.EPickListBox->item(0)->setSelected(true);
            QTest::mouseClick(f.okBtn, Qt::LeftButton);
            return d.result();
        };
        // One scripted answer for each of the two views.
        ModalScript script({pickFirst, pickFirst});
        reports::GrundbokView(nullptr);
        reports::HuvudbokView(nullptr);
        QCOMPARE(script.shown, 2);
        const auto windows = GridWindows();
        QCOMPARE(windows.size(), 2);
        QStringList titles;
        for (auto* w : windows) titles << w->windowTitle();
        // The titles are sorted because the window order is not fixed.
        titles.sort();
        QCOMPARE(titles, QStringList({"BFTULOW64: grundbok: Testbas: verifikation   1 2024-03-15 Kaffe",
                                      "BFTULOW64: huvudbok: Testbas: 1020 Kassa"}));
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(GridWindowTest)
#include "gridform_test.moc"
