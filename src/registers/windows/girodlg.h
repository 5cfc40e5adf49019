// The three giro dialogs: TplusgiroDlg, TpostgiroDlg and TbankgiroDlg. Each
// shows a picture of its paper form with the fields placed over the boxes
// the printing fills (the places come from the same table, giroprint.h),
// checks a form on OK with the rules of registers/giro.h and prints it
// through the label sheets. They work on the shared giro buffer; Cancel
// puts back the copy taken when the dialog opened.
#pragma once

#include <QWidget>

#include "registers/giro.h"
#include "ui/edialog.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace registers {

// Tenths of a millimetre of the paper form per pixel of its picture at scale 100.
constexpr double GiroPictureScale = 0.4;
constexpr int GiroFormWidth = 2100;   // tenths of a millimetre
constexpr int GiroFormHeight = 1018;

// The picture of a kind's paper form, drawn from the field places.
QPixmap GiroFormPicture(Tgirotyp kind, QSize size);

class TGiroFormDlg : public TEDialog {
    Q_OBJECT
public:
    TGiroFormDlg(QWidget* owner, Tgirotyp kind, GiroStore& store);

    Tgirotyp girokd;
    QWidget* formPicture = nullptr;
    QLineEdit* referens = nullptr;  // postgiro only
    QLineEdit* number = nullptr;
    QLineEdit* payee = nullptr;
    QLineEdit* littera = nullptr;
    QLineEdit* own = nullptr;
    QPlainTextEdit* message = nullptr;
    QPlainTextEdit* address = nullptr;
    QSpinBox* amount = nullptr;
    QGroupBox* copiesGroup = nullptr;
    QSpinBox* SpinEdit1 = nullptr;  // copies
    QPushButton* BitBtn1 = nullptr;  // "ok"
    QPushButton* cancelBtn = nullptr;
    QPushButton* btnUtskrift = nullptr;

    void BitBtn1Click();
    void cancelBtnClick();
    void btnUtskriftClick();
    void reject() override;  // Escape and the window's close: as Cancel

    // The form as the controls hold it.
    GiroFormInput input() const;

private:
    void FormCreate();
    QWidget* fieldWidget(GiroField field) const;

    GiroStore& store_;
    TGiroRec tmpGiro{};
};

class TplusgiroDlg : public TGiroFormDlg {
    Q_OBJECT
public:
    TplusgiroDlg(QWidget* owner, GiroStore& store) : TGiroFormDlg(owner, plusgiro, store) {}
};

class TpostgiroDlg : public TGiroFormDlg {
    Q_OBJECT
public:
    TpostgiroDlg(QWidget* owner, GiroStore& store) : TGiroFormDlg(owner, postgiro, store) {}
};

class TbankgiroDlg : public TGiroFormDlg {
    Q_OBJECT
public:
    TbankgiroDlg(QWidget* owner, GiroStore& store) : TGiroFormDlg(owner, bankgiro, store) {}
};

}  // namespace registers
