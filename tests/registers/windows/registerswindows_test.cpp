// The label register and dialog and the giro registers and dialogs, driven
// as a user drives them: adding, changing, cancelling, the register limit,
// picture labels, the giro dialogs' checks on OK, printing from the windows
// onto the recording print job, and the main window's opening of a register
// whose file cannot be made.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "bookkeeping/windows/windowtestsupport.h"
#include "registers/registers_support.h"
#include "registers/windows/etikettdlg.h"
#include "registers/windows/etikettreg.h"
#include "registers/windows/girodlg.h"
#include "registers/windows/giroreg.h"
#include "text/messages.h"

using regtest::LinesOf;
using regtest::ModalScript;
using regtest::StatusOf;
using regtest::U;

namespace {

// The record store running on a fresh data directory, a counting beep.
struct StoreInDir {
    // ExitIsam runs first, so any store still running from an earlier test is shut down before it
    // starts again in the new folder. Unlike StoreFixture, this does not check that the start
    // succeeded.
    StoreInDir() {
        frame::Env().dataDir = dir.str();
        isam::ExitIsam();
        isam::InitIsam(0, 50);
    }
    ~StoreInDir() { isam::ExitIsam(); }
    regtest::TempDir dir;
    testfakes::CountingBeeper beeper;
    // Installs the counting beeper as the beeper service for this object's life; the tests read
    // the beeps through beeper.count.
    platform::ScopedService<platform::Beeper> beeperGuard{platform::services().beeper, &beeper};
};

// The register's list, found by its object name.
QAbstractItemView* ListOf(QWidget& reg) { return reg.findChild<QAbstractItemView*>("ERegListBox"); }

// Clears the selection and then selects only column 0 of the row. A further select call adds rows
// to it.
void SelectOnly(QAbstractItemView* list, int row) {
    list->clearSelection();
    list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
}

// A click on one of the register's buttons ("newbtn", "changebtn", ...).
void Press(QWidget& reg, const char* button) { QTest::mouseClick(reg.findChild<QPushButton*>(button), Qt::LeftButton); }

// The text ops of a recording, in drawing order.
std::vector<std::string> TextsOf(const platform::Recording& r) {
    std::vector<std::string> out;
    for (const auto& op : r.ops)
        if (op.kind == platform::RecordedOp::Text) out.push_back(op.text);
    return out;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

class RegistersWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void labelsAreAddedChangedAndCancelled();
    void labelRegisterRefusesTheThreeHundredth();
    void selectedLabelsPrintOnTheSheets();
    void pictureLabelsAreChosenAndShown();
    void giroDialogChecksOnOk();
    void giroDialogPrintsTheForm();
    void registersThatCannotBeOpenedSaySo();
};

// Runs a label through New with OK, then Change with Cancel, then Change with OK, then Delete.
// Each modal dialog is answered by the script that is alive while its button is pressed.
void RegistersWindowsTest::labelsAreAddedChangedAndCancelled() {
    StoreInDir env;
    registers::LabelStore store;
    QVERIFY(store.OpenLabelFile());
    registers::TEEtikettRegForm form(nullptr, store);
    QCOMPARE(form.windowTitle(), QString("etikettegister"));
    {
        // The script gets the dialog that New opens, fills the memo, presses OK (BitBtn1) and
        // returns the dialog's result.
        ModalScript script({[](QDialog& d) {
            auto& dlg = dynamic_cast<registers::TEtikettDlg&>(d);
            dlg.etikettMemo->setPlainText(U("Anna Ödman\nGatan 1"));
            QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
            return d.result();
        }});
        Press(form, "newbtn");
    }
    QCOMPARE(LinesOf(ListOf(form)), QStringList{U("Anna Ödman")});
    // The memo got "\n" in UTF-8, but the store keeps "\r\n" in the ANSI code page. The list shows
    // only the first line.
    QCOMPARE(store.text(), text::Utf8ToAnsi("Anna Ödman\r\nGatan 1"));
    {
        ModalScript script({[](QDialog& d) {
            auto& dlg = dynamic_cast<registers::TEtikettDlg&>(d);
            dlg.etikettMemo->setPlainText("Bertil");
            QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
            return d.result();
        }});
        SelectOnly(ListOf(form), 0);
        Press(form, "changebtn");
    }
    QCOMPARE(LinesOf(ListOf(form)), QStringList{U("Anna Ödman")});
    std::int32_t rc = 0;
    bool exst = false, end = false;
    // Looks the label up by its first line to check that the cancelled change left its key in the
    // store.
    store.LabelFixtSelect(isam::FindRtn, text::Utf8ToAnsi("Anna Ödman"), rc, exst, end);
    QVERIFY(exst);  // the key is back after Cancel
    {
        ModalScript script({[](QDialog& d) {
            auto& dlg = dynamic_cast<registers::TEtikettDlg&>(d);
            dlg.etikettMemo->setPlainText("Bertil\nVägen 2");
            QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
            return d.result();
        }});
        SelectOnly(ListOf(form), 0);
        Press(form, "changebtn");
    }
    QCOMPARE(LinesOf(ListOf(form)), QStringList{"Bertil"});
    SelectOnly(ListOf(form), 0);
    Press(form, "deletebtn");
    QVERIFY(LinesOf(ListOf(form)).isEmpty());
    // The status quotes the whole deleted text, line break included.
    QCOMPARE(StatusOf(&form), U("Etikett \"Bertil\r\nVägen 2\", raderad..."));
    store.CloseLabelFile();
}

// 299 labels are stored directly, then New is pressed once. No dialog opens, the status reports
// the limit, and exactly one beep sounds.
void RegistersWindowsTest::labelRegisterRefusesTheThreeHundredth() {
    StoreInDir env;
    registers::LabelStore store;
    QVERIFY(store.OpenLabelFile());
    for (int i = 0; i < 299; ++i) {
        store.ClearLabelBuffer();
        store.setText("etikett " + std::to_string(i));
        std::int32_t rec = 0;
        QVERIFY(store.LabelAddRec(true, rec));
    }
    registers::TEEtikettRegForm form(nullptr, store);
    QCOMPARE(ListOf(form)->model()->rowCount(), 299);
    ModalScript script({});
    Press(form, "newbtn");
    QCOMPARE(script.shown, 0);
    QCOMPARE(StatusOf(&form), U("maxantalet uppnått kan ej addera registerpost!"));
    QCOMPARE(env.beeper.count, 1);
    store.CloseLabelFile();
}

// The shared label setup is swapped for a 3 × 8 sheet with two copies and restored after printing.
// With rows 0 and 2 selected, Anna and Cesar each print twice and Bertil not at all.
void RegistersWindowsTest::selectedLabelsPrintOnTheSheets() {
    StoreInDir env;
    regtest::RecordingPrinter printer;
    registers::LabelStore store;
    QVERIFY(store.OpenLabelFile());
    for (const char* t : {"Anna\r\nGatan 1", "Bertil\r\nGatan 2", "Cesar\r\nGatan 3"}) {
        store.ClearLabelBuffer();
        store.setText(t);
        std::int32_t rec = 0;
        QVERIFY(store.LabelAddRec(true, rec));
    }
    frame::TLabelEnv& setup = frame::CurrentLabelEnv();
    const frame::TLabelEnv saved = setup;
    setup = regtest::LabelSetup(-50, -20, 600, 320, 703, 360, 3, 8, 2);
    registers::TEEtikettRegForm form(nullptr, store);
    SelectOnly(ListOf(form), 0);
    ListOf(form)->selectionModel()->select(ListOf(form)->model()->index(2, 0), QItemSelectionModel::Select);
    Press(form, "printbtn");
    setup = saved;
    const std::vector<std::string> texts = TextsOf(printer.last());
    QCOMPARE(std::count(texts.begin(), texts.end(), "Anna"), 2);
    QCOMPARE(std::count(texts.begin(), texts.end(), "Cesar"), 2);
    QVERIFY(!Contains(texts, "Bertil"));
    store.CloseLabelFile();
}

// The chooser decides which picture the dialog's image click takes. An empty answer acts as a
// cancel. SetPictureChooser({}) removes the chooser before the last dialog, which only loads a
// stored path.
void RegistersWindowsTest::pictureLabelsAreChosenAndShown() {
    StoreInDir env;
    registers::LabelStore store;
    QVERIFY(store.OpenLabelFile());
    const std::string picture = env.dir.str() + "/bild.png";
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(QString::fromStdString(picture)));
    registers::SetPictureChooser([&](QWidget*, const std::string&) { return picture; });
    {
        registers::TEtikettDlg dlg(nullptr, store);
        dlg.Image1Click();
        // The click puts "BITMAP" and the chosen path into the memo and shows the picture, and OK
        // stores that text.
        QCOMPARE(dlg.etikettMemo->toPlainText(), QString::fromStdString("BITMAP" + picture));
        QVERIFY(!dlg.Image1->pixmap().isNull());
        QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
        QCOMPARE(store.text(), "BITMAP" + picture);
    }
    registers::SetPictureChooser([](QWidget*, const std::string&) { return std::string(); });
    {
        registers::TEtikettDlg dlg(nullptr, store);
        dlg.Image1Click();  // cancelled: nothing changes
        QCOMPARE(store.text(), "BITMAP" + picture);
    }
    registers::SetPictureChooser({});
    store.setText("bitmap /saknas/bild.png");
    registers::TEtikettDlg missing(nullptr, store);
    // A dialog opened on a missing picture reports it in its own status, quoting the path with its
    // leading space, and beeps once.
    QCOMPARE(StatusOf(&missing), U("kan ej ladda filen \" /saknas/bild.png\""));
    QCOMPARE(env.beeper.count, 1);
    store.CloseLabelFile();
}

// A plusgiro record for Elbolaget with an empty littera is stored first, so a new form for the
// same payee is checked against it.
void RegistersWindowsTest::giroDialogChecksOnOk() {
    StoreInDir env;
    registers::GiroStore store;
    QVERIFY(store.OpenGiroFile(registers::plusgiro));
    registers::GiroFormInput existing;
    existing.mottagare = "Elbolaget";
    existing.tillG = "5050-1055";
    registers::GiroFormToRecord(existing, registers::plusgiro, store.Giro);
    std::int32_t rec = 0;
    QVERIFY(store.GiroAddRec(true, rec));

    registers::TEGiroRegForm form(nullptr, registers::plusgiro, store);
    QCOMPARE(form.windowTitle(), QString("giroregister"));
    QStringList statuses;
    bool numberFocused = false;
    {
        // The first OK is refused because payee plus littera is already taken. The second is
        // refused for its giro number and moves focus to the number field. The third, with the
        // number changed back, closes the dialog.
        ModalScript script({[&](QDialog& d) {
            auto& dlg = dynamic_cast<registers::TGiroFormDlg&>(d);
            dlg.payee->setText("Elbolaget");
            dlg.number->setText("5050-1055");
            dlg.amount->setValue(1234);
            QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
            statuses << StatusOf(&dlg);
            dlg.littera->setText("1");
            dlg.number->setText("5050-1056");
            QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
            statuses << StatusOf(&dlg);
            numberFocused = dlg.focusWidget() == dlg.number;
            dlg.number->setText("5050-1055");
            QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
            return d.result();
        }});
        Press(form, "newbtn");
    }
    QCOMPARE(statuses.size(), 2);
    QCOMPARE(statuses[0], U("Mottagare och littera finns redan registrerad. \"Elbolaget\" Måste vara unik."));
    QCOMPARE(statuses[1], U("fel på gironummer"));
    QVERIFY(numberFocused);
    QCOMPARE(LinesOf(ListOf(form)),
             (QStringList{U("5050-1055....... Elbolaget"), U("5050-1055....... Elbolaget_1")}));
    // The new record's key joins payee and littera with "_".
    QVERIFY(store.keyTaken("Elbolaget_1"));
    QCOMPARE(store.Giro.AttBetala.str(), std::string("1234"));
    store.CloseGiroFile();
}

// The print button uses the spin box's value, so one form per page on a 1 × 1 setup gives two
// pages. The setup's own copy count is 1.
void RegistersWindowsTest::giroDialogPrintsTheForm() {
    StoreInDir env;
    regtest::RecordingPrinter printer(2970, 2100, 254);
    registers::GiroStore store;
    QVERIFY(store.OpenGiroFile(registers::bankgiro));
    store.ClearGiroBuffer();
    frame::TLabelEnv& setup = frame::CurrentLabelEnv();
    const frame::TLabelEnv saved = setup;
    setup = regtest::LabelSetup(25, 10, 1850, 1018, 1850, 1018, 1, 1, 1);
    registers::TbankgiroDlg dlg(nullptr, store);
    QCOMPARE(dlg.windowTitle(), QString("bankgiro"));
    QCOMPARE(dlg.amount->objectName(), QString("attbetala"));
    dlg.payee->setText("Elbolaget");
    dlg.number->setText("5050-1055");
    dlg.amount->setValue(1234);
    dlg.SpinEdit1->setValue(2);
    QTest::mouseClick(dlg.btnUtskrift, Qt::LeftButton);
    setup = saved;
    const std::vector<std::string> texts = TextsOf(printer.last());
    QCOMPARE(std::count(texts.begin(), texts.end(), "1234"), 2);
    QCOMPARE(std::count(texts.begin(), texts.end(), "Elbolaget"), 2);
    QCOMPARE(printer.last().pageCount(), 2);
    QTest::mouseClick(dlg.cancelBtn, Qt::LeftButton);
    // The buffer was cleared before the dialog opened, so after Cancel the payee reads empty
    // again.
    QCOMPARE(store.Giro.Mottagare.str(), std::string());  // Cancel puts the buffer back
    store.CloseGiroFile();
}

// The data folder does not exist, so neither register's files can be made. Each open only sets its
// message and shows no dialog.
void RegistersWindowsTest::registersThatCannotBeOpenedSaySo() {
    StoreInDir env;
    frame::Env().dataDir = env.dir.str() + "/finns-inte";
    ModalScript script({});
    registers::OpenLabelRegister(nullptr);
    QCOMPARE(text::LastMessage(), std::string("fel med Etikettfilerna"));
    registers::OpenGiroRegister(nullptr, registers::postgiro);
    QCOMPARE(text::LastMessage(), std::string("fel med girofilerna"));
    QCOMPARE(script.shown, 0);
}

// QTEST_MAIN builds the application and runs each private slot as a test. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(RegistersWindowsTest)
#include "registerswindows_test.moc"
