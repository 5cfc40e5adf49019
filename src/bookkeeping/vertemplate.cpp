// The voucher-template player: reads the template through the export file
// and feeds header and rows into a VoucherEntry as typed input.
#include "bookkeeping/vertemplate.h"

#include "bookkeeping/bfdata.h"
#include "bookkeeping/planio.h"
#include "exchange/ixport.h"
#include "progress/counters.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace bf {

namespace {

constexpr char kSeparator = ',';
constexpr int kFieldText = 1;
// The text and the account share field 1: the header line holds only the voucher text, while each
// row line starts with its account.
constexpr int kFieldAccount = 1;
constexpr int kFieldAmount = 2;
constexpr int kFieldSide = 3;
constexpr int kAccountDigits = 4;
constexpr int kNoCounter = 0;
constexpr int kMessageLineOnly = 1;

std::string field(const std::string& line, int n) { return reports::IxportField(line, kSeparator, n); }

// The account as the dialog's field gets it: at least four digits.
std::string accountText(const std::string& f) {
    bool number = false;
    // A number is zero-padded to the width the dialog expects, for example "190" to "0190".
    // Non-numeric text is passed through unchanged, so the entry's lookup refuses it.
    const std::int32_t v = IntValue(f, &number);
    return number ? text::IntStrZero(v, kAccountDigits) : f;
}

// The entry's own status text says why it refused; fallback when it has none.
std::string statusOr(const VoucherEntry& entry, const char* fallback) {
    return entry.statusText().empty() ? fallback : entry.statusText();
}

void report(const std::string& message) {
    text::SetLastMessage(message);
    text::MsgCode(kMessageLineOnly);
}

}  // namespace

TemplatePlayer::TemplatePlayer(VoucherEntry& entry) : entry_(entry) {}

TemplatePlayer::~TemplatePlayer() { stop(); }

bool TemplatePlayer::start(const std::string& fileName) {
    // Any file still open from an earlier play is closed before another is opened.
    stop();
    if (!reports::IxportOpen(settings::CounterMainWindow(), TemplateCommentChar, reports::IxportOpenMode, fileName,
                             kNoCounter)) {
        // On a failed open, playing_ stays false, so stop() and the destructor do not close a file
        // again.
        reports::IxportCloseFailedOpen();
        return false;
    }
    playing_ = true;
    // While playing, the entry keeps the side the template gives instead of the account's default
    // side.
    entry_.setPlaying(true);
    playNext(TemplateStep::Header);
    // The header read may already have hit the end of the file and stopped playing; only then is
    // the first row skipped.
    if (playing_) playNext(TemplateStep::Row);
    return true;
}

void TemplatePlayer::stop() {
    if (!playing_) return;
    reports::IxportClose();
    playing_ = false;
    entry_.setPlaying(false);
}

void TemplatePlayer::rowAccepted() {
    if (playing_) playNext(TemplateStep::Row);
}

void TemplatePlayer::playNext(TemplateStep step) {
    std::string line;
    while (playing_) {
        // At the end of the file or on a failed read, the file is closed and playing() turns
        // false; that is how callers see the end of the template.
        if (reports::IxportEof() || !reports::IxportReadLn(line)) {
            stop();
            return;
        }
        // Comment lines only update the status text and the loop reads on, so each call plays
        // exactly one non-comment line.
        if (!line.empty() && line[0] == TemplateCommentChar) {
            lastComment_ = line;
            continue;
        }
        if (step == TemplateStep::Header) {
            playHeader(line);
        } else {
            playRow(line);
        }
        return;
    }
}

void TemplatePlayer::playHeader(const std::string& line) {
    entry_.setVoucherText(ApplyMonthMarker(field(line, kFieldText)));
    setFocus(EntryField::VoucherText, false);
}

void TemplatePlayer::playRow(const std::string& line) {
    // setAccount looks the account up, and the entry's own focus is copied: Side when the account
    // is found, Account when it is not.
    entry_.setAccount(accountText(field(line, kFieldAccount)));
    setFocus(entry_.focus(), entry_.selectFocusText());

    const std::string side = field(line, kFieldSide);
    if (!side.empty()) {
        entry_.setSide(side.substr(0, 1));
        // With "=" or "*", setSide has already filled in the balancing amount, so the amount field
        // is ignored and the row is ready to accept.
        if (side[0] == '=' || side[0] == '*') {
            setFocus(EntryField::RowOk, false);
            return;
        }
    }
    const std::string amountField = field(line, kFieldAmount);
    double amount = 0;
    switch (ParseAmount(amountField, amount)) {
        case AmountParse::Ok:
            entry_.setAmount(text::RealStr(amount, 0));
            break;
        case AmountParse::TooLarge:
            // Left as written: accepting the row refuses it with the reason.
            entry_.setAmount(amountField);
            setFocus(EntryField::RowOk, false);
            return;
        case AmountParse::Empty:
        case AmountParse::NotANumber:
            // An empty or non-numeric amount becomes zero, which hands the amount to the user
            // below.
            entry_.setAmount(text::RealStr(0, 0));
            break;
    }
    // For example, "3010,0,+" stops with Amount selected and waitingForUser() true, while
    // "1930,250,-" goes straight to RowOk.
    if (amount != 0) {
        setFocus(EntryField::RowOk, false);
    } else {
        setFocus(EntryField::Amount, true);
    }
}

void TemplatePlayer::setFocus(EntryField field, bool select) {
    focus_ = field;
    selectFocus_ = select;
}

bool PlayVoucherTemplate(const std::string& fileName) {
    // AtOk mode holds the changed accounts in memory and writes them only when OK stores the
    // voucher. A refusal then leaves the account file untouched.
    VoucherEntry entry(PostingMode::AtOk);
    TemplatePlayer player(entry);
    if (!player.start(fileName)) return false;

    std::string refusal;
    while (player.playing() && refusal.empty()) {
        // Any focus other than RowOk, such as a zero amount, ends the play, because there is no
        // user here to type it.
        if (player.waitingForUser()) {
            refusal = "Mallen saknar belopp f\xF6r konto " + entry.accountText() + ", inget sparat!";
        } else if (!entry.acceptRow()) {
            refusal = statusOr(entry, "Raden kan ej bokf\xF6ras, inget sparat!");
        } else {
            // This plays the next row. At the end of the file playing stops, which ends the loop.
            player.rowAccepted();
        }
    }
    // The file is closed here too, for when a refusal broke the loop while still playing.
    player.stop();
    if (refusal.empty() && entry.rowCount() == 0) refusal = "Mallen har inga rader, inget sparat!";
    if (refusal.empty() && !entry.ok()) refusal = statusOr(entry, "Verifikationen kan ej sparas, inget sparat!");
    if (!refusal.empty()) {
        // cancel() puts back the base totals and month sums saved at the first accepted row.
        entry.cancel();
        report(refusal);
        return false;
    }
    report("Verifikation " + entry.voucherNumberText() + " sparad med " + std::to_string(entry.rowCount()) +
           " rader");
    return true;
}

}  // namespace bf
