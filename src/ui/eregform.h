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
//
// The list box is a view over the lines (RegList) through a list model; the
// lines keep which are selected and which is current, and the view's
// selection follows them after every change. Tests find the controls by
// their object names: "ERegListBox", "newbtn", "changebtn", "deletebtn",
// "printbtn", "closebtn".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/edialog.h"
#include "ui/recordsource.h"
#include "ui/reglist.h"

class QAbstractListModel;
class QListView;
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
    const RegList& lines() const { return list_; }

    // Escape closes like the close button, with the OK result.
    void reject() override;

    // Adds a record, or changes the first selected one.
    void EditEntry(bool add);
    // Deletes the selected records. 2: nothing selected or nothing deleted;
    // 1: the last deletion succeeded; 0: it failed or was refused.
    int EraseEntry();

    // ---- printing (a register that prints more than its lines overrides these) ----
    virtual bool StartPrint();
    virtual void StopPrint();
    // Prints the record in the source's buffer, the i-th of n lines.
    virtual void DoThePrint(int i, int n);

private:
    // Fills the list, rescales the window and sets the selection mode.
    void FormCreate();

    // Handlers.
    void printSelected();
    void showCounts();  // the status line after a change of the selection

    void fillList();
    void showList();       // the view from the lines, after they changed
    void takeSelection();  // the lines' selection from the view, after the user changed it

    std::unique_ptr<RecordSource> source_;
    RecordDialog dialog_;
    RegList list_;
    bool multi_ = true;  // several lines may be selected
    QAbstractListModel* model_ = nullptr;
    QListView* listView_ = nullptr;        // "ERegListBox"
    QPushButton* newButton_ = nullptr;     // "newbtn"
    QPushButton* changeButton_ = nullptr;  // "changebtn"
    QPushButton* deleteButton_ = nullptr;  // "deletebtn"
    QPushButton* printButton_ = nullptr;   // "printbtn"
    QPushButton* closeButton_ = nullptr;   // "closebtn"
};

}  // namespace registers
