// Import of an accountants' exchange file into a new base (see
// sieimport.h): the reading and checking of the whole file, then the new
// base, its accounts and its vouchers through the voucher posting model.
#include "bookkeeping/sieimport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "bookkeeping/accountedit.h"
#include "bookkeeping/baseops.h"
#include "bookkeeping/baseops_shared.h"
#include "bookkeeping/bfdata.h"
#include "bookkeeping/siefile.h"
#include "bookkeeping/voucherentry.h"
#include "progress/counters.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace bf {

namespace {

constexpr int CounterLines = 4;
constexpr int MaxVoucherCount = 32767;  // voucher numbers are Int16
constexpr std::size_t MaxBaseNameLen = 26;
// Account names in the base are cut to this many characters in AddAccount.
constexpr std::size_t MaxAccountNameLen = 8;
constexpr std::size_t ShownDifferences = 3;  // in the message line; all in the summary

// Message literals are written in UTF-8 and converted to the program's ANSI text before use.
std::string A(const char* utf8) { return text::Utf8ToAnsi(utf8); }

std::string LineRef(int line) { return A("Rad ") + std::to_string(line); }

std::string NothingImported() { return A(", inget importerat!"); }

// The file's texts are code page 437.
std::string FromFile(const std::string& bytes) { return text::Oem437ToAnsi(bytes); }

std::string VoucherRef(const SieVoucher& v) {
    // Series and number are kept as the file's bytes, e.g. "A" and "12" give "verifikation A 12
    // (rad 40)"; without a series only the number is shown.
    std::string id = v.series.empty() ? v.number : v.series + " " + v.number;
    return A("verifikation ") + FromFile(id) + " (rad " + std::to_string(v.line) + ")";
}

// An account number of the file as the base stores it, or empty.
std::string AccountBet(const std::string& field) {
    bool number = false;
    // Only one to four plain digits pass: "1910" does, while "-1", "19100", "0" and "19a0" give
    // empty.
    if (field.empty() || field.size() > 4) return {};
    for (char c : field)
        if (c < '0' || c > '9') return {};
    const std::int32_t n = IntValue(field, &number);
    if (!number || n < 1 || n > MaxAccountNumber) return {};
    // Formatting the value, not the field, gives "910" and "0910" the same key.
    return text::IntStrZero(n, AccountNumberDigits);
}

// One balance of year 0 (#IB, #UB, #RES) as read.
struct Balance {
    std::string label;
    std::string bet;
    std::int64_t cents = 0;
    int line = 0;
};

// Reads the file record by record.
class SieReader {
public:
    explicit SieReader(SieBook& book) : book_(book) {}

    // Lines are split on LF and one trailing CR is removed, so CR LF and LF files read the same;
    // line numbers count from 1 for the messages.
    bool read(const std::string& content, std::string& refusal) {
        std::size_t pos = 0;
        int line = 0;
        while (pos < content.size()) {
            std::size_t end = content.find('\n', pos);
            if (end == std::string::npos) end = content.size();
            std::string text = content.substr(pos, end - pos);
            pos = end + 1;
            ++line;
            if (!text.empty() && text.back() == '\r') text.pop_back();
            // The length limit is checked before parsing, so an over-long line refuses the whole
            // file at once.
            if (text.size() > sie::MaxLineLen) return refuse(LineRef(line) + A(" är för lång") + NothingImported(), refusal);
            if (!readLine(text, line, refusal)) return false;
        }
        // A #VER without its "}" at the end of the file is refused, because a voucher reaches
        // book_.vouchers only at its closing brace.
        if (pendingVoucher_ || inBlock_) {
            return refuse(A("SIE-filen slutar inne i ") + VoucherRef(voucher_) + A(" (\"}\" saknas)") + NothingImported(),
                          refusal);
        }
        return finish(refusal);
    }

private:
    bool refuse(const std::string& why, std::string& refusal) {
        refusal = why;
        return false;
    }

    bool readLine(const std::string& text, int line, std::string& refusal) {
        const std::string trimmed = sie::TrimmedLine(text);
        if (trimmed == "{") {
            // "{" is accepted only straight after a #VER and never inside an open block, so nested
            // or stray braces refuse the file.
            if (!pendingVoucher_ || inBlock_) return refuse(LineRef(line) + A(": \"{\" utan #VER") + NothingImported(), refusal);
            pendingVoucher_ = false;
            inBlock_ = true;
            return true;
        }
        if (trimmed == "}") {
            if (!inBlock_) return refuse(LineRef(line) + A(": \"}\" utan \"{\"") + NothingImported(), refusal);
            inBlock_ = false;
            // The finished voucher is copied into the book; voucher_ is reset by the next #VER.
            book_.vouchers.push_back(voucher_);
            return true;
        }
        const sie::Record r = sie::ParseRecord(text);
        if (r.label.empty()) return true;  // a blank line, or one that is no record
        // Any record between a #VER and its "{" refuses the file, so a voucher can never lose its
        // rows to a later record.
        if (pendingVoucher_) {
            return refuse(LineRef(line) + A(": ") + VoucherRef(voucher_) + A(" saknar sina rader inom \"{\" och \"}\"") +
                              NothingImported(),
                          refusal);
        }
        // The checksum is updated before the record is acted on; "{" and "}" lines return earlier
        // and are never summed.
        sum(r);
        return record(r, line, refusal);
    }

    // The checksum of the records between the first and the last #KSUMMA.
    void sum(const sie::Record& r) {
        if (r.label == "#KSUMMA") {
            // The first #KSUMMA opens the sum and the second closes it and keeps its value; any
            // later #KSUMMA is ignored, and records after the closing one are not summed.
            if (!summing_ && !summed_) {
                summing_ = true;
            } else if (summing_) {
                summing_ = false;
                summed_ = true;
                checksumText_ = r.text(0);
            }
            return;
        }
        if (summing_) checksum_.add(sie::ChecksumText(r));
    }

    bool record(const sie::Record& r, int line, std::string& refusal) {
        const std::string& label = r.label;
        // Inside a block only #TRANS is used; #RTRANS, #BTRANS and other labels are skipped but
        // still count in the checksum.
        if (inBlock_) {
            if (label == "#TRANS") return row(r, line, refusal);
            if (label == "#VER")
                return refuse(LineRef(line) + A(": #VER inne i ") + VoucherRef(voucher_) + NothingImported(), refusal);
            return true;  // #RTRANS, #BTRANS and labels not known
        }
        if (label == "#TRANS") return refuse(LineRef(line) + A(": #TRANS utanför en verifikation") + NothingImported(), refusal);
        if (label == "#FNAMN") book_.name = FromFile(r.text(0));
        // Only year 0, the current year, sets the period; earlier years in #RAR -1 and so on are
        // ignored.
        if (label == "#RAR" && r.text(0) == "0") {
            if (!sie::IsoDateFromSie(r.text(1), book_.from) || !sie::IsoDateFromSie(r.text(2), book_.to))
                return refuse(LineRef(line) + A(": #RAR 0 ska ha två datum ååååmmdd") + NothingImported(), refusal);
            periodGiven_ = true;
        }
        if (label == "#KONTO") return account(r, line, refusal);
        // Types are kept aside and applied in finish, so #KTYP may come before or after its
        // #KONTO; an invalid number or a type longer than one letter is dropped without a message.
        if (label == "#KTYP") {
            const std::string bet = AccountBet(r.text(0));
            const std::string type = r.text(1);
            if (!bet.empty() && type.size() == 1) types_[bet] = static_cast<char>(text::UpperCh(static_cast<unsigned char>(type[0])));
        }
        // Balances of earlier years are ignored; year 0 balances are checked against #KONTO only
        // in finish, since #KONTO may come later in the file.
        if ((label == "#IB" || label == "#UB" || label == "#RES") && r.text(0) == "0") return balance(r, line, refusal);
        if (label == "#VER") return voucher(r, line, refusal);
        return true;
    }

    bool account(const sie::Record& r, int line, std::string& refusal) {
        const std::string bet = AccountBet(r.text(0));
        if (bet.empty()) {
            return refuse(LineRef(line) + A(": kontonumret \"") + FromFile(r.text(0)) + A("\" ska vara 1..9999") +
                              NothingImported(),
                          refusal);
        }
        // A repeated #KONTO for the same number replaces the name and line of the earlier one.
        SieAccount& a = book_.accounts[bet];
        a.bet = bet;
        a.name = FromFile(r.text(1));
        a.line = line;
        return true;
    }

    bool amount(const std::string& field, int line, std::int64_t& cents, std::string& refusal) {
        if (sie::ParseCents(field, cents)) return true;
        return refuse(LineRef(line) + A(": \"") + FromFile(field) +
                          A("\" är inget belopp med högst två decimaler upp till 99999999999.99") + NothingImported(),
                      refusal);
    }

    bool balance(const sie::Record& r, int line, std::string& refusal) {
        // The account is field 1 and the amount field 2, after the year in field 0.
        Balance b{r.label, AccountBet(r.text(1)), 0, line};
        if (b.bet.empty()) {
            return refuse(LineRef(line) + A(": kontonumret \"") + FromFile(r.text(1)) + A("\" ska vara 1..9999") +
                              NothingImported(),
                          refusal);
        }
        if (!amount(r.text(2), line, b.cents, refusal)) return false;
        balances_.push_back(b);
        return true;
    }

    bool voucher(const sie::Record& r, int line, std::string& refusal) {
        voucher_ = SieVoucher{};
        voucher_.series = r.text(0);
        voucher_.number = r.text(1);
        voucher_.line = line;
        // The date check comes after series and number are stored, so the refusal can name the
        // voucher.
        voucher_.text = FromFile(r.text(3));
        if (!sie::IsoDateFromSie(r.text(2), voucher_.date)) {
            return refuse(LineRef(line) + A(": ") + VoucherRef(voucher_) + A(" har inget datum ååååmmdd") +
                              NothingImported(),
                          refusal);
        }
        pendingVoucher_ = true;
        return true;
    }

    bool row(const sie::Record& r, int line, std::string& refusal) {
        SieRow row;
        row.bet = AccountBet(r.text(0));
        if (row.bet.empty()) {
            return refuse(LineRef(line) + A(": kontonumret \"") + FromFile(r.text(0)) + A("\" ska vara 1..9999") +
                              NothingImported(),
                          refusal);
        }
        // The object list comes before the amount; a writer that left it out gives the amount at once.
        const std::size_t amountField = r.fields.size() > 1 && r.fields[1].list ? 2 : 1;
        if (!amount(r.text(amountField), line, row.cents, refusal)) return false;
        // The row limit is checked before the row is added, so a voucher holds at most
        // MaxVoucherRows rows.
        if (voucher_.rows.size() >= static_cast<std::size_t>(MaxVoucherRows)) {
            return refuse(A("Rad ") + std::to_string(line) + ": " + VoucherRef(voucher_) +
                              A(" har fler än 100 rader") + NothingImported(),
                          refusal);
        }
        voucher_.rows.push_back(row);
        return true;
    }

    // The checks that need the whole file.
    bool finish(std::string& refusal) {
        // An opening #KSUMMA without a closing one refuses the file.
        if (summing_) return refuse(A("SIE-filens #KSUMMA saknar sin kontrollsumma i slutet") + NothingImported(), refusal);
        if (summed_) {
            bool number = !checksumText_.empty();
            std::int64_t given = 0;
            for (std::size_t i = 0; number && i < checksumText_.size(); ++i) {
                const char c = checksumText_[i];
                // A leading "-" is allowed: the value is negated and cast to 32 bits below, so
                // "-1" matches a sum of 4294967295, the signed form of the same bits.
                if (c == '-' && i == 0) continue;
                if (c < '0' || c > '9' || given > 0xFFFFFFFFLL) number = false;
                else given = given * 10 + (c - '0');
            }
            if (checksumText_[0] == '-') given = -given;
            if (!number || static_cast<std::uint32_t>(given) != checksum_.value())
                return refuse(A("SIE-filens kontrollsumma (#KSUMMA) stämmer inte, filen är ändrad eller skadad") +
                                  NothingImported(),
                              refusal);
        }
        // The checks run in this order, and the first that fails gives the one refusal reported.
        if (!periodGiven_) return refuse(A("SIE-filen saknar räkenskapsåret (#RAR 0)") + NothingImported(), refusal);
        if (book_.accounts.size() > static_cast<std::size_t>(MaxSieAccounts)) {
            return refuse(A("SIE-filen har ") + std::to_string(book_.accounts.size()) + A(" konton, högst ") +
                              std::to_string(MaxSieAccounts) + A(" går") + NothingImported(),
                          refusal);
        }
        for (auto& [bet, type] : types_) {
            auto a = book_.accounts.find(bet);
            // Types for numbers that no #KONTO declared are dropped.
            if (a != book_.accounts.end()) a->second.type = type;
        }
        for (const Balance& b : balances_) {
            auto a = book_.accounts.find(b.bet);
            if (a == book_.accounts.end()) {
                return refuse(LineRef(b.line) + ": " + b.label + A(" för konto ") + b.bet +
                                  A(" som #KONTO inte angav") + NothingImported(),
                              refusal);
            }
            // #UB and #RES both fill closing, which Differences later compares with the booked
            // balance; a later balance for the same account replaces an earlier one.
            if (b.label == "#IB") a->second.ib = b.cents;
            else a->second.closing = b.cents;
        }
        if (book_.vouchers.size() > static_cast<std::size_t>(MaxVoucherCount))
            return refuse(A("SIE-filen har fler än 32767 verifikationer") + NothingImported(), refusal);
        for (const SieVoucher& v : book_.vouchers) {
            // Each voucher needs rows on declared accounts that sum to zero: 500.00 and -500.00
            // give total 0, while 500.00 and -400.00 are refused with "(100.00)".
            if (v.rows.empty()) return refuse(A("SIE-filens ") + VoucherRef(v) + A(" har inga rader") + NothingImported(), refusal);
            std::int64_t total = 0;
            for (const SieRow& row : v.rows) {
                if (book_.accounts.count(row.bet) == 0) {
                    return refuse(A("SIE-filens ") + VoucherRef(v) + A(" bokför på konto ") + row.bet +
                                      A(" som #KONTO inte angav") + NothingImported(),
                                  refusal);
                }
                total += row.cents;
            }
            if (total != 0) {
                return refuse(A("SIE-filens ") + VoucherRef(v) + A(" balanserar inte (") + sie::CentsText(total) + ")" +
                                  NothingImported(),
                              refusal);
            }
        }
        return true;
    }

    SieBook& book_;
    SieVoucher voucher_;
    bool pendingVoucher_ = false;  // a #VER waiting for its "{"
    bool inBlock_ = false;         // between "{" and "}"
    bool periodGiven_ = false;
    bool summing_ = false;
    bool summed_ = false;
    std::string checksumText_;
    sie::Checksum checksum_;
    std::map<std::string, char> types_;
    std::vector<Balance> balances_;
};

// ---- the new base ------------------------------------------------------------------

char DefaultSide(const SieAccount& a) {
    // An explicit #KTYP decides first; otherwise the first character of the stored number does,
    // e.g. 2440 gives '-', 5010 gives '+' and 9999 gives ' '.
    switch (a.type) {
        case 'T':
        case 'K': return '+';
        case 'S':
        case 'I': return '-';
        default: break;
    }
    const char c = a.bet[0];
    if (c == '1' || (c >= '4' && c <= '8')) return '+';
    if (c == '2' || c == '3') return '-';
    return ' ';
}

bool AddAccount(const SieAccount& a) {
    // Konto is one shared record, so it is cleared before the fields of this account are set.
    KontoClear();
    Konto.Bet = a.bet;
    Konto.KTxt = a.name.substr(0, MaxAccountNameLen);
    Konto.dkCh = DefaultSide(a);
    // The opening balance is stored in cents and becomes a decimal amount, e.g. 150000 gives
    // 1500.0, set as both the opening and the outgoing balance.
    const double opening = static_cast<double>(a.ib) / 100.0;
    if (!SetAmount(Konto.inSaldo, opening) || !SetAmount(Konto.utSaldo, opening)) return false;
    std::int32_t rec = 0;
    // When saving fails, the store's error text becomes the last message, which ImportSie then
    // reports.
    if (!KontoAddPut(true, rec)) {
        text::SetLastMessage(A("Kontot ") + a.bet + A(" kan ej sparas: ") + text::ErrorText(isam::IsamError));
        return false;
    }
    // The opening totals are moved only after the account is stored.
    MoveOpeningTotals(Konto, +1);
    return true;
}

// Posts one voucher through the voucher posting model, with its own date.
bool PostVoucher(const SieVoucher& v) {
    VoucherEntry entry;
    entry.setVoucherText(v.text);
    for (const SieRow& row : v.rows) {
        // The side comes from the sign and the amount is always written positive: -450000 becomes
        // side "-" and "4500.00".
        const std::int64_t a = row.cents < 0 ? -row.cents : row.cents;
        if (!entry.setAccount(row.bet) || !entry.setSide(row.cents < 0 ? "-" : "+")) {
            // Every failure cancels the entry and leaves the reason in the last message for
            // ImportSie to report.
            entry.cancel();
            text::SetLastMessage(VoucherRef(v) + ": " + entry.statusText());
            return false;
        }
        entry.setAmount(sie::CentsText(a));
        if (!entry.acceptRow()) {
            entry.cancel();
            text::SetLastMessage(VoucherRef(v) + ": " + entry.statusText());
            return false;
        }
    }
    // The file's date is set on Ver after the rows and before ok(), the step whose failure also
    // cancels the voucher.
    Ver.datum = v.date;
    if (!entry.ok()) {
        entry.cancel();
        text::SetLastMessage(VoucherRef(v) + ": " + entry.statusText());
        return false;
    }
    return true;
}

// Removes a base the import made and could not finish, and the base file
// when the import made that too; then the base current before is opened.
void RemoveBase(int k, bool baseFileMade, int previous) {
    CloseBase();
    detail::RemoveBaseAndFiles(k);
    // When the import created the base file, the whole file is deleted and no earlier base is
    // reopened.
    if (baseFileMade) {
        CloseBaseFile();
        isam::DeleteFileBlock(DataFileName(BaseFileStem));
        return;
    }
    if (previous != 0) SelectBase(previous);
}

std::vector<std::string> Differences(const SieBook& book) {
    std::vector<std::string> out;
    for (const auto& [bet, a] : book.accounts) {
        // Only accounts for which the file gave a #UB or #RES are compared.
        if (!a.closing) continue;
        std::int32_t rec = 0;
        bool exists = false, fileEnd = false;
        KontoSelect(isam::FindRtn, bet, rec, exists, fileEnd);
        if (!exists) continue;
        // The stored outgoing balance, rounded to cents, includes the posted vouchers, since this
        // runs after posting; a difference reads e.g. "1910 1500.00 (filen 1400.00)".
        const std::int64_t booked = sie::ToCents(Amount(Konto.utSaldo));
        if (booked != *a.closing)
            out.push_back(bet + " " + sie::CentsText(booked) + A(" (filen ") + sie::CentsText(*a.closing) + ")");
    }
    return out;
}

std::string BaseName(const SieBook& book, const std::string& fileName) {
    std::string name = book.name;
    // Without #FNAMN the file name without its extension is used; either name is cut to
    // MaxBaseNameLen characters.
    if (name.empty()) name = text::Utf8ToAnsi(std::filesystem::path(fileName).stem().string());
    return name.substr(0, MaxBaseNameLen);
}

}  // namespace

bool ReadSieBook(const std::string& fileName, SieBook& book, std::string& refusal) {
    // The book is emptied first, so nothing from an earlier call is kept.
    book = SieBook{};
    // Binary mode keeps the CR bytes, which the reader removes itself.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        refusal = A("Kan ej öppna SIE-filen \"") + text::Utf8ToAnsi(fileName) + "\"" + NothingImported();
        return false;
    }
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        refusal = A("Kan ej läsa SIE-filen \"") + text::Utf8ToAnsi(fileName) + "\"" + NothingImported();
        return false;
    }
    SieReader reader(book);
    return reader.read(content, refusal);
}

SieImportResult ImportSie(const std::string& fileName, SieImportSummary* summary) {
    SieImportSummary local;
    // The summary is optional; without one the results are written to a local that is discarded.
    SieImportSummary& out = summary ? *summary : local;
    out = SieImportSummary{};
    SieBook book;
    std::string refusal;
    // The whole file is read and checked before anything is asked or created, so a refused file
    // changes nothing.
    if (!ReadSieBook(fileName, book, refusal)) {
        detail::Say(refusal);
        return SieImportResult::Refused;
    }
    const bool baseFileExists = !FindFileNoCase(DataDirectory(), std::string(BaseFileStem) + detail::DataExt).empty();
    // A base file that exists on disk but is not open is not overwritten; the import is refused.
    if (!BaseFileOpen && baseFileExists) {
        detail::NoBase();
        return SieImportResult::Refused;
    }
    if (BaseFileOpen) {
        RefreshInfoCounts();
        if (InfoUsedRecs > MaxBasesInUse) {
            detail::Say(A("Max antal bokföringar uppnått!") + NothingImported());
            return SieImportResult::Refused;
        }
    }
    const std::string name = BaseName(book, fileName);
    if (!detail::Ask(A("Ny bokföring \"") + name + "\" " + book.from + ".." + book.to + " med " +
                     std::to_string(book.accounts.size()) + " konton och " + std::to_string(book.vouchers.size()) +
                     A(" verifikationer skapas från SIE-filen, OK?")))
        return SieImportResult::Declined;

    // The current base is kept before NewBase makes the new one current, so RemoveBase can return
    // to it.
    const int previous = BaseOpen ? CurrentBase() : 0;
    // By the check above, a base file that is not open does not exist either, so it is created
    // here.
    const bool makeBaseFile = !BaseFileOpen;
    if (makeBaseFile) {
        isam::CreateFileBlock(DataFileName(BaseFileStem), InfoRecLen, 0, {});
        if (!isam::IsamSucceeded) {
            detail::ReportStoreError();
            return SieImportResult::Failed;
        }
        if (!OpenBaseFile()) return SieImportResult::Failed;
    }
    BaseInfoInput input;
    input.name = name;
    input.from = book.from;
    input.to = book.to;
    if (!NewBase(input)) return SieImportResult::Failed;
    const int k = CurrentBase();

    settings::OpenFormCounter(settings::CounterMainWindow(), CounterLines, A("SIE-import ") + text::Utf8ToAnsi(fileName));
    bool ok = true;
    // All accounts are stored before any voucher is posted, so every row finds its account; the
    // first failure ends both loops.
    for (const auto& [bet, a] : book.accounts) {
        settings::CounterText(2, "Konto " + bet);
        if (!(ok = AddAccount(a))) break;
    }
    int posted = 0;
    for (std::size_t i = 0; ok && i < book.vouchers.size(); ++i) {
        settings::CounterText(3, "Verifikation " + text::IntStr(static_cast<std::int64_t>(i) + 1, 4) + " [" +
                                     text::IntStr(static_cast<std::int64_t>(book.vouchers.size()), 4) + "]");
        if ((ok = PostVoucher(book.vouchers[i]))) ++posted;
    }
    settings::CloseCounter();
    if (!ok) {
        // The reason is taken from the last message before the half-made base is removed.
        const std::string why = text::LastMessage();
        RemoveBase(k, makeBaseFile, previous);
        detail::Say(A("SIE-importen avbruten, ingen bokföring skapad: ") + why);
        return SieImportResult::Failed;
    }
    out.base = k;
    out.accounts = static_cast<int>(book.accounts.size());
    out.vouchers = posted;
    // The differences are computed only after every voucher is posted.
    out.differences = Differences(book);
    std::string message = A("SIE-import klar: bokföring ") + TwoDigits(k) + " \"" + name + "\", " +
                          std::to_string(out.accounts) + " konton, " + std::to_string(out.vouchers) + " verifikationer";
    if (out.differences.empty()) {
        message += A(", utgående saldon stämmer med filen");
    } else {
        message += A(", utgående saldo skiljer för ") + std::to_string(out.differences.size()) + " konton:";
        // The message names at most ShownDifferences accounts; the summary holds all of them.
        for (std::size_t i = 0; i < out.differences.size() && i < ShownDifferences; ++i) message += " " + out.differences[i];
    }
    detail::Say(message);
    return SieImportResult::Done;
}

}  // namespace bf
