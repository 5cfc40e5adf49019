// Commands of the groups "label" and "giro": the label register and the
// three giro registers of the data directory, without windows. A label or
// form is checked by the same rules as in its dialog (registers/giro.h),
// and printing goes through the same label sheets as the windows' printing.
//
//   label list | add --text TEXT | delete KEY |
//         print [KEY...] [--copies N] [--setup N] (--pdf FILE | --printer NAME)
//   giro list --kind K | add --kind K --payee NAME [--littera L] --number GIRO
//        [--own ACCOUNT] [--amount KR] [--reference R] [--message TEXT] [--address TEXT] |
//        delete --kind K KEY | print --kind K [KEY...] [--copies N] [--setup N] (--pdf FILE | --printer NAME)
//
// --copies N prints each label or form N times, as the dialogs' copy
// count does; each time places the label setup's copies on the sheets.
#include <iostream>
#include <memory>

#include <QJsonObject>

#include "cli/bookkeeping_cmds.h"
#include "cli/printservices.h"
#include "config/envfile.h"
#include "config/glodefs.h"
#include "registers/giro.h"
#include "registers/giroprint.h"
#include "registers/labelprint.h"
#include "registers/labels.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace cli::reg {

namespace {

using bk::Ansi;
using bk::Shown;
using bk::Usage;
using namespace registers;

// The upper bound for --copies, which the usage text repeats as 1..999.
constexpr int MaxCopies = 999;
constexpr const char* LabelTitle = "etiketter";
constexpr const char* GiroTitle = "giroblanketter";

// The literal is UTF-8 and is converted because the message line holds text in the ANSI code page.
std::string FullText() { return text::Utf8ToAnsi("maxantalet uppnått kan ej addera registerpost!"); }

// Leaves the text as the last message, then returns the failure exit code from bk::Failed().
int Refused(const std::string& ansi) {
    text::SetLastMessage(ansi);
    return bk::Failed();
}

// A whole number within [low, high] from an option's text.
bool ParseWhole(const std::string& s, std::int64_t low, std::int64_t high, std::int32_t& v) {
    // Only unsigned digits are accepted, at most ten of them, so n cannot overflow int64. The
    // range check comes before narrowing to int32. For example, "007" gives 7, while "", "-1" and
    // "12345678901" are refused.
    if (s.empty() || s.size() > 10) return false;
    std::int64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < low || n > high) return false;
    v = static_cast<std::int32_t>(n);
    return true;
}

// The command line has no number dialog: the number asked for is the one
// it starts with.
class ConsoleLabelHost : public LabelPrintHost {
public:
    // The prompt and the value used are echoed to standard error so the output shows what was
    // assumed.
    std::int32_t askNumber(const std::string& prompt, std::int32_t initial) override {
        std::cerr << text::AnsiToUtf8(prompt) << " " << initial << "\n";
        return initial;
    }
};

// Where and how a print command prints.
struct PrintOptions {
    platform::PrintTarget target;
    std::int32_t copies = 1;
    int setup = 0;  // 0: the current label setup
};

// Each option taken is removed from ctx.args, so TakeKeys later sees only keys. Without --copies
// the count stays 1, and without --setup the setup stays 0.
int TakePrintOptions(Context& ctx, PrintOptions& p) {
    std::string v;
    std::string pdf;
    std::string printerName;
    const bool toPdf = ctx.takeOption("--pdf", pdf);
    const bool toPrinter = ctx.takeOption("--printer", printerName);
    // This one comparison refuses both "both given" and "neither given".
    if (toPdf == toPrinter) return Usage("ange antingen --pdf FIL eller --printer NAMN");
    // "--pdf=" yields an empty file name, which is refused here.
    if (toPdf && pdf.empty()) return Usage("--pdf behöver ett filnamn");
    p.target = PrintTargetFor(pdf, printerName);
    if (ctx.takeOption("--copies", v) && !ParseWhole(v, 1, MaxCopies, p.copies))
        return Usage("--copies ska vara ett tal 1..999");
    std::int32_t setup = 0;
    if (ctx.takeOption("--setup", v)) {
        if (!ParseWhole(v, 1, frame::SetupCount, setup)) return Usage("--setup ska vara ett tal 1..10");
        p.setup = setup;
    }
    return ExitOk;
}

// The label setup to print with: the current one, or setup n read from the
// configuration file (the current one stays as it was).
class SetupInUse {
public:
    // LabelEnvRead loads setup n into the current label setup. That result is copied into own_,
    // and the setup saved beforehand is put back. The file is closed only if this constructor
    // opened it.
    explicit SetupInUse(int n) {
        if (n == 0) return;
        const auto current = std::make_unique<frame::TLabelEnv>(frame::CurrentLabelEnv());
        const bool opened = frame::EnvFileOpen();
        frame::LabelEnvRead(n);
        if (opened) frame::EnvFileClose();
        own_ = std::make_unique<frame::TLabelEnv>(frame::CurrentLabelEnv());
        frame::CurrentLabelEnv() = *current;
    }
    // Gives the setup read in the constructor, or the live current setup when n was 0.
    frame::TLabelEnv& setup() { return own_ ? *own_ : frame::CurrentLabelEnv(); }

private:
    std::unique_ptr<frame::TLabelEnv> own_;
};

// Runs one printout: item(print, i, n) prints the i-th of n items.
int RunPrint(const PrintOptions& options, const std::string& title, const char* oneDone, const char* manyDone, int n,
             const std::function<void(LabelPrint&, int)>& item) {
    // PrintServices is created first so the Qt application and print factories exist before
    // LabelPrint starts. Locals are destroyed in reverse order, so the print object goes before
    // them.
    PrintServices desktop;
    SetupInUse setup(options.setup);
    ConsoleLabelHost host;
    LabelPrint print(setup.setup(), host);
    const unsigned serial = text::LastMessageSerial();
    // The target starts from the label setup's own settings, and only the device and output file
    // come from the command line.
    platform::PrintTarget target = LabelTarget(setup.setup());
    target.deviceName = options.target.deviceName;
    target.outputFile = options.target.outputFile;
    bool ok = print.StartLabelPrint(title, &target);
    if (ok) {
        // Items run from 1 to n and stop early once the print is stopped. A stopped print counts
        // as a failure.
        for (int i = 1; i <= n && !print.stopped(); ++i) item(print, i);
        ok = !print.stopped();
        // The cell count is read before StopLabelPrint ends the job.
        const int cells = print.cellCount();
        print.StopLabelPrint();
        // The count is reported only when no new message appeared during printing. For example, 3
        // cells prints "3 etiketter utskrivna", and 1 cell prints the singular text.
        if (ok && text::LastMessageSerial() == serial) std::cout << cells << " " << (cells == 1 ? oneDone : manyDone) << "\n";
    }
    return ok ? ExitOk : bk::Failed();
}

// ---- what both registers share --------------------------------------------------------------

// Runs work with a register file open (open/close), or says failText.
int OnRegister(Context& ctx, const std::function<bool()>& open, const std::function<void()>& close,
               const char* failText, const std::function<int()>& work) {
    // The register does not need a base selected. close runs whether or not open succeeded. On
    // failure the comma expression shows failText in a box and then returns the failure code.
    return bk::RunOnBase(ctx, {.needBase = false}, [&] {
        const int result = open() ? work() : (text::MsgBox(1, failText), bk::Failed());
        close();
        return result;
    });
}

// Calls found for every record of the file in key order (the record in its buffer).
void EachRecord(RegisterFile& file, const std::function<void()>& found) {
    std::int32_t rc = 0;
    bool exst = false;
    bool end = false;
    // ClearRtn resets the position and NextRtn steps to the next record in key order. end stops
    // the walk, and a step that leaves exst false is skipped.
    file.select(isam::ClearRtn, "", rc, exst, end);
    file.select(isam::NextRtn, "", rc, exst, end);
    while (!end) {
        if (exst) found();
        file.select(isam::NextRtn, "", rc, exst, end);
    }
}

// Deletes the record of a key through del (which leaves the deletion notice).
int DeleteByKey(const std::function<bool()>& del, const std::string& missingText) {
    if (!del()) {
        // When the ISAM layer reports success, the key simply names no record, so the missing text
        // is used. An ISAM error message already in the message line is kept.
        if (isam::IsamSucceeded || text::LastMessage().empty()) text::SetLastMessage(missingText);
        return bk::Failed();
    }
    // On success the deletion notice left by del is printed.
    bk::PrintNewMessage();
    return ExitOk;
}

// The keys left on the command line (Windows-1252); false after a usage message.
bool TakeKeys(const Context& ctx, std::vector<std::string>& keys) {
    for (const std::string& a : ctx.args) {
        // Every known option was taken before this runs, so anything still starting with "--" is
        // unknown.
        if (a.rfind("--", 0) == 0) {
            Usage("okänd flagga " + a);
            return false;
        }
        keys.push_back(Ansi(a));
    }
    return true;
}

// Walks the file and takes every record whose key (keyOf of the buffer) is
// one of keys, or every record when there are none. A key that names no
// record is refused with missing(key) in the message line.
bool ChooseByKeys(RegisterFile& file, const std::vector<std::string>& keys, const std::function<std::string()>& keyOf,
                  const std::function<void()>& take, const std::function<std::string(const std::string&)>& missing) {
    // used marks which keys matched a record. Records are taken in file order, not command-line
    // order. Two equal keys both get marked, but their record is taken only once.
    std::vector<bool> used(keys.size(), false);
    EachRecord(file, [&] {
        bool chosen = keys.empty();
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keyOf() == Cut(keys[i], RegisterKeyLen)) chosen = used[i] = true;
        if (chosen) take();
    });
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!used[i]) {
            // Only the first unmatched key is reported. Records already taken are kept, but the
            // caller fails.
            text::SetLastMessage(missing(keys[i]));
            return false;
        }
    return true;
}

// ---- labels ---------------------------------------------------------------------------------

std::string LabelMissing(const std::string& key) { return "Etikett \"" + key + "\" finns inte"; }

int OnLabels(Context& ctx, const std::function<int()>& work) {
    LabelStore& store = Labels();
    return OnRegister(
        ctx, [&store] { return store.OpenLabelFile(); }, [&store] { store.CloseLabelFile(); },
        "fel med Etikettfilerna", work);
}

int LabelList(Context& ctx) {
    const bool json = ctx.json || ctx.takeFlag("--json");
    if (!bk::NoArgsLeft(ctx)) return ExitUsage;
    return OnLabels(ctx, [json] {
        EachRecord(Labels().file(), [json] {
            const std::string etk = Labels().text();
            std::string picture;
            const bool isPicture = IsPictureLabel(etk, &picture);
            if (json) {
                // Each record becomes one JSON object with key and text, plus picture when the
                // text is a picture label.
                QJsonObject o{{"key", Shown(LabelKey(etk))}, {"text", Shown(etk)}};
                if (isPicture) o.insert("picture", Shown(picture));
                bk::PrintJson(o);
            } else {
                std::cout << text::AnsiToUtf8(LabelKey(etk)) << "\n";
            }
        });
        return ExitOk;
    });
}

int LabelAdd(Context& ctx) {
    std::string typed;
    if (!ctx.takeOption("--text", typed)) return Usage("ange etikettens text med --text TEXT");
    if (!bk::NoArgsLeft(ctx)) return ExitUsage;
    // The length is checked on the ANSI text after WithCrLf, that is, on the bytes to be stored.
    const std::string etk = WithCrLf(Ansi(typed));
    if (etk.size() > LabelTextCapacity) return Usage("etikettens text får vara högst 240 tecken");
    return OnLabels(ctx, [&etk] {
        LabelStore& store = Labels();
        // Whether the register is full can only be checked once the file is open, so the check is
        // inside the work function.
        if (store.full()) return Refused(FullText());
        store.ClearLabelBuffer();
        store.setText(etk);
        std::int32_t rec = 0;
        if (!store.LabelAddRec(true, rec)) return bk::Failed();
        // On success the key of the stored text is printed.
        std::cout << text::AnsiToUtf8(LabelKey(store.text())) << "\n";
        return ExitOk;
    });
}

int LabelDelete(Context& ctx) {
    // Exactly one key is required, and any other argument, flags included, is a usage error.
    if (ctx.args.size() != 1) return Usage("ange en etikett: label delete NYCKEL");
    const std::string key = Ansi(ctx.args[0]);
    return OnLabels(ctx, [&key] {
        return DeleteByKey([&key] { return Labels().LabelDelRec(isam::FindRtn, key, 0, true); }, LabelMissing(key));
    });
}

int LabelPrintCmd(Context& ctx) {
    PrintOptions options;
    if (const int usage = TakePrintOptions(ctx, options); usage != ExitOk) return usage;
    std::vector<std::string> keys;
    if (!TakeKeys(ctx, keys)) return ExitUsage;
    return OnLabels(ctx, [&] {
        // The labels chosen, in the register's order.
        std::vector<std::string> texts;
        LabelStore& store = Labels();
        // All chosen texts are collected before printing starts, so the file walk is finished
        // before the print job begins.
        if (!ChooseByKeys(
                store.file(), keys, [&store] { return LabelKey(store.text()); },
                [&] { texts.push_back(store.text()); }, LabelMissing))
            return bk::Failed();
        // With no keys and an empty register there is nothing to print, and that is refused.
        if (texts.empty()) return Refused("Inga etiketter att skriva ut");
        const int n = static_cast<int>(texts.size());
        return RunPrint(options, LabelTitle, "etikett utskriven", "etiketter utskrivna", n, [&](LabelPrint& print, int i) {
            // Each label is printed options.copies times, and each copy is one sheet whose cells
            // all hold that label. prcount shows label i of n.
            for (int copy = 1; copy <= options.copies && !print.stopped(); ++copy) {
                print.prcount(i, n);
                const std::string& etk = texts[static_cast<std::size_t>(i - 1)];
                print.PrintLabelSheet([&](const LabelRect& cell) { print.PrintLabelCell(etk, cell); });
            }
        });
    });
}

// ---- giro forms -----------------------------------------------------------------------------

int TakeKind(Context& ctx, Tgirotyp& kind) {
    std::string v;
    // --kind is required, and an unknown name gives the same usage message as a missing one.
    if (!ctx.takeOption("--kind", v) || !GiroKindFromName(v, kind))
        return Usage("ange --kind plusgiro, postgiro eller bankgiro");
    return ExitOk;
}

std::string GiroMissing(const std::string& key) { return "Girot \"" + key + "\" finns inte"; }

int OnGiros(Context& ctx, Tgirotyp kind, const std::function<int()>& work) {
    GiroStore& store = Giros();
    return OnRegister(
        ctx, [&store, kind] { return store.OpenGiroFile(kind); }, [&store] { store.CloseGiroFile(); },
        "fel med girofilerna", work);
}

// Text fields go through Shown, while the amount comes from GiroAmount.
QJsonObject GiroJson(const TGiroRec& r) {
    return QJsonObject{{"key", Shown(GiroKey(r))},
                       {"payee", Shown(r.Mottagare.str())},
                       {"littera", Shown(r.Lnr.str())},
                       {"number", Shown(r.TillG.str())},
                       {"own", Shown(r.EgetKonto.str())},
                       {"amount", GiroAmount(r)},
                       {"reference", Shown(r.Referens.str())},
                       {"message", Shown(r.gtxt.str())},
                       {"address", Shown(r.gadrtxt.str())}};
}

int GiroList(Context& ctx) {
    Tgirotyp kind = plusgiro;
    if (const int usage = TakeKind(ctx, kind); usage != ExitOk) return usage;
    const bool json = ctx.json || ctx.takeFlag("--json");
    if (!bk::NoArgsLeft(ctx)) return ExitUsage;
    return OnGiros(ctx, kind, [json] {
        EachRecord(Giros().file(), [json] {
            const TGiroRec& r = Giros().Giro;
            if (json)
                bk::PrintJson(GiroJson(r));
            else
                std::cout << text::AnsiToUtf8(GiroRegLine(r)) << "\n";
        });
        return ExitOk;
    });
}

// A text option within a field's capacity.
int TakeText(Context& ctx, const char* option, std::size_t capacity, std::string& out, bool lines = false) {
    std::string v;
    // An absent option leaves out unchanged and succeeds. The length is checked after conversion,
    // including the line breaks added by WithCrLf.
    if (!ctx.takeOption(option, v)) return ExitOk;
    out = lines ? WithCrLf(Ansi(v)) : Ansi(v);
    if (out.size() > capacity)
        return Usage(std::string(option) + " får vara högst " + std::to_string(capacity) + " tecken");
    return ExitOk;
}

int GiroAdd(Context& ctx) {
    Tgirotyp kind = plusgiro;
    if (const int usage = TakeKind(ctx, kind); usage != ExitOk) return usage;
    GiroFormInput in;
    std::string amount;
    if (!ctx.takeOption("--payee", in.mottagare)) return Usage("ange betalningsmottagaren med --payee NAMN");
    if (!ctx.takeOption("--number", in.tillG)) return Usage("ange gironumret med --number GIRO");
    // The values are converted to ANSI before the length checks, so the limits apply to the stored
    // bytes.
    in.mottagare = Ansi(in.mottagare);
    in.tillG = Ansi(in.tillG);
    if (in.mottagare.size() > GiroFieldCapacity) return Usage("--payee får vara högst 30 tecken");
    if (in.tillG.size() > GiroFieldCapacity) return Usage("--number får vara högst 30 tecken");
    // The optional fields with their capacities; the message and address may span lines.
    for (const auto& [option, capacity, field, lines] :
         {std::tuple{"--littera", LitteraCapacity, &in.lnr, false},
          std::tuple{"--own", GiroFieldCapacity, &in.egetKonto, false},
          std::tuple{"--reference", GiroFieldCapacity, &in.referens, false},
          std::tuple{"--message", GiroMessageCapacity, &in.gtxt, true},
          std::tuple{"--address", GiroAddressCapacity, &in.gadrtxt, true}}) {
        if (const int usage = TakeText(ctx, option, capacity, *field, lines); usage != ExitOk) return usage;
    }
    // A reference is accepted only for the postgiro kind.
    if (!in.referens.empty() && kind != postgiro) return Usage("--reference finns bara på postgiroblanketter");
    // The amount is in whole kronor, and its upper limit depends on the kind.
    if (ctx.takeOption("--amount", amount) && !ParseWhole(amount, 0, GiroAmountMax(kind), in.amount))
        return Usage("--amount ska vara hela kronor 0.." + std::to_string(GiroAmountMax(kind)));
    if (!bk::NoArgsLeft(ctx)) return ExitUsage;
    return OnGiros(ctx, kind, [&in, kind] {
        GiroStore& store = Giros();
        if (store.full()) return Refused(FullText());
        std::string message;
        GiroField field = GiroField::None;
        // The form is checked by ValidateGiroForm, and a refusal leaves its message in the message
        // line.
        if (!ValidateGiroForm(store, in, message, field)) return Refused(message);
        store.ClearGiroBuffer();
        // The buffer is cleared first, so fields absent from the input do not keep values from an
        // earlier record.
        GiroFormToRecord(in, kind, store.Giro);
        std::int32_t rec = 0;
        if (!store.GiroAddRec(true, rec)) return bk::Failed();
        std::cout << text::AnsiToUtf8(GiroKey(store.Giro)) << "\n";
        return ExitOk;
    });
}

int GiroDelete(Context& ctx) {
    Tgirotyp kind = plusgiro;
    if (const int usage = TakeKind(ctx, kind); usage != ExitOk) return usage;
    if (ctx.args.size() != 1) return Usage("ange en blankett: giro delete --kind K NYCKEL");
    const std::string key = Ansi(ctx.args[0]);
    return OnGiros(ctx, kind, [&key] {
        return DeleteByKey([&key] { return Giros().GiroDelRec(isam::FindRtn, key, 0, true); }, GiroMissing(key));
    });
}

int GiroPrintCmd(Context& ctx) {
    Tgirotyp kind = plusgiro;
    if (const int usage = TakeKind(ctx, kind); usage != ExitOk) return usage;
    PrintOptions options;
    if (const int usage = TakePrintOptions(ctx, options); usage != ExitOk) return usage;
    std::vector<std::string> keys;
    if (!TakeKeys(ctx, keys)) return ExitUsage;
    return OnGiros(ctx, kind, [&] {
        std::vector<TGiroRec> forms;
        GiroStore& store = Giros();
        if (!ChooseByKeys(
                store.file(), keys, [&store] { return GiroKey(store.Giro); }, [&] { forms.push_back(store.Giro); },
                GiroMissing))
            return bk::Failed();
        if (forms.empty()) return Refused("Inga blanketter att skriva ut");
        const int n = static_cast<int>(forms.size());
        return RunPrint(options, GiroTitle, "blankett utskriven", "blanketter utskrivna", n, [&](LabelPrint& print, int i) {
            const TGiroRec& r = forms[static_cast<std::size_t>(i - 1)];
            // Unlike label printing, prcount here counts the copies of the current form, not the
            // forms.
            print.prstatus1("utskrift av giroblanketter");
            for (int copy = 1; copy <= options.copies && !print.stopped(); ++copy) {
                print.prcount(copy, options.copies);
                print.PrintLabelSheet([&](const LabelRect& cell) { PrintGiroForm(print, r, kind, cell); });
            }
        });
    });
}

// These objects in the anonymous namespace register their commands during static initialization,
// in this order, which is also the order they appear in help.
CommandRegistration labelList{"label", "list", "[--json]", "lista etikettregistret", &LabelList};
CommandRegistration labelAdd{"label", "add", "--text TEXT", "lägg in en etikett", &LabelAdd};
CommandRegistration labelDelete{"label", "delete", "NYCKEL", "radera en etikett", &LabelDelete};
CommandRegistration labelPrint{"label", "print",
                               "[NYCKEL...] [--copies N] [--setup N] (--pdf FIL | --printer NAMN)",
                               "skriv ut etiketter på etikettark", &LabelPrintCmd};
CommandRegistration giroList{"giro", "list", "--kind plusgiro|postgiro|bankgiro [--json]",
                             "lista ett giroregister", &GiroList};
CommandRegistration giroAdd{"giro", "add",
                            "--kind K --payee NAMN [--littera L] --number GIRO [--own KONTO] [--amount KR] "
                            "[--reference R] [--message TEXT] [--address TEXT]",
                            "lägg in en giroblankett", &GiroAdd};
CommandRegistration giroDelete{"giro", "delete", "--kind K NYCKEL", "radera en giroblankett", &GiroDelete};
CommandRegistration giroPrint{"giro", "print",
                              "--kind K [NYCKEL...] [--copies N] [--setup N] (--pdf FIL | --printer NAMN)",
                              "skriv ut giroblanketter", &GiroPrintCmd};

}  // namespace

}  // namespace cli::reg
