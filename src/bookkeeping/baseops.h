// Operations on whole bookkeeping bases, as the "arkiv" menu offers them:
// the data behind the two base menus, choosing a base, opening the stored
// one, deleting a base, copying it into a new base or backing it up to
// another folder, the period reset, the rebuild that reorganises a base's
// files and recomputes every balance, initialising the base file of a data
// directory, and creating a base or changing its information without the
// dialog.
//
// Every operation starts from "base file open with one base open or none"
// and ends in a state of the same kind: it closes the current base before it
// touches files (which books the month sums) and reopens a base at the end.
// Questions go through MsgCode(101) with the text in the message line;
// progress goes to the progress counters. Texts are Windows-1252; folder
// names are file-system paths with '/'.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "bookkeeping/bfdata.h"

namespace bf {

// ---- menus ----------------------------------------------------------------

// One item of the select menu (and, with the same values, of the delete menu).
struct BaseMenuItem {
    std::string caption;  // the base's name, "raderad" or "vakant"
    bool enabled = false;
    bool checked = false;
};
using BaseMenu = std::array<BaseMenuItem, MaxBases>;

// The eight items for bases 1..8. Writes the open base's information back
// first, and leaves the current base number at the base that is current and
// in use (0 otherwise). Without a base file every item is "vakant" and
// disabled and the check marks are those of `shown`.
BaseMenu RefreshBaseMenus(const BaseMenu& shown = BaseMenu{});

// The main window's menu refresh, called where an operation ends by
// refreshing the menus (select, delete, initialise). Empty by default; an
// empty function restores that.
void SetUpdateMenusHook(std::function<void()> hook);

// ---- choosing and opening -----------------------------------------------------

// Closes the current base, stores n as the configuration's current base and
// opens it.
void SelectBase(int n);

// Opens the base whose number the configuration holds, when the base file is
// open and that base is in use; otherwise the configuration's current base
// becomes 0. True when a base is open afterwards.
bool OpenStoredBase();

// What an operation that asks first came to.
enum class BaseOpResult { Done, Declined, Failed };

// Deletes base n after the question. Deleting the current base leaves no base
// selected, also when the answer is No; deleting another base reopens the
// current one.
BaseOpResult DeleteBase(int n);

// ---- copy and backup -------------------------------------------------------------

constexpr const char* BackupTitle = "Kopia till..";

// Asks for the backup folder: gets the title and the folder of the last
// backup, returns the chosen folder or an empty text to give up.
using FolderChooser = std::function<std::string(const std::string& title, const std::string& lastFolder)>;

// toNewBase: copies the current base into a new base of the data directory,
// which becomes current. Otherwise a backup of the current base (and of the
// base file, the label and giro files and the voucher template lon.ver) into
// the folder chooseFolder returns. Files are found in the data directory
// whatever the case of their names; each is written under a work name and
// renamed into place only when every file has been copied, so a failed copy
// leaves what the target held before. False when nothing was copied; the
// message line tells why.
bool CopyBase(bool toNewBase, const FolderChooser& chooseFolder = {});

// The name of the file in `folder` whose name equals `name` when case is
// ignored (the exact spelling first); empty when there is none.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

// The result of copying one file.
struct FileCopy {
    bool copied = false;      // false: the source does not exist (skipped) or the copy failed
    bool targetMade = false;  // the target file was created (it may hold part of the source)
    int error = 0;            // the operating system's error number of a failed copy, else 0
    long long bytes = 0;
};

// Copies sourceFolder/source byte for byte to targetFolder/targetWorkName,
// showing progress on counter line 2 under the name `shownTarget`. A
// source that does not exist is skipped without error.
FileCopy CopyOneFile(const std::string& sourceFolder, const std::string& source, const std::string& targetFolder,
                     const std::string& targetWorkName, const std::string& shownTarget);

// ---- period reset, rebuild, initialisation --------------------------------------

// Starts a new period in the current base after the question: the voucher
// file is emptied, every account's opening balance becomes its closing
// balance (0 for accounts from "2900" upwards), debit and credit 0, and the
// base totals are made anew from the new opening balances.
BaseOpResult ResetBase();

// Reorganises the three files of the current base and recomputes every
// account's debit, credit and closing balance and the base totals from the
// opening balances and the vouchers. The current base is rebuilt also when
// its files could not be opened. False (with the message) when no base is
// chosen or the store failed; a rebuild that stopped can be run again.
bool RebuildBase();

// Creates an empty base file in the data directory, asking first when the
// directory already holds bases (or a base file that could not be opened).
BaseOpResult InitBaseFile();

// ---- creating a base and changing its information ----------------------------------

// The values of the base-information dialog; a field left empty keeps the
// buffer's value (the defaults of a new base, or the base's own).
struct BaseInfoInput {
    std::optional<std::string> name;  // at most 26 characters are kept
    std::optional<std::string> from;  // period start, yyyy-mm-dd
    std::optional<std::string> to;    // period end, yyyy-mm-dd
    std::array<std::optional<std::string>, GroupCount> groups;  // 1..8; element 0 is not used
};

constexpr int MaxBasesInUse = 7;  // more base records in use: no new base, no copy

// "ny": a new base with the defaults and the given values; its record is
// added and its files created and opened, and it becomes current. Refused
// with "Max antal bokföringar uppnått!" when eight bases exist.
bool NewBase(const BaseInfoInput& input);

// "&ändra": changes the information of the current base and writes its
// record at once; opens the base when it was not open.
bool ChangeBaseInfo(const BaseInfoInput& input);

}  // namespace bf
