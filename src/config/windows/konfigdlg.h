// The configuration dialog "inställningar": ten report setups and ten label
// setups, each edited in the current setup of the configuration and written
// to its slot of the configuration file when the user leaves it (another
// tab, a button that opens a small dialog, closing). The rules of storing
// and loading live in config/setupstore; this window shows them.
#pragma once

#include <array>

#include "ui/edialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTabWidget;

namespace konfig {

class KonfigDialogs;

// The page shown first (and remembered when the dialog closes).
constexpr int ReportsPage = 1;
constexpr int LabelsPage = 2;

class TEKonfigDlg : public registers::TEDialog {
    Q_OBJECT
public:
    TEKonfigDlg(QWidget* owner, KonfigDialogs& dialogs);

    // Stores both setups, the shown page and the computer name (closing is
    // always allowed).
    void done(int result) override;

private:
    void buildReportPage(QWidget* page);
    void buildLabelPage(QWidget* page);
    QWidget* buildPicturePage(int i);

    void storeReportSetup(int a);
    void loadReportSetup(int a);
    void showReportSetup();
    void storeLabelSetup(int a);
    void loadLabelSetup(int a);
    void showLabelSetup();
    void showPicture(int i);
    void refreshMessage();

    void reportTabChanged(int index);
    void labelTabChanged(int index);
    void pageChanged(int index);
    void chooseFont(bool report, int which);
    void choosePrinter(bool report);
    void choosePageSetup();
    void choosePicture(int i);

    KonfigDialogs& dialogs_;
    int shownReport_ = 1;  // the report setup the controls show (1..10)
    int shownLabel_ = 1;
    unsigned messageSerial_ = 0;

    QTabWidget* pages_ = nullptr;            // "KonfigPageControl"
    QLineEdit* computerName_ = nullptr;      // "datornamn"
    QPushButton* okButton_ = nullptr;        // "BitBtn1"

    QTabBar* reportTabs_ = nullptr;          // "RapportTabControl"
    QLineEdit* reportName_ = nullptr;        // "rapportnamn"
    QLineEdit* footer_ = nullptr;            // "fottext"
    QPushButton* reportPrinterButton_ = nullptr;   // "RapportDlgButton2"
    QPushButton* reportPageButton_ = nullptr;      // "RapportDlgButton1"
    QLineEdit* reportPrinter_ = nullptr;     // "RaSkrivarval"
    std::array<QLineEdit*, 3> reportFonts_{};      // "RaEditStorFont", "RaEditMellanFont", "RaEditLitenFont"
    QSpinBox* reportColumns_ = nullptr;      // "RaKolumnEdit"
    QTabWidget* pictures_ = nullptr;         // "PrBildPageControl"
    std::array<QLabel*, 5> pictureImages_{};       // "PrBild0".."PrBild4"
    std::array<QCheckBox*, 5> pictureActive_{};    // "cbAktiv1".."cbAktiv4" (index 0 unused)
    std::array<QSpinBox*, 5> pictureSize_{};       // "PrBildSize1".."PrBildSize4" (index 0 unused)

    QTabBar* labelTabs_ = nullptr;           // "EtikettTabControl"
    QLineEdit* labelName_ = nullptr;         // "etikettnamn"
    QPushButton* labelPrinterButton_ = nullptr;    // "etikettDlgBtn2"
    QPushButton* labelPageButton_ = nullptr;       // "etikettDlgBtn1"
    QLineEdit* labelPrinter_ = nullptr;      // "EtSkrivarval"
    std::array<QLineEdit*, 3> labelFonts_{};       // "EtEditStorFont", "EtEditMellanFont", "EtEditLitenFont"
    QSpinBox* labelTop_ = nullptr;           // "EtYmarg"
    QSpinBox* labelLeft_ = nullptr;          // "EtXmarg"
    QSpinBox* labelHeight_ = nullptr;        // "EtYh"
    QSpinBox* labelWidth_ = nullptr;         // "EtXw"
    QSpinBox* labelRowPitch_ = nullptr;      // "EtYdeln"
    QSpinBox* labelColPitch_ = nullptr;      // "EtXdeln"
    QSpinBox* labelColumns_ = nullptr;       // "EtXn"
    QSpinBox* labelRows_ = nullptr;          // "EtYn"
    QSpinBox* labelCopies_ = nullptr;        // "Etcopies"
};

// Opens the dialog modally over owner with the desktop's small dialogs.
void RunKonfigDialog(QWidget* owner);

}  // namespace konfig
