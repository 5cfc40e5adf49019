// The export file's dialogs: their filters, captions and Swedish texts, the
// folder remembered in the configuration, the comment line of created files
// and the closing message; the Swedish standard buttons and the default
// button of a question.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>

#include "config/glodefs.h"
#include "exchange/ixport.h"
#include "platform/qt/qtservices.h"
#include "platform/qt/swedish.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "ui/ixportdialog.h"

using namespace settings;

namespace {

// Reads the file as raw bytes, so the CRLF line ends of the export compare exactly; a file that
// cannot be opened yields an empty string.
std::string readAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stands in for the user: records what the dialog would show and answers
// with a fixed name (empty: cancel).
struct FakeUser {
    // The full path handed back to the dialog code; an empty string means the user cancelled.
    QString answer;
    QList<IxportDialogRequest> shown;
    FakeUser() {
        // Installs a chooser that stands in for the real file dialog in ChooseIxportFile and
        // IxportOpenDialog. Each request is stored before the fixed answer is returned.
        SetIxportFileChooser([this](QWidget*, const IxportDialogRequest& request) {
            shown.append(request);
            return answer;
        });
    }
    // The lambda holds this pointer, so the chooser must be removed before the object dies, or
    // later tests would call into a destroyed object.
    ~FakeUser() { SetIxportFileChooser({}); }
};

// These patterns come before the caller's own whenever the caller's filter begins with ';'.
const char* const GeneralPatterns = "*.txt *.exp *.ixp *.imp *.vpx *.txx *.exx";

}  // namespace

class IxportDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void specOfTheCallersArguments_data();
    void specOfTheCallersArguments();
    void exportFolderIsRememberedInTheConfiguration();
    void commentLineOnCreatedFiles_data();
    void commentLineOnCreatedFiles();
    void aFileThatCannotBeCreatedIsReported();
    void fileDialogSpeaksSwedish_data();
    void fileDialogSpeaksSwedish();
    void questionDefaultsToNoInSwedish();

private:
    QTemporaryDir dir_;
};

void IxportDialogTest::initTestCase() {
    QVERIFY(dir_.isValid());
    frame::EnvInit(frame::ThisProgramIndex, false);  // the record in memory, no file
}

void IxportDialogTest::cleanup() {
    // A test that stops between opening and closing would otherwise leave the export file open for
    // the next one.
    if (reports::IxportIsOpen()) reports::IxportClose();
    // Clearing the remembered folder makes each test begin from the default folder.
    frame::Env().exportDir = std::string();
}

void IxportDialogTest::specOfTheCallersArguments_data() {
    QTest::addColumn<QChar>("mode");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("nameFilter");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    const QString general = QString("import/export (%1").arg(GeneralPatterns);
    // 'C' builds a save dialog titled "Spara fil som...", and 'O' builds an open dialog. A filter
    // beginning with ';' adds its patterns to the general list; any other filter lists only its
    // own patterns, with ';' turned into spaces. A start path whose last part holds a dot is split
    // into folder and file name; other paths become the whole folder, trailing slash kept.
    QTest::newRow("plan export") << QChar('C') << ";*.bfr" << "bfr" << "/data/text" << "Spara fil som..."
                                 << general + " *.bfr)" << "/data/text" << "";
    QTest::newRow("plan import") << QChar('O') << ";*.bfr" << "bfr" << "/data/text/" << "Välj filnamn"
                                 << general + " *.bfr)" << "/data/text/" << "";
    QTest::newRow("no filter") << QChar('O') << "" << "" << "/data" << "Välj filnamn" << general + ")" << "/data"
                               << "";
    QTest::newRow("html export") << QChar('C') << "*.htm;*.html" << "htm" << "/w/bok.htm" << "Spara fil som..."
                                 << "import/export (*.htm *.html)" << "/w" << "bok.htm";
    QTest::newRow("template play") << QChar('O') << "*.ver" << "ver" << "/data/*.ver" << "Välj filnamn"
                                   << "import/export (*.ver)" << "/data" << "*.ver";
    // The start name's extension, xsl, is added to the filter, which listed only xml.
    QTest::newRow("name adds its extension") << QChar('C') << "*.xml" << "xml" << "/w/lista.xsl"
                                             << "Spara fil som..." << "import/export (*.xml *.xsl)" << "/w"
                                             << "lista.xsl";
}

void IxportDialogTest::specOfTheCallersArguments() {
    QFETCH(QChar, mode);
    QFETCH(QString, filter);
    QFETCH(QString, ext);
    QFETCH(QString, start);
    const IxportDialogRequest request =
        MakeIxportDialogRequest(mode.toLatin1(), filter.toStdString(), ext.toStdString(), start.toStdString());
    QTEST(request.caption, "caption");
    QCOMPARE(request.nameFilters.size(), 1);
    QTEST(request.nameFilters.front(), "nameFilter");
    QTEST(request.folder, "folder");
    QTEST(request.fileName, "fileName");
    // The suffix is the ext argument unchanged, and the dialog saves only in mode 'C'.
    QCOMPARE(request.defaultSuffix, ext);
    QCOMPARE(request.save, mode == 'C');
}

void IxportDialogTest::exportFolderIsRememberedInTheConfiguration() {
    FakeUser user;
    const QString sub = dir_.filePath("export");
    QVERIFY(QDir().mkpath(sub));
    std::string name;

    // Nothing remembered yet: the dialog starts in the default folder.
    user.answer = sub + "/plan.bfr";
    QVERIFY(ChooseIxportFile(nullptr, 'C', ";*.bfr", "bfr", name));
    // With nothing remembered the dialog opens in DefaultExportFolder, and a chosen file stores
    // its folder in exportDir.
    QCOMPARE(user.shown.back().folder, QString::fromStdString(DefaultExportFolder()));
    QCOMPARE(QString::fromStdString(name), sub + "/plan.bfr");
    QCOMPARE(QString::fromStdString(frame::Env().exportDir.str()), sub);

    // The next dialog starts where the last file was chosen.
    user.answer.clear();  // cancelled
    // A cancel returns false and leaves both the name and the remembered folder as they were.
    QVERIFY(!ChooseIxportFile(nullptr, 'O', ";*.bfr", "bfr", name));
    QCOMPARE(user.shown.back().folder, sub);
    QCOMPARE(QString::fromStdString(frame::Env().exportDir.str()), sub);  // a cancel keeps it

    // A caller's own folder buffer leaves the configuration alone.
    std::string own = dir_.path().toStdString();
    user.answer = dir_.filePath("mall.ver");
    // When the caller gives its own folder, the dialog starts there and exportDir keeps the
    // earlier folder.
    QVERIFY(ChooseIxportFile(nullptr, 'O', "*.ver", "ver", own, name));
    QCOMPARE(user.shown.back().folder, dir_.path());
    QCOMPARE(QString::fromStdString(frame::Env().exportDir.str()), sub);
}

void IxportDialogTest::commentLineOnCreatedFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("comment");
    QTest::newRow("plan file") << "plan.bfr" << true;
    QTest::newRow("text file") << "lista.txt" << true;
    QTest::newRow("html") << "bok.html" << false;
    QTest::newRow("htm") << "bok.htm" << false;
    QTest::newRow("HTM compared with case") << "bok.HTM" << true;
    QTest::newRow("xml") << "bok.xml" << false;
    QTest::newRow("pdf") << "bok.pdf" << false;
}

void IxportDialogTest::commentLineOnCreatedFiles() {
    QFETCH(QString, file);
    QFETCH(bool, comment);
    FakeUser user;
    user.answer = dir_.filePath(file);
    std::string folder = dir_.path().toStdString();
    std::string name;
    // A file created in mode 'C' first gets "; " plus the main window caption. Names ending in
    // .htm, .html, .xml or .pdf get no such line, and the match is case sensitive, so bok.HTM
    // still gets it.
    QVERIFY(IxportOpenDialog(nullptr, ';', 'C', 0, "", "txt", folder, name));
    QVERIFY(reports::IxportWriteLn("rad"));
    // The line count in the totals includes the comment line.
    const reports::IxportTotals totals = reports::IxportClose();
    QCOMPARE(totals.lines, comment ? 2 : 1);
    const std::string expected = comment ? "; " + reports::MainWindowCaption() + "\r\nrad\r\n" : "rad\r\n";
    QCOMPARE(readAll(user.answer), expected);
    // The closing message gives the count in a fixed-width field, so 2 shows as "   2".
    QVERIFY(QString::fromStdString(text::LastMessage()).startsWith(comment ? "Import/export av    2 rader "
                                                                            : "Import/export av    1 rader "));
}

void IxportDialogTest::aFileThatCannotBeCreatedIsReported() {
    FakeUser user;
    user.answer = dir_.filePath("saknas/plan.bfr");  // the folder does not exist
    std::string folder;
    std::string name;
    // When the file cannot be created, the call returns false and leaves nothing open.
    QVERIFY(!IxportOpenDialog(nullptr, ';', 'C', 0, ";*.bfr", "bfr", folder, name));
    QVERIFY(!reports::IxportIsOpen());
    // The message is stored in the program's ANSI code page, so it is converted to UTF-8 before
    // the Swedish text is compared.
    QVERIFY(QString::fromStdString(text::AnsiToUtf8(text::LastMessage())).startsWith("Kan ej öppna/skapa ixportfilen \""));
    reports::IxportClose();
}

void IxportDialogTest::fileDialogSpeaksSwedish_data() {
    QTest::addColumn<QChar>("mode");
    QTest::addColumn<QString>("accept");
    QTest::newRow("save") << QChar('C') << "Spara";
    QTest::newRow("open") << QChar('O') << "Öppna";
}

void IxportDialogTest::fileDialogSpeaksSwedish() {
    QFETCH(QChar, mode);
    QFETCH(QString, accept);
    platform::qt::SwedishTexts swedish;
    // Qt's catalogue (qt6-translations-l10n) is there and answers first.
    QVERIFY(swedish.catalogueLoaded());
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Show &hidden files"), QString("Visa &dolda filer"));
    const auto dialog = CreateIxportFileDialog(
        nullptr, MakeIxportDialogRequest(mode.toLatin1(), ";*.bfr", "bfr", dir_.path().toStdString()));
    // The dialog is shown before its child widgets are searched, so the labels, buttons and type
    // list are the ones the user sees.
    dialog->show();
    QCOMPARE(dialog->labelText(QFileDialog::LookIn), QString("Leta i:"));
    QCOMPARE(dialog->labelText(QFileDialog::FileName), QString("Filnamn:"));
    QCOMPARE(dialog->labelText(QFileDialog::FileType), QString("Filtyp:"));
    auto* box = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(box != nullptr);
    QStringList texts;
    // '&' marks a keyboard shortcut; removing it lets the texts compare with plain words.
    for (QAbstractButton* b : box->buttons()) texts.append(b->text().remove('&'));
    QVERIFY2(texts.contains(accept), qPrintable(texts.join(',')));
    QVERIFY2(texts.contains("Avbryt"), qPrintable(texts.join(',')));
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    QVERIFY(types != nullptr);
    // The selected type is the single name filter, built as in the request test from ";*.bfr".
    QCOMPARE(types->currentText(), QString("import/export (%1 *.bfr)").arg(GeneralPatterns));
    QCOMPARE(dialog->windowTitle(), mode == 'C' ? QString("Spara fil som...") : QString("Välj filnamn"));
}

// Enter on a question answers No, and the buttons read Ja and Nej.
void IxportDialogTest::questionDefaultsToNoInSwedish() {
    platform::qt::SwedishTexts swedish;
    platform::qt::QtServices desktop;
    QStringList texts;
    QString defaultText;
    // MsgBox blocks in a modal loop. A zero-delay timer runs inside that loop, reads the box and
    // presses Return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        for (QAbstractButton* b : box->buttons()) texts.append(b->text());
        if (box->defaultButton() != nullptr) defaultText = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // MsgBox takes its text in the ANSI code page, hence the conversion. With 101 as the first
    // argument, Return gives BoxNo.
    QCOMPARE(text::MsgBox(101, text::Utf8ToAnsi("Befintliga datafiler kommer att förstöras OK?")),
             int(platform::BoxNo));
    // Sorting makes the check independent of the order in which the box holds its buttons.
    texts.sort();
    QCOMPARE(texts, QStringList({"&Ja", "&Nej"}));
    QCOMPARE(defaultText, QString("&Nej"));
}

QTEST_MAIN(IxportDialogTest)
#include "ixportdialog_test.moc"
