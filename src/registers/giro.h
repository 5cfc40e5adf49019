// The giro registers' data: the giro files "giroP" (plusgiro and postgiro
// forms) and "giroB" (bankgiro forms) with their shared record buffer, and
// the rules the three giro dialogs and the command line share: the key of a
// form (payee and littera, unique), the list line, the modulus-10 check
// digit of giro numbers, the limits of each field, and how a filled-in form
// is checked and copied into the buffer.
#pragma once

#include <cstdint>
#include <string>

#include "registers/records.h"
#include "registers/registerfile.h"

namespace registers {

// Adding is refused when more records than this are in use: at most 199 forms a file.
constexpr std::int32_t MaxUsedGiroRecords = 198;
constexpr const char* EmptyPayee = "XXX";
constexpr std::size_t GiroLineNumberWidth = 16;
// The dialogs' edit limits; the stored texts are cut to the record's capacities.
constexpr std::size_t GiroMessageEditLimit = 1201;
constexpr std::size_t GiroAddressEditLimit = 321;
constexpr std::int32_t GiroAmountStep = 5;
constexpr int MaxGiroCopies = 99;

// "giroP" for the kinds 0..2, "giroB" for 3 and 4.
std::string GiroFileStem(Tgirotyp kind);
// The largest amount the dialog of a kind takes, in whole kronor.
std::int32_t GiroAmountMax(Tgirotyp kind);
// The name of a kind as the menu and the command line give it.
std::string GiroKindName(Tgirotyp kind);
bool GiroKindFromName(const std::string& name, Tgirotyp& kind);

// The modulus-10 (Luhn) test over the digits of a text; every other
// character is skipped. An empty text, or one without digits, passes.
bool CheckDigitValid(const std::string& number);

// Payee cut to 30, then "_" and the littera when there is one, cut to 30.
std::string GiroKey(const std::string& payee, const std::string& littera);
std::string GiroKey(const TGiroRec& r);
// The register line: the giro number padded with full stops to 16, a
// blank, the payee and "_" with the littera when there is one.
std::string GiroRegLine(const TGiroRec& r);
// "Girot \"<payee>_<littera>\", raderad..."
std::string GiroDeletedText(const TGiroRec& r);
// The stored amount as a number; 0 when it is not one.
std::int32_t GiroAmount(const TGiroRec& r);

// A form as the dialog's controls hold it (texts Windows-1252, lines CR LF).
struct GiroFormInput {
    std::string referens;
    std::string tillG;
    std::string mottagare;
    std::string lnr;
    std::string egetKonto;
    std::string gtxt;
    std::string gadrtxt;
    std::int32_t amount = 0;
};

GiroFormInput GiroFormFromRecord(const TGiroRec& r);
// Copies the controls into the record: the texts cut to their capacities,
// the reference only on postgiro forms, the amount as digits or empty for 0.
void GiroFormToRecord(const GiroFormInput& in, Tgirotyp kind, TGiroRec& r);

// The field the user is sent back to when a form is refused.
enum class GiroField { None, Payee, Number, OwnAccount, Amount };

class GiroStore;

// The check on OK: the key must not be in the file for another record
// than `editing` (the record being changed, 0 for a new one), and both giro
// numbers must be empty or pass the check digit test. On refusal, message
// holds the dialog's words (Windows-1252) and field the control to fix.
bool ValidateGiroForm(GiroStore& store, const GiroFormInput& in, std::string& message, GiroField& field,
                      std::int32_t editing = 0);

class GiroStore {
public:
    GiroStore();

    TGiroRec Giro{};  // the shared giro buffer

    bool OpenGiroFile(Tgirotyp kind);
    void CloseGiroFile();
    bool isOpen() const { return file_.isOpen(); }
    Tgirotyp kind() const { return kind_; }
    void ClearGiroBuffer();
    void GiroFixtSelect(isam::FixtRtnTypes FixtRtn, const std::string& sStri, std::int32_t& Rc, bool& Exst,
                        bool& FileEnd);
    bool GiroAddRec(bool recs, std::int32_t& dRec);
    bool GiroPutRec(std::int32_t dRec);
    bool GiroDelRec(isam::FixtRtnTypes delRtn, const std::string& sStri, std::int32_t dRec, bool recs);
    bool full() const;
    // True when another record than `except` holds the key.
    bool keyTaken(const std::string& key, std::int32_t except = 0) {
        const std::int32_t r = file_.findKey(key);
        return r != 0 && r != except;
    }
    RegisterFile& file() { return file_; }

private:
    RegisterFile file_;
    Tgirotyp kind_ = plusgiro;
};

// The program's giro file and buffer.
GiroStore& Giros();

}  // namespace registers
