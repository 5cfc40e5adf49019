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
#include <cstdlib>
#include <iostream>
#include <memory>

#include <QGuiApplication>
#include <QJsonObject>

#include "cli/bookkeeping_cmds.h"
#include "config/envfile.h"
#include "config/glodefs.h"
#include "platform/qt/qtprintjobs.h"
#include "platform/services.h"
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

constexpr int MaxCopies = 999;
constexpr const char* LabelTitle = "etiketter";
constexpr const char* GiroTitle = "giroblanketter";

std::string FullText() { return text::Utf8ToAnsi("maxantalet uppnått kan ej addera registerpost!"); }

int Refused(const std::string& ansi) {
    text::SetLastMessage(ansi);
    return bk::Failed();
}

// A whole number within [low, high] from an option's text.
bool ParseWhole(const std::string& s, std::int64_t low, std::int64_t high, std::int32_t& v) {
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

int TakePrintOptions(Context& ctx, PrintOptions& p) {
    std::string v;
    std::string pdf;
    std::string printerName;
    const bool toPdf = ctx.takeOption("--pdf", pdf);
    const bool toPrinter = ctx.takeOption("--printer", printerName);
    if (toPdf == toPrinter) return Usage("ange antingen --pdf FIL eller --printer NAMN");
    if (toPdf) {
        if (pdf.empty()) return Usage("--pdf behöver ett filnamn");
        p.target.deviceName = platform::PdfPrinterName;
        p.target.outputFile = pdf;
    } else {
        p.target.deviceName = printerName;
    }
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
    explicit SetupInUse(int n) {
        if (n == 0) return;
        const auto current = std::make_unique<frame::TLabelEnv>(frame::CurrentLabelEnv());
        const bool opened = frame::EnvFileOpen();
        frame::LabelEnvRead(n);
        if (opened) frame::EnvFileClose();
        own_ = std::make_unique<frame::TLabelEnv>(frame::CurrentLabelEnv());
        frame::CurrentLabelEnv() = *current;
    }
    frame::TLabelEnv& setup() { return own_ ? *own_ : frame::CurrentLabelEnv(); }

private:
    std::unique_ptr<frame::TLabelEnv> own_;
};

// The desktop's print jobs and picture reader for one printout. Qt's print
// jobs need a GUI application; without a display it runs offscreen.
class DesktopPrinting {
public:
    DesktopPrinting()
        : factorySlot_(platform::printJobFactorySlot(), &factory_), loaderSlot_(platform::pictureLoaderSlot(), &loader_) {
        if (QCoreApplication::instance() != nullptr) return;
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bftulo";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }

private:
    platform::qt::QtPrintJobFactory factory_;
    platform::qt::QtPictureLoader loader_;
    platform::ScopedService<platform::PrintJobFactory> factorySlot_;
    platform::ScopedService<platform::PictureLoader> loaderSlot_;
    std::unique_ptr<QGuiApplication> app_;
};

// Runs one printout: item(print, i, n) prints the i-th of n items.
int RunPrint(const PrintOptions& options, const std::string& title, const char* oneDone, const char* manyDone, int n,
             const std::function<void(LabelPrint&, int)>& item) {
    DesktopPrinting desktop;
    SetupInUse setup(options.setup);
    ConsoleLabelHost host;
    LabelPrint print(setup.setup(), host);
    const unsigned serial = text::LastMessageSerial();
    platform::PrintTarget target = LabelTarget(setup.setup());
    target.deviceName = options.target.deviceName;
    target.outputFile = options.target.outputFile;
    bool ok = print.StartLabelPrint(title, &target);
    if (ok) {
        for (int i = 1; i <= n && !print.stopped(); ++i) item(print, i);
        ok = !print.stopped();
        const int cells = print.cellCount();
        print.StopLabelPrint();
        if (ok && text::LastMessageSerial() == serial) std::cout << cells << " " << (cells == 1 ? oneDone : manyDone) << "\n";
    }
    return ok ? ExitOk : bk::Failed();
}

// ---- labels ---------------------------------------------------------------------------------

// Runs work with the label file open; "fel med Etikettfilerna" when it cannot be.
int OnLabels(Context& ctx, const std::function<int()>& work) {
    return bk::RunOnBase(ctx, {.needBase = false}, [&] {
        LabelStore& store = Labels();
        if (!store.OpenLabelFile()) {
            text::MsgBox(1, "fel med Etikettfilerna");
            store.CloseLabelFile();
            return bk::Failed();
        }
        const int result = work();
        store.CloseLabelFile();
        return result;
    });
}

// Calls found for every label in key order (the record number given).
void EachLabel(const std::function<void(std::int32_t)>& found) {
    LabelStore& store = Labels();
    std::int32_t rc = 0;
    bool exst = false;
    bool end = false;
    store.LabelFixtSelect(isam::ClearRtn, "", rc, exst, end);
    store.LabelFixtSelect(isam::NextRtn, "", rc, exst, end);
    while (!end) {
        if (exst) found(rc);
        store.LabelFixtSelect(isam::NextRtn, "", rc, exst, end);
    }
}

int LabelList(Context& ctx) {
    const bool json = ctx.json || ctx.takeFlag("--json");
    if (!bk::NoArgsLeft(ctx)) return ExitUsage;
    return OnLabels(ctx, [json] {
        EachLabel([json](std::int32_t) {
            const std::string etk = Labels().text();
            std::string picture;
            const bool isPicture = IsPictureLabel(etk, &picture);
            if (json) {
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
    const std::string etk = WithCrLf(Ansi(typed));
    if (etk.size() > LabelTextCapacity) return Usage("etikettens text får vara högst 240 tecken");
    return OnLabels(ctx, [&etk] {
        LabelStore& store = Labels();
        if (store.full()) return Refused(FullText());
        store.ClearLabelBuffer();
        store.setText(etk);
        std::int32_t rec = 0;
        if (!store.LabelAddRec(true, rec)) return bk::Failed();
        std::cout << text::AnsiToUtf8(LabelKey(store.text())) << "\n";
        return ExitOk;
    });
}

int LabelDelete(Context& ctx) {
    if (ctx.args.size() != 1) return Usage("ange en etikett: label delete NYCKEL");
    const std::string key = Ansi(ctx.args[0]);
    return OnLabels(ctx, [&key] {
        if (!Labels().LabelDelRec(isam::FindRtn, key, 0, true)) {
            if (isam::IsamSucceeded || text::LastMessage().empty())
                text::SetLastMessage("Etikett \"" + key + "\" finns inte");
            return bk::Failed();
        }
        bk::PrintNewMessage();
        return ExitOk;
    });
}

int LabelPrintCmd(Context& ctx) {
    PrintOptions options;
    if (const int usage = TakePrintOptions(ctx, options); usage != ExitOk) return usage;
    std::vector<std::string> keys;
    for (const std::string& a : ctx.args) {
        if (a.rfind("--", 0) == 0) return Usage("okänd flagga " + a);
        keys.push_back(Ansi(a));
    }
    return OnLabels(ctx, [&] {
        // The labels chosen, in the register's order.
        std::vector<std::string> texts;
        std::vector<bool> used(keys.size(), false);
        EachLabel([&](std::int32_t) {
            const std::string etk = Labels().text();
            bool chosen = keys.empty();
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (LabelKey(etk) == Cut(keys[i], RegisterKeyLen)) chosen = used[i] = true;
            if (chosen) texts.push_back(etk);
        });
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (!used[i]) return Refused("Etikett \"" + keys[i] + "\" finns inte");
        if (texts.empty()) return Refused("Inga etiketter att skriva ut");
        const int n = static_cast<int>(texts.size());
        return RunPrint(options, LabelTitle, "etikett utskriven", "etiketter utskrivna", n, [&](LabelPrint& print, int i) {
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
    if (!ctx.takeOption("--kind", v) || !GiroKindFromName(v, kind))
        return Usage("ange --kind plusgiro, postgiro eller bankgiro");
    return ExitOk;
}

int OnGiros(Context& ctx, Tgirotyp kind, const std::function<int()>& work) {
    return bk::RunOnBase(ctx, {.needBase = false}, [&] {
        GiroStore& store = Giros();
        if (!store.OpenGiroFile(kind)) {
            text::MsgBox(1, "fel med girofilerna");
            store.CloseGiroFile();
            return bk::Failed();
        }
        const int result = work();
        store.CloseGiroFile();
        return result;
    });
}

void EachGiro(const std::function<void()>& found) {
    GiroStore& store = Giros();
    std::int32_t rc = 0;
    bool exst = false;
    bool end = false;
    store.GiroFixtSelect(isam::ClearRtn, "", rc, exst, end);
    store.GiroFixtSelect(isam::NextRtn, "", rc, exst, end);
    while (!end) {
        if (exst) found();
        store.GiroFixtSelect(isam::NextRtn, "", rc, exst, end);
    }
}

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
        EachGiro([json] {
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
    in.mottagare = Ansi(in.mottagare);
    in.tillG = Ansi(in.tillG);
    if (in.mottagare.size() > GiroFieldCapacity) return Usage("--payee får vara högst 30 tecken");
    if (in.tillG.size() > GiroFieldCapacity) return Usage("--number får vara högst 30 tecken");
    for (const auto& [option, capacity, field, lines] :
         {std::tuple{"--littera", LitteraCapacity, &in.lnr, false},
          std::tuple{"--own", GiroFieldCapacity, &in.egetKonto, false},
          std::tuple{"--reference", GiroFieldCapacity, &in.referens, false},
          std::tuple{"--message", GiroMessageCapacity, &in.gtxt, true},
          std::tuple{"--address", GiroAddressCapacity, &in.gadrtxt, true}}) {
        if (const int usage = TakeText(ctx, option, capacity, *field, lines); usage != ExitOk) return usage;
    }
    if (!in.referens.empty() && kind != postgiro) return Usage("--reference finns bara på postgiroblanketter");
    if (ctx.takeOption("--amount", amount) && !ParseWhole(amount, 0, GiroAmountMax(kind), in.amount))
        return Usage("--amount ska vara hela kronor 0.." + std::to_string(GiroAmountMax(kind)));
    if (!bk::NoArgsLeft(ctx)) return ExitUsage;
    return OnGiros(ctx, kind, [&in, kind] {
        GiroStore& store = Giros();
        if (store.full()) return Refused(FullText());
        std::string message;
        GiroField field = GiroField::None;
        if (!ValidateGiroForm(store, in, message, field)) return Refused(message);
        store.ClearGiroBuffer();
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
        if (!Giros().GiroDelRec(isam::FindRtn, key, 0, true)) {
            if (isam::IsamSucceeded || text::LastMessage().empty())
                text::SetLastMessage("Girot \"" + key + "\" finns inte");
            return bk::Failed();
        }
        bk::PrintNewMessage();
        return ExitOk;
    });
}

int GiroPrintCmd(Context& ctx) {
    Tgirotyp kind = plusgiro;
    if (const int usage = TakeKind(ctx, kind); usage != ExitOk) return usage;
    PrintOptions options;
    if (const int usage = TakePrintOptions(ctx, options); usage != ExitOk) return usage;
    std::vector<std::string> keys;
    for (const std::string& a : ctx.args) {
        if (a.rfind("--", 0) == 0) return Usage("okänd flagga " + a);
        keys.push_back(Ansi(a));
    }
    return OnGiros(ctx, kind, [&] {
        std::vector<TGiroRec> forms;
        std::vector<bool> used(keys.size(), false);
        EachGiro([&] {
            const TGiroRec& r = Giros().Giro;
            bool chosen = keys.empty();
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (GiroKey(r) == Cut(keys[i], RegisterKeyLen)) chosen = used[i] = true;
            if (chosen) forms.push_back(r);
        });
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (!used[i]) return Refused("Girot \"" + keys[i] + "\" finns inte");
        if (forms.empty()) return Refused("Inga blanketter att skriva ut");
        const int n = static_cast<int>(forms.size());
        return RunPrint(options, GiroTitle, "blankett utskriven", "blanketter utskrivna", n, [&](LabelPrint& print, int i) {
            const TGiroRec& r = forms[static_cast<std::size_t>(i - 1)];
            print.prstatus1("utskrift av giroblanketter");
            for (int copy = 1; copy <= options.copies && !print.stopped(); ++copy) {
                print.prcount(copy, options.copies);
                print.PrintLabelSheet([&](const LabelRect& cell) { PrintGiroForm(print, r, kind, cell); });
            }
        });
    });
}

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
