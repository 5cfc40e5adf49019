// TEtikettDlg, the label dialog: the label's text in a memo, or a picture
// chosen by clicking the picture box (the label then reads "BITMAP" and
// the file's full name), and printing of the label the given number of
// times. It works on the shared label buffer; Cancel puts back the copy
// taken when the dialog opened.
#pragma once

#include <functional>
#include <string>

#include "registers/labels.h"
#include "ui/edialog.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace registers {

constexpr int MaxLabelPrintCount = 999;  // the copy field takes three digits

// Chooses a picture file (UTF-8 path, empty when cancelled), starting at
// the current one. Tests replace it; the default is the desktop's
// picture-open dialog.
using PictureChooser = std::function<std::string(QWidget* owner, const std::string& current)>;
void SetPictureChooser(PictureChooser chooser);

class TEtikettDlg : public TEDialog {
    Q_OBJECT
public:
    TEtikettDlg(QWidget* owner, LabelStore& store);

    QGroupBox* etikettGroup = nullptr;
    QPlainTextEdit* etikettMemo = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // OK
    QPushButton* BitBtn2 = nullptr;  // Cancel
    QPushButton* printbtn = nullptr;
    QSpinBox* Edit1 = nullptr;       // how many times to print the label

    void BitBtn1Click();
    void BitBtn2Click();
    void printbtnClick();
    void Image1Click();

    void reject() override;  // Escape and the window's close: as Cancel

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void takeMemo();      // Etk := the memo's text cut to 240
    void showPicture();

    LabelStore& store_;
    TEtikettRec tmpEtikett{};
};

}  // namespace registers
