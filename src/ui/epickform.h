// The pick list: TEPick collects candidate records of a file as lines, shows
// them in the modal pick window TEPickForm, and after OK keeps only the
// chosen ones; the caller then fetches them one by one by position, each
// fetch reading the record again into the source's record buffer.
//
// The records come from the RecordSource the pick list is given (the walk
// in key order, the line of a record, reading a record again). Constructing
// a pick list shows nothing: execute() collects the items and runs the
// window, then the caller tests OkExec() and calls GetPickData(0), (1), ...
// until -1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/edialog.h"
#include "ui/recordsource.h"

class QListWidget;
class QPushButton;

namespace registers {

// One candidate: its line, its record number and whether it opens selected.
struct PickItem {
    std::string text;
    std::int32_t rec = 0;
    bool preselected = false;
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
    // param: what opens selected (by default the record numbered param).
    TEPick(QWidget* Aowner, std::unique_ptr<RecordSource> source, const std::string& Aname, std::int32_t Aparam,
           bool amulti, bool asorted);
    virtual ~TEPick();
    TEPick(const TEPick&) = delete;
    TEPick& operator=(const TEPick&) = delete;

    // Collects the items and, when there are any, runs the pick window;
    // returns OkExec().
    bool execute();

    // The window was closed with OK and at least one item is left.
    bool OkExec() const { return OkExecute && Antal() > 0; }
    int Antal() const { return static_cast<int>(eitems.size()); }

    // Position of the first item with this record number, or -1.
    int CheckPickItem(std::int32_t rec) const;
    // The record number of item ix, read again into the record buffer; -1
    // when there is no such item or its record is gone.
    std::int32_t GetPickData(int ix);
    // Position of the item of the record with this key, or -1.
    int CheckPickStr(const std::string& ss);
    // Every collected item was chosen.
    bool Alla() const;

    const std::vector<PickItem>& items() const { return eitems; }
    int collected() const { return nitems; }

protected:
    // Whether the record in the source's buffer (number rec) opens selected;
    // by default when its number equals param.
    virtual bool preselects(std::int32_t rec) const { return rec == param; }
    // False leaves the record in the source's buffer out of the list.
    virtual bool doTheFilter() { return true; }

    std::int32_t param;

private:
    void collect();
    void PickDlg();

    std::unique_ptr<RecordSource> source_;
    bool OkExecute = false;
    bool multi;
    bool sort;
    std::string xname;
    QWidget* owner;
    std::vector<PickItem> eitems;
    std::int32_t nitems = 0;
};

}  // namespace registers
