// TbfverifikDlg ("inmating verifikation"): the window in which one voucher
// is entered row by row. It is a thin window over VoucherEntry, which holds
// every rule of entering a voucher (account lookup, side, "=" balancing,
// posting each row at once, OK only when balanced, Cancel taking every row
// back), and over TemplatePlayer for "spela". The window adds the controls,
// the grid of accepted rows, the movement between fields by key, the
// account picker on a double click in the account field, and the chart of
// accounts ("kplan").
#pragma once

#include <functional>
#include <string>

#include "bookkeeping/records.h"
#include "bookkeeping/vertemplate.h"
#include "bookkeeping/voucherentry.h"
#include "ui/edialog.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace bf {

constexpr int GridColumns = 6;
constexpr int GridRows = MaxVoucherRows;

// Asks for the template file to play: owner and the start name (data
// directory + "/*.ver"); returns the chosen file name, empty to give up.
using TemplateChooser = std::function<std::string(QWidget* owner, const std::string& startName)>;
// Replaces the chooser (the file dialog by default); empty restores it.
void SetTemplateChooser(TemplateChooser chooser);

class TbfverifikDlg : public registers::TEDialog {
    Q_OBJECT
public:
    explicit TbfverifikDlg(QWidget* owner);
    ~TbfverifikDlg() override;

    QLineEdit* edverNr = nullptr;
    QLineEdit* edverdatum = nullptr;
    QLineEdit* vernamn = nullptr;
    QLineEdit* edverbalans = nullptr;
    QLineEdit* kontobet = nullptr;
    QLineEdit* kontotext = nullptr;
    QLineEdit* edkontosaldo = nullptr;
    QLineEdit* eddebkred = nullptr;
    QLineEdit* edversumma = nullptr;
    QPushButton* verOK = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* okBtn = nullptr;
    QPushButton* cancelBtn = nullptr;
    QPushButton* kplanBtn = nullptr;
    QPushButton* playverBtn = nullptr;

    const VoucherEntry& entry() const { return entry_; }
    bool playfile() const { return player_.playing(); }

    // Handlers.
    void kontobetChange();
    void kontobetDblClick();
    void eddebkredChange();
    void verOKClick();
    void okBtnClick();
    void cancelBtnClick();
    void kplanBtnClick();
    void playverBtnClick();

    void reject() override;  // Escape is Cancel

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void FormCreate();
    void showEntry();                        // every field from the entry
    void showRows();                         // the grid from the entry's rows
    void focusOn(EntryField field, bool select);
    QWidget* fieldWidget(EntryField field) const;
    bool moveByKey(QLineEdit* field, int key, Qt::KeyboardModifiers modifiers);
    void setField(QLineEdit* field, const std::string& ansi);

    VoucherEntry entry_;
    TemplatePlayer player_{entry_};  // declared after the entry: closes its file first
    bool syncing_ = false;
};

}  // namespace bf
