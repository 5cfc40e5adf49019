// The pick list: TEPick collects candidate records of a file as lines, shows
// them in the modal pick window TEPickForm, and after OK keeps only the
// chosen ones; the caller then fetches them one by one by position, each
// fetch reading the record again into the subclass's record buffer.
//
// A subclass supplies the walk over its file (FixtSelect) and the line of a
// record (FormPickStr). Because C++ constructors do not reach overrides, the
// constructor of the class that is constructed calls Init() at its end;
// construction then collects the items and runs the window before it
// returns, and the caller tests OkExec() and calls GetPickData(0), (1), ...
// until -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recordstore/efiler.h"
#include "ui/edialog.h"

class QListWidget;
class QPushButton;

namespace registers {

// One candidate: its line and its record number. While the items are being
// collected a negative number marks an item to preselect.
struct PickItem {
    std::string text;
    std::int32_t rec = 0;
};

constexpr std::size_t PickLineLen = 255;

class TEPickForm : public TEDialog {
    Q_OBJECT
public:
    TEPickForm(QWidget* owner, const std::string& name, bool amulti, bool asorted);

    QListWidget* EPickListBox = nullptr;
    QPushButton* okBtn = nullptr;
    QPushButton* allbtn = nullptr;
    QPushButton* cancelBtn = nullptr;

    bool multi;
    bool sort;
    std::string xname;
    bool allSw = true;  // what allbtn does next: true selects every line

    void allbtnClick();
    void EPickListBoxClick();
    void EPickListBoxDblClick();
    void SetStatus();
};

class TEPick {
public:
    virtual ~TEPick();
    TEPick(const TEPick&) = delete;
    TEPick& operator=(const TEPick&) = delete;

    // The window was closed with OK and at least one item is left.
    bool OkExec() const { return OkExecute && Antal() > 0; }
    int Antal() const { return static_cast<int>(eitems.size()); }

    // Position of the first item with this record number, or -1.
    virtual int CheckPickItem(std::int32_t rec);
    // The record number of item ix, read again into the record buffer; -1
    // when there is no such item or its record is gone.
    virtual std::int32_t GetPickData(int ix);
    virtual int CheckPickStr(const std::string& ss);
    virtual void PickDlg();
    // Every collected item was chosen.
    virtual bool Alla();
    // False leaves the current record out of the list.
    virtual bool doTheFilter();
    virtual void InitTheListData();
    virtual std::string FormPickStr() = 0;
    virtual void FixtSelect(isam::FixtRtnTypes FixtRtn, const std::string& sStri, std::int32_t& Rc, bool& Exst,
                            bool& FileEnd) = 0;

    const std::vector<PickItem>& items() const { return eitems; }
    int collected() const { return nitems; }

protected:
    // Stores the settings; the constructed class calls Init() next.
    TEPick(QWidget* Aowner, const std::string& Aname, std::int32_t Aparam, bool amulti, bool asorted);
    void Init();

    // Whether an item opens selected because of its record number; by
    // default the number equals param.
    virtual bool ParamSelects(std::int32_t rec) const { return rec == param; }
    void append(const std::string& text, std::int32_t rec);

    bool OkExecute = false;
    bool multi;
    bool sort;
    std::string xname;
    QWidget* owner;
    std::vector<PickItem> eitems;
    std::int32_t nitems = 0;
    std::int32_t param;
};

}  // namespace registers
