// The four record types of a bookkeeping base as they are stored: the base
// information (BfTulo), an account (Konto<nn>), a voucher (Bf<nn>) and the
// sum-group totals of one month (BfSums<nn>). Packed little-endian layouts;
// texts are Windows-1252. Every record starts with the Int32 status word,
// 0 for a record in use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bookkeeping/real48.h"
#include "text/shortstring.h"

namespace bf {

constexpr int GroupCount = 9;        // sum groups 0 ("Övriga") to 8
constexpr int MaxVoucherRows = 100;  // rows 1..100; element 0 holds count and balance
// The account whose opening balance and postings the base also totals on
// their own (TBfInfoRec::sum1020).
constexpr const char* TotalAccount = "1020";
// More accounts in use than this: no further account is added.
constexpr std::int32_t MaxAccountsBeforeAdd = 253;
constexpr int VoucherSlots = MaxVoucherRows + 1;

constexpr std::int32_t InfoRecLen = 3552;
constexpr std::int32_t KontoRecLen = 73;
constexpr std::int32_t VerRecLen = 952;
constexpr std::int32_t GruppRecLen = 174;

#pragma pack(push, 1)

// One record per base; its record number in BfTulo is the base number 1..8.
struct TBfInfoRec {
    std::int32_t DataStatus;
    text::ShortString<2> bfNr;             // base number, two digits
    text::ShortString<26> namn;            // name or company
    text::ShortString<10> fromDatum;       // period start, yyyy-mm-dd
    text::ShortString<10> tomDatum;        // period end, yyyy-mm-dd
    double sum1020;                        // everything posted on account 1020
    double sumAlla;                        // everything posted (0 when consistent)
    double grpRorelse[GroupCount];         // signed movement per group since the last reset
    double grpInSaldo[GroupCount];         // opening balance per group
    std::int32_t verAntal;                 // vouchers entered; the next gets verAntal + 1
    text::ShortString<255> grpDef[GroupCount];  // 0: group name "Övriga"; 1..8: account lists
    text::CharArray<1025> backupDir;       // folder of the last backup copy
    std::uint8_t pad[3];
};

// One account of the chart of accounts.
struct KontoRec {
    std::int32_t DataStatus;
    text::ShortString<4> Bet;     // account number, four digits; index key
    text::ShortString<8> KTxt;    // account name
    text::ShortString<23> Secret; // bank or giro number, free text
    char dkCh;                    // default side: '+', '-' or blank
    Real48 budget;
    Real48 inSaldo;
    Real48 utSaldo;               // inSaldo + |debet| - |kredit|
    Real48 debet;
    Real48 kredit;
};

// One voucher of up to 100 rows.
struct TVerRec {
    std::int32_t DataStatus;
    std::int16_t verNr;
    text::ShortString<25> verText;
    text::ShortString<10> datum;          // day of entry, yyyy-mm-dd
    std::int16_t konto[VoucherSlots];     // [0] row count; [1..n] account numbers
    Real48 belopp[VoucherSlots];          // [0] running balance; [1..n] amounts as entered
    char sida[VoucherSlots];              // [1..n] '+' debit or '-' credit; [0] unused
};

// The sum-group totals of one calendar month.
struct TGruppRec {
    std::int32_t DataStatus;
    text::ShortString<7> manad;    // yyyy-mm; index key
    Real48 debet[GroupCount];      // positive movements booked in this month
    Real48 kredit[GroupCount];     // negative movements (a negative number)
    Real48 saldo[GroupCount];      // opening + movement at the last close in this month
};

#pragma pack(pop)

static_assert(sizeof(TBfInfoRec) == InfoRecLen);
static_assert(offsetof(TBfInfoRec, bfNr) == 4);
static_assert(offsetof(TBfInfoRec, namn) == 7);
static_assert(offsetof(TBfInfoRec, fromDatum) == 34);
static_assert(offsetof(TBfInfoRec, tomDatum) == 45);
static_assert(offsetof(TBfInfoRec, sum1020) == 56);
static_assert(offsetof(TBfInfoRec, sumAlla) == 64);
static_assert(offsetof(TBfInfoRec, grpRorelse) == 72);
static_assert(offsetof(TBfInfoRec, grpInSaldo) == 144);
static_assert(offsetof(TBfInfoRec, verAntal) == 216);
static_assert(offsetof(TBfInfoRec, grpDef) == 220);
static_assert(offsetof(TBfInfoRec, backupDir) == 2524);
static_assert(offsetof(TBfInfoRec, pad) == 3549);

static_assert(sizeof(KontoRec) == KontoRecLen);
static_assert(offsetof(KontoRec, Bet) == 4);
static_assert(offsetof(KontoRec, KTxt) == 9);
static_assert(offsetof(KontoRec, Secret) == 18);
static_assert(offsetof(KontoRec, dkCh) == 42);
static_assert(offsetof(KontoRec, budget) == 43);
static_assert(offsetof(KontoRec, inSaldo) == 49);
static_assert(offsetof(KontoRec, utSaldo) == 55);
static_assert(offsetof(KontoRec, debet) == 61);
static_assert(offsetof(KontoRec, kredit) == 67);

static_assert(sizeof(TVerRec) == VerRecLen);
static_assert(offsetof(TVerRec, verNr) == 4);
static_assert(offsetof(TVerRec, verText) == 6);
static_assert(offsetof(TVerRec, datum) == 32);
static_assert(offsetof(TVerRec, konto) == 43);
static_assert(offsetof(TVerRec, belopp) == 245);
static_assert(offsetof(TVerRec, sida) == 851);

static_assert(sizeof(TGruppRec) == GruppRecLen);
static_assert(offsetof(TGruppRec, manad) == 4);
static_assert(offsetof(TGruppRec, debet) == 12);
static_assert(offsetof(TGruppRec, kredit) == 66);
static_assert(offsetof(TGruppRec, saldo) == 120);

// The code-page fix applied after every read: the named text fields that hold
// OEM-coded letters (files of older versions) are converted to Windows-1252.
// Keys other than Bet and the remaining fields are left as they are.
void FixCodePage(TBfInfoRec& r);
void FixCodePage(KontoRec& r);
void FixCodePage(TVerRec& r);
inline void FixCodePage(TGruppRec&) {}  // month records hold no text

// Row count of a voucher, clamped to 0..100 so that a damaged record never
// sends a caller outside the arrays.
int RowCount(const TVerRec& v);

}  // namespace bf
