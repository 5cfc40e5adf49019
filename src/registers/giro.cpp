// The giro files, the key and line of a form, the check digit, and the
// check and copy of a filled-in form.
#include "registers/giro.h"

#include <cstring>
#include <limits>

#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace registers {

namespace {
// The code passed to MsgCode so that GiroDelRec's deletion notice goes only to the message line.
constexpr int MessageLineOnly = 1;
// The postgiro dialog takes at most 9999 kronor. Every other kind, bankgiro included, takes 999999
// (see GiroAmountMax).
constexpr std::int32_t PlusgiroAmountMax = 999999;
constexpr std::int32_t PostgiroAmountMax = 9999;
}  // namespace

// Kinds up to postgiro1 in the enumeration's order share "giroP", and every later kind goes to
// "giroB".
std::string GiroFileStem(Tgirotyp kind) { return kind <= postgiro1 ? "giroP" : "giroB"; }

std::int32_t GiroAmountMax(Tgirotyp kind) { return kind == postgiro ? PostgiroAmountMax : PlusgiroAmountMax; }

std::string GiroKindName(Tgirotyp kind) {
    switch (kind) {
        case plusgiro: return "plusgiro";
        case postgiro: return "postgiro";
        case bankgiro: return "bankgiro";
        // Other kinds have no name. GiroKindFromName tries only the three named kinds, so it never
        // yields one of them.
        default: return "";
    }
}

bool GiroKindFromName(const std::string& name, Tgirotyp& kind) {
    for (Tgirotyp k : {plusgiro, postgiro, bankgiro})
        if (name == GiroKindName(k)) {
            kind = k;
            return true;
        }
    return false;
}

// Digits are weighted 1, 2, 1, ... from the right, and a doubled digit above 9 counts as the
// product minus 9. Example "18": 8×1 = 8, 1×2 = 2, sum 10, valid.
bool CheckDigitValid(const std::string& number) {
    int sum = 0;
    int weight = 1;
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
        // A skipped character does not advance the weight, so "1-8" is tested like "18".
        if (*it < '0' || *it > '9') continue;
        int product = (*it - '0') * weight;
        if (product > 9) product -= 9;
        sum += product;
        weight = 3 - weight;
    }
    return sum % 10 == 0;
}

std::string GiroKey(const std::string& payee, const std::string& littera) {
    std::string key = Cut(payee, RegisterKeyLen);
    const std::string l = Cut(littera, RegisterKeyLen);
    // The littera is joined with "_" and the whole is cut again, so when the payee already fills
    // the key length the littera is cut away entirely.
    if (!l.empty()) key = Cut(key + "_" + l, RegisterKeyLen);
    return key;
}

std::string GiroKey(const TGiroRec& r) { return GiroKey(r.Mottagare.str(), r.Lnr.str()); }

std::string GiroRegLine(const TGiroRec& r) {
    std::string line = text::PadRight(r.TillG.str(), '.', static_cast<int>(GiroLineNumberWidth)) + " " +
                       r.Mottagare.str();
    if (!r.Lnr.empty()) line += "_" + r.Lnr.str();
    return line;
}

std::string GiroDeletedText(const TGiroRec& r) {
    return "Girot \"" + r.Mottagare.str() + "_" + r.Lnr.str() + "\", raderad...";
}

std::int32_t GiroAmount(const TGiroRec& r) {
    const std::string s = r.AttBetala.str();
    if (s.empty()) return 0;
    std::int64_t v = 0;
    for (char c : s) {
        // An empty text, any non-digit (a sign or a decimal point) or a value beyond the int32
        // range gives 0: "150" gives 150, "1.50" gives 0.
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
        // v is checked after each digit, so it stays below ten times the int32 maximum and the
        // 64-bit sum cannot overflow.
        if (v > std::numeric_limits<std::int32_t>::max()) return 0;
    }
    return static_cast<std::int32_t>(v);
}

GiroFormInput GiroFormFromRecord(const TGiroRec& r) {
    GiroFormInput in;
    in.referens = r.Referens.str();
    in.tillG = r.TillG.str();
    in.mottagare = r.Mottagare.str();
    in.lnr = r.Lnr.str();
    in.egetKonto = r.EgetKonto.str();
    in.gtxt = r.gtxt.str();
    in.gadrtxt = r.gadrtxt.str();
    in.amount = GiroAmount(r);
    return in;
}

void GiroFormToRecord(const GiroFormInput& in, Tgirotyp kind, TGiroRec& r) {
    // The reference is written only for postgiro; on other kinds the record keeps what it already
    // held.
    if (kind == postgiro) r.Referens.set(in.referens);
    r.TillG.set(in.tillG);
    r.Mottagare.set(in.mottagare);
    r.EgetKonto.set(in.egetKonto);
    r.Lnr.set(in.lnr);
    r.gtxt.set(in.gtxt);
    r.gadrtxt.set(in.gadrtxt);
    // An amount of 0 is stored as an empty text, which GiroAmount reads back as 0.
    r.AttBetala.set(in.amount != 0 ? std::to_string(in.amount) : std::string());
}

bool ValidateGiroForm(GiroStore& store, const GiroFormInput& in, std::string& message, GiroField& field,
                      std::int32_t editing) {
    // The checks run in order and stop at the first refusal: the key, then the giro number, then
    // the own account.
    const std::string key = GiroKey(in.mottagare, in.lnr);
    // editing excludes the record being changed, so saving a form again under its own key is
    // accepted.
    if (store.keyTaken(key, editing)) {
        message = "Mottagare och littera finns redan registrerad. \"" + key + "\"" +
                  text::Utf8ToAnsi(" Måste vara unik.");
        field = GiroField::Payee;
        return false;
    }
    for (const auto& [number, which] : {std::pair{&in.tillG, GiroField::Number},
                                        std::pair{&in.egetKonto, GiroField::OwnAccount}}) {
        if (!CheckDigitValid(*number)) {
            message = text::Utf8ToAnsi("fel på gironummer");
            field = which;
            return false;
        }
    }
    // field is set to None only on acceptance.
    field = GiroField::None;
    return true;
}

GiroStore::GiroStore()
    : file_(GiroFileStem(plusgiro), GiroRecLen, false, &Giro, [](const void* record) {
          TGiroRec r;
          std::memcpy(&r, record, sizeof r);
          return GiroKey(r);
      }) {}

bool GiroStore::OpenGiroFile(Tgirotyp kind) {
    // The open file is closed before the stem changes, and kind_ is set even when the open fails.
    file_.close();
    kind_ = kind;
    file_.setStem(GiroFileStem(kind));
    return file_.open();
}

void GiroStore::CloseGiroFile() { file_.close(); }

void GiroStore::ClearGiroBuffer() { file_.clearBuffer(); }

void GiroStore::GiroFixtSelect(isam::FixtRtnTypes FixtRtn, const std::string& sStri, std::int32_t& Rc, bool& Exst,
                               bool& FileEnd) {
    file_.select(FixtRtn, sStri, Rc, Exst, FileEnd);
}

bool GiroStore::GiroAddRec(bool recs, std::int32_t& dRec) {
    return file_.addRec(recs, dRec, [this] {
        // This runs before the record is stored: a form without a payee gets "XXX", so its key
        // never begins with an empty payee.
        if (Giro.Mottagare.empty()) Giro.Mottagare.set(EmptyPayee);
    });
}

bool GiroStore::GiroPutRec(std::int32_t dRec) { return file_.putRec(dRec); }

bool GiroStore::GiroDelRec(isam::FixtRtnTypes delRtn, const std::string& sStri, std::int32_t dRec, bool recs) {
    const bool done = file_.delRec(delRtn, sStri, dRec, recs);
    // The deletion text is shown only when a record was deleted and recs is set, and it is built
    // from the buffer Giro.
    if (done && recs) {
        text::SetLastMessage(GiroDeletedText(Giro));
        text::MsgCode(MessageLineOnly);
    }
    return done;
}

// The store counts as full from 199 records in use.
bool GiroStore::full() const { return file_.usedRecs() > MaxUsedGiroRecords; }

GiroStore& Giros() {
    // The store is constructed on the first call and shared by every caller after that.
    static GiroStore store;
    return store;
}

}  // namespace registers
