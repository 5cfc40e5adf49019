// The entry of one voucher without any window: the fields the user types
// (voucher text, account, side, amount), the rules that check them, the
// posting of each accepted row to its account at once, and the end of the
// voucher by OK (stored when balanced) or Cancel (every row taken back).
//
// The voucher dialog is a thin window over this class, and so is the
// command-line tool; a template player calls the same methods a user's typing
// would. All texts are Windows-1252, as everywhere in the program. Works on
// the buffers of bfdata.h and the open base.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bookkeeping/bfdata.h"

namespace bf {

// The field that should have the focus after a step, as the dialog names them.
enum class EntryField { VoucherText, Account, Side, Amount, RowOk };

// When accepted rows reach the account file.
enum class PostingMode {
    // Each row is written to its account when it is accepted, as the voucher
    // dialog shows it (the account's balance in the grid is the stored one).
    AtEachRow,
    // Rows are posted to the buffers only; ok() writes every account and the
    // voucher together. A voucher refused before that changes no file. For
    // the command-line tool and played templates, which check every row
    // before anything is written.
    AtOk,
};

// One accepted row as the grid shows it.
struct VoucherGridRow {
    std::string rad;     // row number, at least two digits
    std::string konto;   // account number
    std::string namn;    // account name
    std::string ksaldo;  // the account's balance after the row
    std::string side;    // "+" or "-"
    std::string vsumma;  // the amount with two decimals
};

// "#MONTH" anywhere in a template's voucher text (any case) is replaced by the
// Swedish name of the current month; the text after the marker is dropped.
std::string ApplyMonthMarker(const std::string& text);

class VoucherEntry {
public:
    // Prepares a new voucher (number = voucher count + 1, date = today) and
    // clears the account buffer.
    explicit VoucherEntry(PostingMode mode = PostingMode::AtEachRow);
    // An entry that was neither stored nor cancelled takes its rows back, so
    // that no posted row outlives its voucher.
    ~VoucherEntry();
    VoucherEntry(const VoucherEntry&) = delete;
    VoucherEntry& operator=(const VoucherEntry&) = delete;

    // ---- the fields ----
    std::string voucherNumberText() const;  // at least four digits, leading zeros
    std::string dateText() const;           // yyyy-mm-dd
    const std::string& voucherText() const { return voucherText_; }
    void setVoucherText(const std::string& text);  // cut to 25 characters

    // Looks the account up by its number (on every change of the field).
    // True when found: the field then holds the stored number, the name and
    // balance are shown, and unless a template plays, the account's default
    // side goes into the side field.
    bool setAccount(const std::string& text);
    // After a pick: the account buffer already holds the chosen account.
    bool showPickedAccount();
    const std::string& accountText() const { return accountText_; }
    const std::string& accountName() const { return accountName_; }
    const std::string& accountBalanceText() const { return accountBalance_; }
    bool accountFound() const;

    // The side field: its first character (blank when empty) becomes the
    // whole text. "=" or "*" fill in the amount and side that balance the
    // voucher. False (with a beep and a status text) for other characters.
    bool setSide(const std::string& text);
    const std::string& sideText() const { return sideText_; }

    void setAmount(const std::string& text);
    const std::string& amountText() const { return amountText_; }

    // Accepts the row: checks account, side and amount, then posts it to the
    // account and the totals. False with a beep and a status text otherwise;
    // then nothing has changed.
    bool acceptRow();

    // ---- the voucher ----
    double balance() const { return balance_; }  // the shown running balance
    std::string balanceText() const;
    int rowCount() const;
    bool canFinish() const;  // balanced and at least one row
    const std::vector<VoucherGridRow>& rows() const { return rows_; }

    // Stores the voucher when it can finish; otherwise false (with the beep
    // and "verifikationen ej balanserad" when the balance is not 0). In
    // PostingMode::AtOk a store failure takes every row back and ends the entry.
    bool ok();
    // Takes every posted row back exactly: each account gets the record it
    // had before its first row, the base totals and the month accumulator
    // the values they had before the first row (no opposite amounts posted).
    void cancel();
    bool finished() const { return finished_; }

    // ---- for the window and a template player ----
    const std::string& statusText() const { return status_; }
    EntryField focus() const { return focus_; }
    bool selectFocusText() const { return selectFocus_; }
    void setPlaying(bool playing) { playing_ = playing; }
    bool playing() const { return playing_; }

private:
    bool lookUpAccount(bool lookUp, bool focusSide);
    bool refuse(const std::string& status, EntryField field, bool select);
    void setFocus(EntryField field, bool select);
    bool storeVoucher();
    bool writeHeldAccounts();
    void restoreAccounts(std::size_t count);
    void restoreTotals();
    const KontoRec* heldAccount(std::int32_t rec) const;

    std::string voucherText_;
    std::string accountText_;
    std::string accountName_;
    std::string accountBalance_;
    std::string sideText_;
    std::string amountText_;
    double balance_ = 0.0;
    std::vector<VoucherGridRow> rows_;
    std::string status_;
    EntryField focus_ = EntryField::VoucherText;
    bool selectFocus_ = false;
    bool playing_ = false;
    bool finished_ = false;

    PostingMode mode_;
    // Before the first row: the totals the rows change, and each touched
    // account's record as it was (record number, record) in order of touch.
    bool saved_ = false;
    BaseTotals totalsBefore_{};
    TGruppRec monthBefore_{};
    std::vector<std::pair<std::int32_t, KontoRec>> accountsBefore_;
    // PostingMode::AtOk: each touched account as the rows left it, not yet written.
    std::vector<std::pair<std::int32_t, KontoRec>> held_;
};

}  // namespace bf
