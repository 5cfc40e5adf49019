// TkontoDlg ("konto"), the dialog of one account: number, name, bank or
// giro text, default side, budget and opening balance; debit, credit and
// closing balance are shown only. It edits the account buffer and checks
// that the number is valid and unique; the account register stores the
// result. Cancel puts back the account as the dialog found it.
#pragma once

#include "bookkeeping/records.h"
#include "ui/edialog.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace bf {

class TkontoDlg : public registers::TEDialog {
    Q_OBJECT
public:
    // Init: takes a copy of the account buffer for Cancel. When changing,
    // the buffer's record (KontoState.rec) is the account being changed:
    // its own key is no clash at OK.
    TkontoDlg(QWidget* AOwner, bool add);

    QSpinBox* kontonummer = nullptr;
    QLineEdit* kontotext = nullptr;
    QLineEdit* secrettext = nullptr;
    QLineEdit* debetkredit = nullptr;
    QLineEdit* edbudget = nullptr;
    QLineEdit* edinsaldo = nullptr;
    QLineEdit* eddebet = nullptr;
    QLineEdit* edkredit = nullptr;
    QLineEdit* edutsaldo = nullptr;
    QPushButton* BitBtn1 = nullptr;  // ok
    QPushButton* BitBtn2 = nullptr;  // avbryt

    bool adding;
    std::int32_t ownRec;  // 0 when adding
    KontoRec tmpKonto;

    void BitBtn1Click();
    void BitBtn2Click();
    void kontonummerChange();
    void debetkreditChange();
    void edbudgetChange();

    void reject() override;  // Escape is Cancel

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void fillControls();
    bool filling_ = false;
};

}  // namespace bf
