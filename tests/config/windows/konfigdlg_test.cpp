// The configuration dialog driven as a user drives it, on a configuration
// file in a temporary home: setups written when they are left, the small
// dialogs answered by a script, pictures, the label values' refusal and the
// page remembered.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <memory>

#include "config/envfile.h"
#include "config/envtesting.h"
#include "config/glodefs.h"
#include "config/windows/konfigdialogs.h"
#include "config/windows/konfigdlg.h"
#include "text/codepage.h"
#include "text/messages.h"

using namespace envtesting;

namespace {

// The small dialogs, answered from the test: a font dialog that cancels (or
// sets a font), a picture dialog that cancels (or picks a file).
class ScriptedDialogs : public konfig::KonfigDialogs {
public:
    // These answers are set by each test before it clicks. fontCalls counts every call to
    // chooseFont, whether it is answered or cancelled.
    bool fontAnswer = false;
    platform::FontSpec fontChosen;
    bool pictureAnswer = false;
    std::string pictureChosen;
    int fontCalls = 0;

    // The font is copied out only when the answer is yes, so a cancel leaves the caller's font as
    // it was.
    bool chooseFont(QWidget*, platform::FontSpec& font) override {
        ++fontCalls;
        if (fontAnswer) font = fontChosen;
        return fontAnswer;
    }
    // The printer and page setup dialogs always report a cancel, so nothing in these tests changes
    // printer or margins.
    bool choosePrinter(QWidget*, const std::vector<std::string>&, konfig::PrinterChoice&) override { return false; }
    bool pageSetup(QWidget*, frame::MarginsMm&, konfig::PrinterChoice&) override { return false; }
    bool choosePicture(QWidget*, std::string& fileName) override {
        if (pictureAnswer) fileName = pictureChosen;
        return pictureAnswer;
    }
};

// The dialog reads the setup from its slot: put the one in memory there.
void SaveCurrentReportSetup() {
    // QVERIFY returns from this void function on failure. The setup is written to the slot of the
    // current report setup so that the dialog finds it there when it opens.
    QVERIFY(frame::EnvFileOpen());
    QVERIFY(frame::ReportEnvWrite(frame::Env().currentReportEnv));
    frame::EnvFileClose();
}

}  // namespace

// Qt Test runs init before each private slot and cleanup after it. Each slot therefore works on a
// fresh temporary home and a fresh configuration.
class KonfigDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aLeftSetupKeepsWhatWasTyped();
    void aCancelledFontDialogStillWritesTheOtherValues();
    void aCancelledPictureDialogClearsTheFileAndShowsTheBuiltInPicture();
    void missingAndUnreadablePictureFiles();
    void closingOnTheLabelPageReopensOnIt();
    void aNegativeLabelHeightIsRefused();

private:
    std::unique_ptr<konfig::TEKonfigDlg> open();
    template <typename T>
    T* find(const char* name) {
        // Controls are found by object name. qFatal stops the run when a name is missing, so a
        // renamed control fails at once rather than leading to a null pointer.
        T* w = dialog_->findChild<T*>(name);
        if (w == nullptr) qFatal("no control %s", name);
        return w;
    }
    std::string statusText() { return dialog_->statusBar()->currentMessage().toStdString(); }

    // This is held by pointer so that init can make a fresh home and cleanup can remove it only
    // after EnvExit has written to it.
    std::unique_ptr<TempHome> home_;
    ScriptedDialogs scripted_;
    std::unique_ptr<konfig::TEKonfigDlg> dialog_;
};

void KonfigDialogTest::init() {
    home_ = std::make_unique<TempHome>();
    // Scripted answers are reset so that a yes given in one slot does not carry over to the next.
    scripted_ = ScriptedDialogs{};
    QCOMPARE(frame::EnvInit(frame::ThisProgramIndex, true), int(frame::EnvInitOk));
}

void KonfigDialogTest::cleanup() {
    // The order matters: the dialog goes first, then EnvExit writes the configuration, and only
    // then is the temporary home removed.
    dialog_.reset();
    frame::EnvExit();
    home_.reset();
}

std::unique_ptr<konfig::TEKonfigDlg> KonfigDialogTest::open() {
    return std::make_unique<konfig::TEKonfigDlg>(nullptr, scripted_);
}

// Tab index i shows report setup i+1. Leaving tab 1 for tab 4 writes setup 2 and makes 5 current,
// and returning shows the typed values again. A renamed setup's tab shows the new name in red.
void KonfigDialogTest::aLeftSetupKeepsWhatWasTyped() {
    dialog_ = open();
    auto* tabs = find<QTabBar>("RapportTabControl");
    tabs->setCurrentIndex(1);
    find<QLineEdit>("fottext")->setText("två sidfot");
    find<QLineEdit>("rapportnamn")->setText("Tvåan");
    find<QSpinBox>("RaKolumnEdit")->setValue(3);
    find<QCheckBox>("cbAktiv2")->setChecked(true);
    tabs->setCurrentIndex(4);
    QVERIFY(find<QLineEdit>("fottext")->text() != "två sidfot");
    QCOMPARE(frame::Env().currentReportEnv, std::uint8_t{5});
    tabs->setCurrentIndex(1);
    QCOMPARE(find<QLineEdit>("fottext")->text(), QString("två sidfot"));
    QCOMPARE(find<QLineEdit>("rapportnamn")->text(), QString("Tvåan"));
    QCOMPARE(find<QSpinBox>("RaKolumnEdit")->value(), 3);
    QVERIFY(find<QCheckBox>("cbAktiv2")->isChecked());
    QCOMPARE(tabs->tabText(1), QString("Tvåan"));
    QCOMPARE(tabs->tabTextColor(1), QColor(Qt::red));
    // Slot 2 of the file holds the typed footer.
    const Bytes b = readFile(home_->configFile());
    // The footer is stored in slot 2 at offset 1027 as a short string in Windows-1252.
    QCOMPARE(shortStringAt(b, ReportAt(2) + 1027), text::Utf8ToAnsi("två sidfot"));
}

// The click writes the page's values to the file even when the font dialog is cancelled, and the
// font text stays as before. Once answered, the display shows the size in brackets and the family
// by its Windows name, here Times New Roman for Liberation Serif.
void KonfigDialogTest::aCancelledFontDialogStillWritesTheOtherValues() {
    dialog_ = open();
    const QString fontBefore = find<QLineEdit>("RaEditStorFont")->text();
    find<QLineEdit>("fottext")->setText("före fonten");
    QTest::mouseClick(find<QPushButton>("RaBitBtnStorFont"), Qt::LeftButton);
    QCOMPARE(scripted_.fontCalls, 1);
    QCOMPARE(find<QLineEdit>("RaEditStorFont")->text(), fontBefore);
    const Bytes b = readFile(home_->configFile());
    QCOMPARE(shortStringAt(b, ReportAt(1) + 1027), text::Utf8ToAnsi("före fonten"));

    scripted_.fontAnswer = true;
    scripted_.fontChosen.family = "Liberation Serif";
    scripted_.fontChosen.pointSize = 15;
    QTest::mouseClick(find<QPushButton>("RaBitBtnStorFont"), Qt::LeftButton);
    QCOMPARE(find<QLineEdit>("RaEditStorFont")->text(), QString("(15) \"Times New Roman\""));
}

void KonfigDialogTest::aCancelledPictureDialogClearsTheFileAndShowsTheBuiltInPicture() {
    // A file name that does not exist is saved into the slot. The dialog therefore reads it on
    // opening, and the click opens the picture dialog, which cancels.
    frame::CurrentReportEnv().pictures[3].fileName.set("/finns/inte/bild.jpg");
    SaveCurrentReportSetup();
    dialog_ = open();
    auto* picture = find<QLabel>("PrBild3");
    QTest::mouseClick(picture, Qt::LeftButton);
    // A cancelled picture dialog clears the file name. The label shows the built-in picture, and
    // its tooltip gives the resource name.
    QCOMPARE(frame::CurrentReportEnv().pictures[3].fileName.str(), std::string());
    QVERIFY(!picture->pixmap().isNull());
    QCOMPARE(picture->toolTip(), QString("PrBildres3"));
}

// A missing picture file quietly falls back to the built-in picture. A file that exists but cannot
// be read leaves a message in both the message line and the status bar.
void KonfigDialogTest::missingAndUnreadablePictureFiles() {
    const std::string broken = (home_->root() / "trasig.png").string();
    std::ofstream(broken) << "detta är ingen bild";
    frame::CurrentReportEnv().pictures[1].fileName.set((home_->root() / "borta.png").string());
    frame::CurrentReportEnv().pictures[2].fileName.set(broken);
    SaveCurrentReportSetup();
    // The serial is compared rather than only the text, so the check proves a new message was
    // posted after the empty one set here.
    text::SetLastMessage("");
    const unsigned serial = text::LastMessageSerial();
    dialog_ = open();
    QVERIFY(!find<QLabel>("PrBild1")->pixmap().isNull());  // the built-in picture, without a word
    QVERIFY(text::LastMessageSerial() != serial);
    QCOMPARE(text::LastMessage(), "kan ej ladda filen \"" + broken + "\"");
    QCOMPARE(statusText(), "kan ej ladda filen \"" + broken + "\"");
}

void KonfigDialogTest::closingOnTheLabelPageReopensOnIt() {
    dialog_ = open();
    find<QTabWidget>("KonfigPageControl")->setCurrentIndex(1);
    find<QLineEdit>("datornamn")->setText("kontoret");
    // Accepting the dialog stores the computer name and the page that was open, here the label
    // page. The next dialog opens on that page.
    dialog_->accept();
    QCOMPARE(frame::Env().lastDialogPage, konfig::LabelsPage);
    QCOMPARE(frame::Env().datornamn.str(), std::string("kontoret"));
    dialog_ = open();
    QCOMPARE(find<QTabWidget>("KonfigPageControl")->currentIndex(), 1);
}

void KonfigDialogTest::aNegativeLabelHeightIsRefused() {
    dialog_ = open();
    const Bytes before = readFile(home_->configFile());
    const int height = find<QSpinBox>("EtYh")->value();
    const int width = find<QSpinBox>("EtXw")->value();
    // The height is set to -20, which is below the stored range 0..65535. Leaving setup 1 for
    // setup 4 tries the store, which refuses it, and the status bar shows the message after a
    // round trip through Windows-1252. The width of 555 is not stored either.
    find<QSpinBox>("EtYh")->setValue(-20);
    find<QSpinBox>("EtXw")->setValue(555);
    find<QTabBar>("EtikettTabControl")->setCurrentIndex(3);
    QCOMPARE(statusText(), text::AnsiToUtf8(text::Utf8ToAnsi("etiketthöjd: -20 ligger utanför 0..65535")));
    const Bytes after = readFile(home_->configFile());
    const std::size_t slot = LabelAt(1);
    // Only the bytes of label slot 1 are compared, from its offset in the file. They must be
    // identical before and after the refused store.
    QVERIFY(std::equal(before.begin() + slot, before.begin() + slot + 9776, after.begin() + slot));
    // Back on setup 1: nothing of the refused store reached the file.
    find<QTabBar>("EtikettTabControl")->setCurrentIndex(0);
    QCOMPARE(find<QSpinBox>("EtYh")->value(), height);
    QCOMPARE(find<QSpinBox>("EtXw")->value(), width);
}

QTEST_MAIN(KonfigDialogTest)
#include "konfigdlg_test.moc"
