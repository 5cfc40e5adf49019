// The base checker (see basecheck.h): the record store's check of each file
// block, then the records read through the store in read-only mode and every
// figure computed again the way a rebuild computes it.
#include "bookkeeping/basecheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "bookkeeping/bfdata.h"
#include "recordstore/checker.h"
#include "recordstore/engine.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace bf {

namespace {

// Account1020 is compared with the stored Bet text, so only an account whose number text is
// exactly these four characters feeds the 1020 total.
constexpr const char* Account1020 = "1020";
constexpr int AccountDigits = 4;
constexpr int MonthKeyLen = 7;            // yyyy-mm
constexpr double CentTolerance = 0.005;   // amounts are kept to the cent
// Agrees multiplies this step by the number of sums plus one and by their magnitude. For example,
// 1000 rows over 1 000 000 allow about 0.0018 beyond the cent.
constexpr double Real48Step = 0x1p-39;    // relative rounding of one stored Real48 sum
constexpr const char* RebuildAdvice = " (base rebuild r\xE4ttar detta)";

std::string Amount2(double v) {
    // A value that rounds to zero cents is passed on as exactly 0.0, so a tiny residue from Real48
    // sums is shown like a true zero.
    const double cents = std::round(v * 100.0);
    return text::RealStr(cents == 0.0 ? 0.0 : v, 0);
}

// Stored and computed figures that should agree: equal within a cent plus
// the rounding that `steps` Real48 sums of magnitude up to `scale` can give.
bool Agrees(double stored, double computed, double scale, std::int64_t steps) {
    // For example, with scale 1000 and steps 3 the tolerance is 0.005 + 2^-39·4·1000, about
    // 0.005000007. The cent term dominates unless the sums are very large.
    const double tolerance = CentTolerance + Real48Step * static_cast<double>(steps + 1) * scale;
    return std::fabs(stored - computed) <= tolerance;
}

std::string StoredComputed(const char* what, double stored, double computed) {
    return std::string(what) + " " + Amount2(stored) + ", ber\xE4knat " + Amount2(computed);
}

// Store findings that `base rebuild` mends: the indexes are built anew and
// the data files reorganised; an unfinished update is finished when the
// rebuild opens the block.
bool RebuildMendsStoreFinding(isam::CheckKind kind) {
    using K = isam::CheckKind;
    // A missing, busy or unreadable file, a bad data header or size and an empty journal are left
    // to the user. Every other kind counts as mended by the rebuild.
    switch (kind) {
        case K::MissingFile: case K::FileBusy: case K::Unreadable: case K::DataHeader: case K::DataSize:
        case K::JournalEmpty:
            return false;
        default:
            return true;
    }
}

// Findings after which the engine must not open the block: it would repair
// (write) or could not read it.
bool BlocksOpening(isam::CheckKind kind) {
    using K = isam::CheckKind;
    // The block is then not opened at all, so every figure drawn from it stays at zero and its
    // records and keys are not walked.
    switch (kind) {
        case K::MissingFile: case K::FileBusy: case K::Unreadable: case K::DataHeader: case K::DataInUse:
        case K::DataSize: case K::JournalEmpty: case K::JournalDirty: case K::IndexHeader: case K::IndexSize:
            return true;
        default:
            return false;
    }
}

// Findings after which the index tree cannot be walked safely.
bool BlocksIndexWalk(isam::CheckKind kind) {
    using K = isam::CheckKind;
    // This falls back to BlocksOpening, so every finding that stops opening also stops the index
    // walk.
    switch (kind) {
        case K::PageRef: case K::PageOverfull: case K::PageShared: case K::Unbalanced: case K::TooDeep:
        case K::KeyLength: case K::PageUsedAndFree:
            return true;
        default:
            return BlocksOpening(kind);
    }
}

std::string FileNameOf(const std::string& path) {
    // Only '/' is taken as a separator; a path without one is returned whole.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One file block opened read-only through the record store, after its own
// integrity check.
class Block {
public:
    // Every store finding is copied into `findings`. Any single blocking kind is enough to clear
    // openable or walkable_, whatever the other findings say.
    Block(const std::string& name, std::vector<BaseFinding>& findings) {
        const isam::CheckReport report = isam::CheckFileBlock(name);
        bool openable = true;
        walkable_ = true;
        for (const isam::CheckFinding& f : report.findings) {
            findings.push_back({FileNameOf(f.file), f.what, RebuildMendsStoreFinding(f.kind)});
            openable = openable && !BlocksOpening(f.kind);
            walkable_ = walkable_ && !BlocksIndexWalk(f.kind);
        }
        // block_ stays nullptr, so open() is false and forEachRecord, read and forEachKey do
        // nothing for this block.
        if (!openable) return;
        isam::OpenMode readOnly;
        readOnly.ReadOnly = true;
        isam::OpenFileBlockMode(block_, name, readOnly);
        // A failed read-only open is a finding of its own, marked as not mended by the rebuild,
        // and leaves the block closed as if it were not openable.
        if (!isam::IsamSucceeded) {
            findings.push_back({FileNameOf(name), "kan ej l\xE4sas: " + text::ErrorText(isam::IsamError), false});
            block_ = nullptr;
        }
    }
    ~Block() {
        if (block_ != nullptr) isam::CloseFileBlock(block_);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    bool open() const { return block_ != nullptr; }
    bool indexWalkable() const { return open() && walkable_; }

    // Calls each(record number, record) for every record in use.
    template <typename Rec, typename Each>
    void forEachRecord(Each each) const {
        if (!open()) return;
        // Record numbers run 1..len-1; record 0 is never visited.
        const std::int32_t len = isam::FileLen(block_);
        Rec rec{};
        for (std::int32_t r = 1; r < len; ++r) {
            isam::GetRec(block_, r, &rec);
            // Records whose read fails or whose DataStatus is not 0 are skipped silently. `rec` is
            // reused, so `each` must copy what it keeps.
            if (isam::IsamSucceeded && rec.DataStatus == 0) each(r, rec);
        }
    }

    bool read(std::int32_t r, void* dest) const {
        if (!open()) return false;
        isam::GetRec(block_, r, dest);
        return isam::IsamSucceeded;
    }

    // Calls each(key, record number) for every entry of index 1, in key order.
    template <typename Each>
    void forEachKey(Each each) const {
        if (!indexWalkable()) return;
        // ClearKey sets the walk before the first key, so each NextKey yields the next entry until
        // the store reports failure at the end.
        isam::ClearKey(block_, IndexNr);
        for (;;) {
            std::int32_t r = 0;
            isam::IsamKeyStr key;
            isam::NextKey(block_, IndexNr, r, key);
            if (!isam::IsamSucceeded) break;
            each(std::string(key), r);
        }
    }

private:
    isam::TIsamFileBlock* block_ = nullptr;
    bool walkable_ = false;
};

std::string AccountRef(const std::string& bet, std::int32_t r) {
    return "konto " + bet + " (post " + std::to_string(r) + ")";
}

std::string VoucherRef(const TVerRec& v, std::int32_t r) {
    return "verifikation " + std::to_string(v.verNr) + " (post " + std::to_string(r) + ")";
}

std::string MonthRef(const std::string& month, std::int32_t r) {
    return "m\xE5nad " + month + " (post " + std::to_string(r) + ")";
}

// A blank, '+', 'D' or 'd' is debit; '-', 'K' or 'k' is credit. A row with any other side, such as
// '=', adds to neither the account's debit nor its credit. It still counts positive in the
// voucher's debit and in the totals.
bool IsDebit(char side) { return side == ' ' || side == '+' || side == 'D' || side == 'd'; }
bool IsCredit(char side) { return side == '-' || side == 'K' || side == 'k'; }

// What the vouchers give an account.
struct Posted {
    double debet = 0, kredit = 0;
    // magnitude and rows feed the Agrees tolerance for the account's stored debit and credit.
    double magnitude = 0;  // sum of the rows' magnitudes, for the rounding allowance
    std::int64_t rows = 0;
};

// Sums per group of the signed rows of one month.
struct MonthMovement {
    // kredit holds the sum of negative signed rows, so its values are 0 or below. A credit row of
    // 250 adds -250 here.
    double debet[GroupCount] = {};
    double kredit[GroupCount] = {};
    double magnitude = 0;
    std::int64_t rows = 0;
};

class BaseChecker {
public:
    BaseChecker(int k, BaseCheckReport& report) : k_(k), report_(report) {}

    void run() {
        // The order matters. readInfo supplies info_ for the sum groups, readAccounts fills
        // firstOfNumber_ before the vouchers are posted, and checkTotals needs both the movements
        // from postVouchers and the openings added by checkAccounts. The three blocks close when
        // run returns.
        if (!readInfo()) return;
        Block konto(BaseFileName(KontoFileStem, k_), report_.findings);
        Block vouchers(BaseFileName(VerFileStem, k_), report_.findings);
        Block sums(BaseFileName(SumsFileStem, k_), report_.findings);
        readAccounts(konto);
        checkAccountIndex(konto);
        // The account index is still checked when the voucher file cannot be opened; only the
        // figures are skipped.
        if (!konto.open() || !vouchers.open()) return;  // the figures cannot be computed
        postVouchers(vouchers);
        checkAccounts();
        checkTotals();
        checkMonths(sums);
    }

private:
    void add(const std::string& record, const std::string& text, bool rebuildMends) {
        report_.findings.push_back({record, text, rebuildMends});
    }

    bool readInfo() {
        Block file(DataFileName(BaseFileStem), report_.findings);
        if (!file.open()) return false;
        // Base k is record k of the base file. A read failure or a deleted record ends the check
        // with a single finding.
        if (!file.read(k_, &info_) || info_.DataStatus != 0) {
            add("bokf\xF6ring " + TwoDigits(k_), "finns inte i basfilen", false);
            return false;
        }
        report_.name = info_.namn.str();
        // The name is taken from the record even when its own number disagrees with k, and
        // checking goes on.
        if (info_.bfNr.str() != TwoDigits(k_))
            add("bokf\xF6ring " + TwoDigits(k_), "har numret \"" + info_.bfNr.str() + "\" i sin post", false);
        return true;
    }

    void readAccounts(const Block& konto) {
        konto.forEachRecord<KontoRec>([this](std::int32_t r, const KontoRec& k) {
            accounts_[r] = k;
            bool number = false;
            // An account whose Bet is not an integer is kept in accounts_, so it is still checked
            // and totalled, but no voucher row can reach it.
            const std::int32_t n = IntValue(k.Bet.str(), &number);
            // Rows go to the first account of their number, as the rebuild posts them.
            if (number && !firstOfNumber_.count(n)) firstOfNumber_[n] = r;
        });
    }

    // Every entry's key is its record's account number; every account has one entry.
    void checkAccountIndex(const Block& konto) {
        if (!konto.indexWalkable()) return;
        // entries counts index keys per record number, so a record missing from the index ends
        // with 0 and one keyed twice with 2.
        std::map<std::int32_t, int> entries;
        konto.forEachKey([&](const std::string& key, std::int32_t r) {
            ++entries[r];
            const auto it = accounts_.find(r);
            if (it == accounts_.end()) {
                add("kontoindex", "nyckeln \"" + key + "\" pekar p\xE5 post " + std::to_string(r) +
                                      " som inte \xE4r i bruk", true);
            } else if (it->second.Bet.str() != key) {
                add(AccountRef(it->second.Bet.str(), r),
                    "indexnyckeln \xE4r \"" + key + "\" men kontot har numret \"" + it->second.Bet.str() + "\"", true);
            }
        });
        for (const auto& [r, k] : accounts_) {
            // For example, two accounts both numbered 1910 each need their own entry; only a count
            // other than 1 per record is reported.
            const int n = entries.count(r) ? entries.at(r) : 0;
            if (n != 1)
                add(AccountRef(k.Bet.str(), r), "har " + std::to_string(n) + " indexnycklar i st\xE4llet f\xF6r 1", true);
        }
    }

    void postVouchers(const Block& vouchers) {
        vouchers.forEachRecord<TVerRec>([this](std::int32_t r, const TVerRec& v) {
            // The voucher is counted before its row count is checked, so a voucher with a bad
            // count still counts against verAntal.
            ++voucherCount_;
            const std::string ref = VoucherRef(v, r);
            const int n = v.konto[0];
            // The row count is in konto[0]. A voucher outside 1..MaxVoucherRows contributes
            // nothing beyond its count.
            if (n < 1 || n > MaxVoucherRows) {
                add(ref, "har " + std::to_string(n) + " rader (1..100 till\xE5tna)", false);
                return;
            }
            // The month key is the first seven characters of the date, yyyy-mm.
            const std::string month = v.datum.str().substr(0, MonthKeyLen);
            // firstMonth_ is the month of the first voucher met in record order, not necessarily
            // the earliest date.
            if (firstMonth_.empty()) firstMonth_ = month;
            double debit = 0, credit = 0, magnitude = 0;
            for (int row = 1; row <= n; ++row) {
                const double a = Amount(v.belopp[row]);
                const char side = v.sida[row];
                magnitude += std::fabs(a);
                // s is the row's signed amount: negative for a credit row. For example, a credit
                // row of 250 gives s = -250 and a debit row of 250 gives 250.
                const double s = IsCredit(side) ? -a : a;
                (IsCredit(side) ? credit : debit) += a;
                // Rows are matched on the account number alone, to the lowest record with that
                // number. A row whose account is missing still counts in the voucher's own balance
                // above.
                const auto first = firstOfNumber_.find(v.konto[row]);
                if (first == firstOfNumber_.end()) {
                    add(ref, "rad " + std::to_string(row) + ": kontot " + text::IntStrZero(v.konto[row], AccountDigits) +
                                 " finns inte", false);
                    continue;  // the rebuild skips such a row too
                }
                const KontoRec& k = accounts_.at(first->second);
                Posted& p = posted_[first->second];
                if (IsDebit(side)) p.debet += a;
                if (IsCredit(side)) p.kredit += a;
                p.magnitude += std::fabs(a);
                ++p.rows;
                const std::string bet = k.Bet.str();
                // The sum group comes from SumGroupOf on the Bet text and the base's group
                // definitions in info_.
                const int g = SumGroupOf(bet, info_);
                if (bet == Account1020) sum1020_ += s;
                sumAlla_ += s;
                movement_[g] += s;
                movementMagnitude_ += std::fabs(s);
                // The month sides follow the sign of s, not the row's side. A debit row of -30
                // gives s = -30 and lands in kredit.
                MonthMovement& m = months_[month];
                (s < 0 ? m.kredit[g] : m.debet[g]) += s;
                m.magnitude += std::fabs(s);
                ++m.rows;
            }
            // The balance uses the unsigned debit and credit sums over all n rows, with the rows'
            // total magnitude as scale.
            if (!Agrees(debit, credit, magnitude, n))
                add(ref, "balanserar inte: debet " + Amount2(debit) + ", kredit " + Amount2(credit), false);
        });
    }

    void checkAccounts() {
        for (const auto& [r, k] : accounts_) {
            const std::string ref = AccountRef(k.Bet.str(), r);
            // An account without rows is compared with a zero Posted, so its stored debit and
            // credit must be within a cent of 0.
            const Posted p = posted_.count(r) ? posted_.at(r) : Posted{};
            const double debet = Amount(k.debet), kredit = Amount(k.kredit), in = Amount(k.inSaldo);
            if (!Agrees(debet, p.debet, p.magnitude, p.rows))
                add(ref, StoredComputed("debet", debet, p.debet) + " ur verifikationerna", true);
            if (!Agrees(kredit, p.kredit, p.magnitude, p.rows))
                add(ref, StoredComputed("kredit", kredit, p.kredit) + " ur verifikationerna", true);
            // The closing balance uses the stored debit and credit, not the posted ones. For
            // example, opening 100, debit 50 and credit -20 give 100 + 50 - 20 = 130.
            const double closing = in + std::fabs(debet) - std::fabs(kredit);
            if (!Agrees(Amount(k.utSaldo), closing, std::fabs(in) + std::fabs(debet) + std::fabs(kredit), 1))
                add(ref, StoredComputed("utg\xE5\x65nde saldo", Amount(k.utSaldo), closing) +
                             " (ing\xE5\x65nde + debet - kredit)", true);
            const std::string bet = k.Bet.str();
            const int g = SumGroupOf(bet, info_);
            // Every account in use adds its opening balance, including accounts whose Bet is not
            // an integer and duplicates of a number. The totals thus become opening plus movement.
            if (bet == Account1020) sum1020_ += in;
            sumAlla_ += in;
            opening_[g] += in;
            openingMagnitude_ += std::fabs(in);
        }
    }

    void checkTotals() {
        const std::string ref = "bokf\xF6ring " + TwoDigits(k_);
        // One allowance covers all base totals: the magnitudes of all openings and movements, over
        // one sum per account plus one per posted row.
        const double scale = openingMagnitude_ + movementMagnitude_;
        const std::int64_t steps = static_cast<std::int64_t>(accounts_.size()) + voucherRows();
        if (!Agrees(info_.sum1020, sum1020_, scale, steps))
            add(ref, StoredComputed("summa 1020", info_.sum1020, sum1020_), true);
        if (!Agrees(info_.sumAlla, sumAlla_, scale, steps))
            add(ref, StoredComputed("summa alla", info_.sumAlla, sumAlla_), true);
        for (int g = 0; g < GroupCount; ++g) {
            const std::string group = "grupp " + std::to_string(g) + ": ";
            if (!Agrees(info_.grpInSaldo[g], opening_[g], scale, steps))
                add(ref, group + StoredComputed("ing\xE5\x65nde", info_.grpInSaldo[g], opening_[g]), true);
            if (!Agrees(info_.grpRorelse[g], movement_[g], scale, steps))
                add(ref, group + StoredComputed("r\xF6relse", info_.grpRorelse[g], movement_[g]), true);
        }
        // verAntal is compared exactly with every voucher record in use, including vouchers whose
        // row count was refused.
        if (info_.verAntal != voucherCount_)
            add(ref, "antal verifikationer " + std::to_string(info_.verAntal) + ", ber\xE4knat " +
                         std::to_string(voucherCount_), true);
    }

    std::int64_t voucherRows() const {
        std::int64_t n = 0;
        // Only rows that reached an existing account are counted here, since only those were added
        // to months_.
        for (const auto& [month, m] : months_) n += m.rows;
        return n;
    }

    // Month records against the vouchers of their months; the movements of a
    // month are booked when the base is closed, so the months from the first
    // voucher's on are checked.
    void checkMonths(const Block& sums) {
        std::map<std::string, std::int32_t> records;
        sums.forEachRecord<TGruppRec>([&](std::int32_t r, const TGruppRec& rec) {
            const std::string month = rec.manad.str();
            // A month held by several records maps to the one with the highest record number.
            records[month] = r;
            // With no vouchers at all no month is checked; months before firstMonth_ are
            // string-compared as yyyy-mm and skipped.
            if (firstMonth_.empty() || month < firstMonth_) return;
            // A month record without vouchers is compared with zeros, so any booked figure in it
            // is reported.
            const MonthMovement m = months_.count(month) ? months_.at(month) : MonthMovement{};
            for (int g = 0; g < GroupCount; ++g) {
                const std::string group = "grupp " + std::to_string(g) + ": ";
                if (!Agrees(Amount(rec.debet[g]), m.debet[g], m.magnitude, m.rows))
                    add(MonthRef(month, r), group + StoredComputed("debet", Amount(rec.debet[g]), m.debet[g]) +
                                                " ur m\xE5nadens verifikationer", false);
                if (!Agrees(Amount(rec.kredit[g]), m.kredit[g], m.magnitude, m.rows))
                    add(MonthRef(month, r), group + StoredComputed("kredit", Amount(rec.kredit[g]), m.kredit[g]) +
                                                " ur m\xE5nadens verifikationer", false);
            }
        });
        // months_ is ordered by yyyy-mm, so rbegin() is the latest month with vouchers. It may
        // lack a record; "post 0" in the reference means no record.
        for (const auto& [month, m] : months_) {
            // The month of the last vouchers is booked at the next close.
            if (!records.count(month) && month != months_.rbegin()->first)
                add(MonthRef(month, 0), "saknas, men m\xE5naden har verifikationer", false);
        }
        // The month index is walked only when the sums block opened without a finding that blocks
        // the walk.
        if (!sums.indexWalkable()) return;
        std::map<std::int32_t, int> entries;
        sums.forEachKey([&](const std::string& key, std::int32_t r) {
            ++entries[r];
            TGruppRec rec{};
            // Each key's record is read again, since records holds only one record number per
            // month.
            if (!sums.read(r, &rec) || rec.DataStatus != 0) {
                add("m\xE5nadsindex", "nyckeln \"" + key + "\" pekar p\xE5 post " + std::to_string(r) +
                                         " som inte \xE4r i bruk", true);
            } else if (rec.manad.str() != key) {
                add(MonthRef(rec.manad.str(), r), "indexnyckeln \xE4r \"" + key + "\"", true);
            }
        });
        // Only the record kept per month in records has its entry count checked.
        for (const auto& [month, r] : records) {
            const int n = entries.count(r) ? entries.at(r) : 0;
            if (n != 1)
                add(MonthRef(month, r), "har " + std::to_string(n) + " indexnycklar i st\xE4llet f\xF6r 1", true);
        }
    }

    int k_;
    BaseCheckReport& report_;
    TBfInfoRec info_{};
    std::map<std::int32_t, KontoRec> accounts_;           // by record number
    std::map<std::int32_t, std::int32_t> firstOfNumber_;  // account number -> first record
    // Keyed by account record number; accounts without rows have no entry.
    std::map<std::int32_t, Posted> posted_;
    // Keyed by yyyy-mm; only rows that reached an account are in it.
    std::map<std::string, MonthMovement> months_;
    std::string firstMonth_;
    std::int32_t voucherCount_ = 0;
    // These start as movements from postVouchers; checkAccounts then adds the opening balances.
    double sum1020_ = 0, sumAlla_ = 0;
    // Indexed by the group number from SumGroupOf, 0..GroupCount-1.
    double opening_[GroupCount] = {};
    double movement_[GroupCount] = {};
    double openingMagnitude_ = 0, movementMagnitude_ = 0;
};

}  // namespace

// With no findings this is true, as is sound().
bool BaseCheckReport::rebuildMendsAll() const {
    return std::all_of(findings.begin(), findings.end(), [](const BaseFinding& f) { return f.rebuildMends; });
}

bool BasesInUse(std::vector<int>& bases, std::string& why) {
    bases.clear();
    std::vector<BaseFinding> findings;
    Block file(DataFileName(BaseFileStem), findings);
    if (!file.open()) {
        // Without a finding the reason is the store's last error text; otherwise it is the first
        // finding's text.
        why = findings.empty() ? text::ErrorText(isam::IsamError) : findings.front().text;
        return false;
    }
    file.forEachRecord<TBfInfoRec>([&bases](std::int32_t r, const TBfInfoRec&) {
        // Only records 1..MaxBases that are in use are listed, in record order.
        if (r >= 1 && r <= MaxBases) bases.push_back(r);
    });
    return true;
}

BaseCheckReport CheckBase(int k) {
    BaseCheckReport report;
    // The base number is set before run, so a report that stops early at readInfo still names its
    // base.
    report.base = k;
    BaseChecker(k, report).run();
    return report;
}

}  // namespace bf
