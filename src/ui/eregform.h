// TERegFormDlg, the generic register window: every live record of one data
// file as one line of a sorted list, with buttons to add a record, change
// the selected one, delete and print the selected ones. The window knows no
// file and no record layout: it gets the records through the RecordSource
// it is given (ui/recordsource.h) and edits one with the record dialog it
// is given. A register of a real file is a small subclass that passes its
// source and dialog and sets its object name; a test passes a fake file.
//
//   Add:    source.startNew() (refused: a beep and "maxantalet uppnått ..."),
//           the dialog on the empty buffer, then source.add(rec).
//   Change: source.find(rec) of the first selected line, the dialog, then
//           source.put(rec). The record keeps its key while the dialog is
//           open; a cancelled dialog writes nothing.
//   Delete: source.remove(rec) for every selected line; a line whose
//           record is still there afterwards (refused) stays, deselected.
//   Print:  the line of every selected record, through the list printer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/edialog.h"
#include "ui/recordsource.h"
#include "ui/reglist.h"

class QListWidget;
class QPushButton;

namespace registers {

constexpr int PrintTab = 5;          // column of the printed lines
constexpr std::size_t TitleLen = 255;

class TERegFormDlg : public TEDialog {
    Q_OBJECT
public:
    // Edits the record in the source's buffer (an empty one when adding);
    // true when the user confirmed it.
    using RecordDialog = std::function<bool(QWidget* parent, bool add)>;

    // Fills the list from the source.
    TERegFormDlg(QWidget* owner, std::unique_ptr<RecordSource> source, RecordDialog dialog);
    ~TERegFormDlg() override;

    RecordSource& source() { return *source_; }

    // The controls, by their names.
    QListWidget* ERegListBox = nullptr;
    QPushButton* newbtn = nullptr;
    QPushButton* changebtn = nullptr;
    QPushButton* deletebtn = nullptr;
    QPushButton* printbtn = nullptr;
    QPushButton* closebtn = nullptr;

    const RegList& lines() const { return list_; }
    bool multi = true;  // several lines may be selected

    // Event handlers.
    void ERegFrameDlgnewbtnClick();
    void ERegFrameDlgchangebtnClick();  // also the list's double click
    void ERegFrameDlgdeletebtnClick();
    void ERegFrameDlgprintbtnClick();
    void ERegListBoxClick();

    // Escape closes like the close button, with the OK result.
    void reject() override;

    void EditEntry(bool add);
    // 2: nothing selected or nothing deleted; 1: the last deletion succeeded; 0: it failed or was refused.
    int EraseEntry();

    // ---- printing (a register that prints more than its lines overrides these) ----
    virtual bool StartPrint();
    virtual void StopPrint();
    // Prints the record in the source's buffer, the i-th of n lines.
    virtual void DoThePrint(int i, int n);

private:
    // Fills the list, rescales the window and sets the selection mode.
    void FormCreate();

    void fillList();
    void showList();          // the list box from the lines
    void takeSelection();     // the lines' selection from the list box
    std::string lineText(int i) const { return list_.line(i).text; }

    std::unique_ptr<RecordSource> source_;
    RecordDialog dialog_;
    RegList list_;
    bool showing_ = false;
};

}  // namespace registers
