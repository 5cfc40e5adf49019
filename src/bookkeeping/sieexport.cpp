// Export of the open base as an accountants' exchange file (see sieexport.h).
#include "bookkeeping/sieexport.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bookkeeping/bfdata.h"
#include "bookkeeping/fixtwalk.h"
#include "bookkeeping/siefile.h"
#include "progress/counters.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace bf {

namespace {

constexpr const char* ProgramName = "bokf\xF6ringstulo";
constexpr const char* ProgramVersion = "2024";
// The text is first written to fileName plus this suffix and then renamed, so the target is
// replaced only by a file written to the end.
constexpr const char* WorkSuffix = ".tmp";
constexpr int CounterLines = 3;
constexpr int MessageLineOnly = 1;
constexpr int NoBaseOpen = 39;  // "Databas ej vald/ datafiler saknas!"
constexpr int AccountDigits = 4;

std::string A(const char* utf8) { return text::Utf8ToAnsi(utf8); }

void Report(const std::string& ansi) {
    text::SetLastMessage(ansi);
    text::MsgCode(MessageLineOnly);
}

// The account's class: its first digit, 0 when it has none.
int AccountClass(const std::string& bet) { return !bet.empty() && bet[0] >= '0' && bet[0] <= '9' ? bet[0] - '0' : 0; }

// Accounts of classes 3 to 8 are result accounts: they get #RES instead of #UB, and #IB only when
// their opening balance is non-zero.
bool IsResultClass(int c) { return c >= 3 && c <= 8; }

// The account type of a class, or 0 for the classes outside 1..8.
char AccountType(int c) {
    if (c == 1) return 'T';
    if (c == 2) return 'S';
    if (c == 3) return 'I';
    if (c >= 4 && c <= 8) return 'K';
    return 0;
}

// The stored Real48 becomes a double, then whole cents, then the file's amount text.
std::string AmountText(const Real48& r) { return sie::CentsText(sie::ToCents(bf::Amount(r))); }

// Collects a file's lines in code page 437 with CR LF.
class SieWriter {
public:
    // Lines are converted from Windows-1252 to code page 437, which matches the "#FORMAT PC8" line
    // of the head.
    void line(const std::string& ansi) { text_ += text::AnsiToOem437(ansi) + sie::LineEnd; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

std::vector<KontoRec> AllAccounts() {
    std::vector<KontoRec> accounts;
    // At each step the walk leaves the current account in Konto, so each one is copied into the
    // vector before the next step.
    registers::WalkFixt(KontoSelect, [&accounts](std::int32_t) { accounts.push_back(Konto); });
    return accounts;
}

void WriteHead(SieWriter& w, const std::string& from, const std::string& to) {
    std::string today;
    sie::SieDateFromIso(TodayText(), today);
    w.line("#FLAGGA 0");
    w.line("#PROGRAM " + sie::FieldText(ProgramName) + " " + ProgramVersion);
    w.line("#FORMAT PC8");
    w.line("#GEN " + today);
    w.line("#SIETYP 4");
    w.line("#FNAMN " + sie::FieldText(BfInfo.namn.str()));
    // The period dates have already been converted to the file's date form by ExportSie.
    w.line("#RAR 0 " + from + " " + to);
}

void WriteAccounts(SieWriter& w, const std::vector<KontoRec>& accounts) {
    for (const KontoRec& k : accounts) {
        const std::string bet = sie::FieldText(k.Bet.str());
        w.line("#KONTO " + bet + " " + sie::FieldText(k.KTxt.str()));
        // Only classes 1 to 8 get a #KTYP line; for example, "2440" is class 2 and type 'S', and a
        // number that does not start with a digit gets none.
        if (const char type = AccountType(AccountClass(k.Bet.str())); type != 0)
            w.line("#KTYP " + bet + " " + std::string(1, type));
    }
    for (const KontoRec& k : accounts) {
        const std::string bet = sie::FieldText(k.Bet.str());
        const bool result = IsResultClass(AccountClass(k.Bet.str()));
        // An account of class 3 with an opening balance of 0.00 gets only its #RES line, while a
        // class 1 account always gets #IB.
        if (!result || sie::ToCents(bf::Amount(k.inSaldo)) != 0) w.line("#IB 0 " + bet + " " + AmountText(k.inSaldo));
        w.line((result ? "#RES 0 " : "#UB 0 ") + bet + " " + AmountText(k.utSaldo));
    }
}

// Writes one voucher; false (with the reason) when its date is not a date.
bool WriteVoucher(SieWriter& w, const TVerRec& v, std::string& why) {
    std::string date;
    // One voucher without a valid date stops the whole export, and no file is written.
    if (!sie::SieDateFromIso(v.datum.str(), date)) {
        why = A("Verifikation ") + std::to_string(v.verNr) + A(" har inget giltigt datum (\"") + v.datum.str() +
              A("\"), ingen SIE-fil skriven!");
        return false;
    }
    w.line("#VER " + std::string(SieVoucherSeries) + " " + std::to_string(v.verNr) + " " + date + " " +
           sie::FieldText(v.verText.str()));
    w.line("{");
    // RowCount clamps the row count to 0..100, so a damaged count cannot read outside the arrays.
    for (int r = 1; r <= RowCount(v); ++r) {
        const double amount = bf::Amount(v.belopp[r]);
        // Amounts are stored as entered, and the side gives the sign: 125.50 on a credit row is
        // written as -12550 cents.
        const bool credit = v.sida[r] == '-' || v.sida[r] == 'K' || v.sida[r] == 'k';
        const std::int64_t cents = sie::ToCents(credit ? -amount : amount);
        // The account number is zero-padded to four digits, followed by an empty object list.
        w.line("   #TRANS " + text::IntStrZero(v.konto[r], AccountDigits) + " {} " + sie::CentsText(cents));
    }
    w.line("}");
    return true;
}

bool WriteVouchers(SieWriter& w, int& count, std::string& why) {
    // This is the total shown in the counter, or 0 when no voucher file is open.
    const std::int32_t inUse = VerFile ? isam::UsedRecs(VerFile) : 0;
    bool ok = true;
    registers::WalkFixt(VerSelect, [&](std::int32_t) {
        // After a failure or a cancellation, the callback returns at once for every remaining
        // voucher.
        if (!ok) return;
        ok = WriteVoucher(w, Ver, why);
        if (!ok) return;
        ++count;
        settings::CounterText(2, "Verifikation " + text::IntStr(count, 4) + " [" + text::IntStr(inUse, 4) + "]");
        // Cancellation is checked after each written voucher, and it leaves `why` set so that no
        // file is written.
        if (settings::CounterCancelled()) {
            why = A("SIE-exporten avbruten, ingen fil skriven");
            ok = false;
        }
    });
    return ok;
}

// Writes the text under a work name and renames it into place.
bool WriteFile(const std::string& fileName, const std::string& content, std::string& why) {
    const std::string work = fileName + WorkSuffix;
    // errno is cleared so that the code put into the message reflects this write alone.
    errno = 0;
    {
        std::ofstream out(work, std::ios::binary | std::ios::trunc);
        // The write and the flush run only while the stream is good; any failure removes the work
        // file and reports errno padded to three digits.
        if (out) out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (out) out.flush();
        if (!out) {
            const int error = errno;
            std::remove(work.c_str());
            why = A("Kan ej skriva SIE-filen \"") + text::Utf8ToAnsi(fileName) + "\" " + text::IntStrZero(error, 3);
            return false;
        }
    }
    // When the rename fails, the work file is removed and the target stays as it was.
    if (std::rename(work.c_str(), fileName.c_str()) != 0) {
        const int error = errno;
        std::remove(work.c_str());
        why = A("Kan ej skriva SIE-filen \"") + text::Utf8ToAnsi(fileName) + "\" " + text::IntStrZero(error, 3);
        return false;
    }
    return true;
}

}  // namespace

bool ExportSie(const std::string& fileName) {
    if (!BaseOpen) {
        text::MsgCode(NoBaseOpen);
        return false;
    }
    std::string from, to;
    // Both period dates must convert before the counter opens, since the #RAR line needs them.
    if (!sie::SieDateFromIso(BfInfo.fromDatum.str(), from) || !sie::SieDateFromIso(BfInfo.tomDatum.str(), to)) {
        Report(A("Bokföringens period ska vara två datum åååå-mm-dd (ändra bokföringens uppgifter), ingen SIE-fil skriven!"));
        return false;
    }
    settings::OpenFormCounter(settings::CounterMainWindow(), CounterLines, "SIE-export " + text::Utf8ToAnsi(fileName));
    SieWriter w;
    WriteHead(w, from, to);
    const std::vector<KontoRec> accounts = AllAccounts();
    WriteAccounts(w, accounts);
    int vouchers = 0;
    std::string why;
    // The short circuit writes the file only when every voucher was written; the counter is closed
    // in both cases.
    const bool written = WriteVouchers(w, vouchers, why) && WriteFile(fileName, w.text(), why);
    settings::CloseCounter();
    if (!written) {
        Report(why);
        return false;
    }
    Report(A("SIE-export klar: ") + std::to_string(accounts.size()) + " konton, " + std::to_string(vouchers) +
           " verifikationer till " + text::Utf8ToAnsi(fileName));
    return true;
}

}  // namespace bf
