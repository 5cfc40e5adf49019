// TERegFormDlg, the generic register window: every live record of one data
// file as one line of a sorted list, with buttons to add a record, change
// the selected one, delete and print the selected ones. The window knows no
// file and no record layout; a subclass supplies them through the virtual
// operations (positioning and reading, the list line, the record dialog,
// storing, adding and deleting records and their keys, printing).
//
// A subclass calls FormCreate() at the end of its constructor, when its
// virtual operations are in place; FormCreate fills the list.
#pragma once

#include <cstdint>
#include <string>

#include "recordstore/efiler.h"
#include "ui/edialog.h"
#include "ui/reglist.h"

class QListWidget;
class QPushButton;

namespace registers {

constexpr int PrintTab = 5;          // column of the printed lines
constexpr std::size_t PrintKeyLen = 30;  // key length of a printed line's lookup
constexpr std::size_t TitleLen = 255;

class TERegFormDlg : public TEDialog {
    Q_OBJECT
public:
    explicit TERegFormDlg(QWidget* owner);
    ~TERegFormDlg() override;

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

    // ---- virtual operations ----
    virtual void EditEntry(bool add);
    // 2: nothing selected or nothing deleted; 1: the last deletion succeeded; 0: it failed.
    virtual int EraseEntry();
    virtual std::string FormRegStr() = 0;
    // True refuses the addition (the file is full); also prepares an empty record.
    virtual bool CheckBeforeAdding();
    virtual bool StartPrint();
    virtual void StopPrint();
    virtual std::string FormPrintStr();
    virtual void DoThePrint(int i, int n);
    // True: this record may be deleted.
    virtual bool CheckBeforeDeleting();
    virtual void DoTheDialog(bool add, int ix, std::int32_t rec) = 0;
    virtual void FixtSelect(isam::FixtRtnTypes FixtRtn, const std::string& sStri, std::int32_t& Rc, bool& Exst,
                            bool& FileEnd) = 0;
    virtual void PutRecSelect(std::int32_t dRec) = 0;
    virtual void AddRecSelect(bool recs, std::int32_t& dRec) = 0;
    virtual void DelRecSelect(isam::FixtRtnTypes delRtn, const std::string& sStri, std::int32_t dRec, bool recs) = 0;

protected:
    // Fills the list, rescales the window and sets the selection mode.
    void FormCreate();

    // Around the record dialog of DoTheDialog: Job1 takes the key of a
    // record being changed away; Job2 stores the record and puts its line
    // into the list.
    void DoTheDialogJob1(bool add, std::int32_t rec);
    void DoTheDialogJob2(bool add, int ix, int ret, std::int32_t& rec);

private:
    void fillList();
    void showList();          // the list box from the lines
    void takeSelection();     // the lines' selection from the list box
    std::string lineText(int i) const { return list_.line(i).text; }

    RegList list_;
    bool showing_ = false;
};

}  // namespace registers
