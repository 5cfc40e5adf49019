// Commands of the group "config": `config show` prints the configuration
// (as one JSON object with --json, else as readable lines), `config reset`
// writes a new configuration file with the defaults, `config report N` and
// `config label N` change one print setup as the configuration dialog does,
// and `config select` chooses the current setups.
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "cli/command.h"
#include "config/envrecord.h"
#include "config/fontrec.h"
#include "config/glodefs.h"
#include "config/printerenv.h"
#include "config/setupstore.h"
#include "platform/printer.h"
#include "text/codepage.h"

namespace cli {

namespace {

constexpr int MaxMarginMm = 200;  // no paper the program prints on has wider margins

// Record texts are Windows-1252; folder texts are already file-system paths.
QString fromAnsi(const std::string& ansi) { return QString::fromStdString(text::AnsiToUtf8(ansi)); }
QString fromPath(const std::string& path) { return QString::fromStdString(path); }

// Array element 0 is the name of setup 1, and so on up to SetupCount.
QJsonArray setupNames(std::string (*nameOf)(int)) {
    QJsonArray names;
    for (int a = 1; a <= frame::SetupCount; ++a) names.append(fromAnsi(nameOf(a)));
    return names;
}

// The style bit field becomes two booleans; any other style bits are not shown.
QJsonObject fontAsJson(const frame::TFontRec& f) {
    return QJsonObject{{"name", fromAnsi(f.name.str())}, {"size", f.size}, {"height", f.height},
                       {"bold", (f.style & frame::StyleBold) != 0}, {"italic", (f.style & frame::StyleItalic) != 0}};
}

// The paper is shown by name when its code is known, otherwise as the bare code number.
QJsonObject printerAsJson(const frame::TPrinterEnv& p) {
    const frame::MarginsMm m = frame::PageMarginsMm(p);
    const platform::PaperKind* paper = platform::PaperByCode(frame::PrinterEnvPaper(p));
    return QJsonObject{
        {"printer", fromAnsi(p.deviceName.str())},
        {"orientation", frame::PrinterEnvOrientation(p) == platform::OrientationLandscape ? "landscape" : "portrait"},
        {"paper", paper != nullptr ? QString::fromUtf8(paper->name) : QString::number(frame::PrinterEnvPaper(p))},
        {"marginsMm", QJsonArray{m.left, m.top, m.right, m.bottom}},
        {"fonts", QJsonObject{{"stor", fontAsJson(p.stor)}, {"mellan", fontAsJson(p.mellan)}, {"liten", fontAsJson(p.liten)}}},
    };
}

// Every setup as the file holds it; the current ones as they are in memory.
QJsonArray reportSetupsAsJson() {
    // Each setup other than the current one is loaded into the current buffer, read, and then the
    // buffer is overwritten from saved. A setup that fails to load is skipped, so "number" says
    // which setup each entry describes.
    QJsonArray setups;
    const int current = frame::Env().currentReportEnv;
    const frame::TReportEnv saved = frame::CurrentReportEnv();
    for (int a = 1; a <= frame::SetupCount; ++a) {
        if (a != current && !frame::LoadReportSetup(a)) continue;
        const frame::TReportEnv& e = frame::CurrentReportEnv();
        QJsonArray pictures;
        for (const frame::TReportPicture& pic : e.pictures)
            pictures.append(QJsonObject{{"file", fromPath(pic.fileName.str())}, {"active", pic.active != 0}, {"size", pic.divisor}});
        QJsonObject o = printerAsJson(e.printer);
        o.insert("number", a);
        o.insert("name", fromAnsi(frame::ReportEnvName(a)));
        o.insert("footer", fromAnsi(e.footer.str()));
        o.insert("columns", e.printer.columns);
        o.insert("pictures", pictures);
        setups.append(o);
        frame::CurrentReportEnv() = saved;
    }
    // The current index is put back after the loop, so listing the setups never changes which one
    // is current.
    frame::Env().currentReportEnv = static_cast<std::uint8_t>(current);
    return setups;
}

// Works like reportSetupsAsJson, but over the label setups and their label measurements.
QJsonArray labelSetupsAsJson() {
    QJsonArray setups;
    const int current = frame::Env().currentLabelEnv;
    const frame::TLabelEnv saved = frame::CurrentLabelEnv();
    for (int a = 1; a <= frame::SetupCount; ++a) {
        if (a != current && !frame::LoadLabelSetup(a)) continue;
        const frame::TLabelEnv& e = frame::CurrentLabelEnv();
        QJsonObject o = printerAsJson(e.printer);
        o.insert("number", a);
        o.insert("name", fromAnsi(frame::LabelEnvName(a)));
        o.insert("left", e.left);
        o.insert("top", e.top);
        o.insert("height", e.height);
        o.insert("width", e.width);
        o.insert("rowPitch", e.rowPitch);
        o.insert("colPitch", e.colPitch);
        o.insert("cols", e.columns);
        o.insert("rows", e.rows);
        o.insert("copies", e.copies);
        setups.append(o);
        frame::CurrentLabelEnv() = saved;
    }
    frame::Env().currentLabelEnv = static_cast<std::uint8_t>(current);
    return setups;
}

// dataDir here is the configured data directory, not a --data-dir given for this call.
QJsonObject configAsJson() {
    const frame::TEnvRecord& r = frame::Env();
    QJsonObject window{{"left", r.left}, {"top", r.top}, {"width", r.width}, {"height", r.height}};
    return QJsonObject{
        {"configFile", fromPath(frame::EnvFilePath())},
        {"currentBase", r.currentBase},
        {"currentLabelSetup", r.currentLabelEnv},
        {"currentReportSetup", r.currentReportEnv},
        {"computerName", fromAnsi(r.datornamn.str())},
        {"dataDir", fromPath(frame::CurrentDataDir())},
        {"labelSetups", setupNames(&frame::LabelEnvName)},
        {"reportSetups", setupNames(&frame::ReportEnvName)},
        {"labelSetupDetails", labelSetupsAsJson()},
        {"reportSetupDetails", reportSetupsAsJson()},
        {"scale", r.scale},
        {"window", window},
    };
}

void printSetups(const char* heading, std::string (*nameOf)(int)) {
    std::cout << heading << ":\n";
    for (int a = 1; a <= frame::SetupCount; ++a) std::cout << "  " << a << " " << text::AnsiToUtf8(nameOf(a)) << "\n";
}

void printReadable() {
    const frame::TEnvRecord& r = frame::Env();
    std::cout << "konfigurationsfil: " << frame::EnvFilePath() << "\n"
              << "databibliotek: " << frame::CurrentDataDir() << "\n"
              << "aktuell bokföring: " << r.currentBase << "\n"
              << "etikettinställning: " << int(r.currentLabelEnv) << " "
              << text::AnsiToUtf8(frame::LabelEnvName(r.currentLabelEnv)) << "\n"
              << "rapportinställning: " << int(r.currentReportEnv) << " "
              << text::AnsiToUtf8(frame::ReportEnvName(r.currentReportEnv)) << "\n"
              << "datornamn: " << text::AnsiToUtf8(r.datornamn.str()) << "\n"
              << "skala: " << r.scale << "\n"
              << "fönster: vänster " << r.left << ", topp " << r.top << ", bredd " << r.width << ", höjd "
              << r.height << "\n";
    printSetups("etikettinställningar", &frame::LabelEnvName);
    printSetups("rapportinställningar", &frame::ReportEnvName);
}

// The --json flag is global and is removed before args reach the command, so any argument left
// over is an error.
int configShow(Context& ctx) {
    if (!ctx.args.empty()) {
        PrintError("config show tar inga argument");
        return ExitUsage;
    }
    if (ctx.json)
        std::cout << QJsonDocument(configAsJson()).toJson(QJsonDocument::Compact).toStdString() << "\n";
    else
        printReadable();
    return ExitOk;
}

// ---- changing one setup ----------------------------------------------------------------------

// A whole number, all of the text; false for anything else.
bool parseLong(const std::string& t, long& out) {
    // An empty text, text stol cannot read (including overflow), and trailing characters are all
    // refused: "12x" stops with used = 2, not 3.
    if (t.empty()) return false;
    std::size_t used = 0;
    try {
        out = std::stol(t, &used);
    } catch (...) {
        return false;
    }
    return used == t.size();
}

// The result always has at least one part: "" gives {""}, and "a,,b" gives {"a", "", "b"}.
std::vector<std::string> splitOn(const std::string& t, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = t.find(sep, start);
        parts.push_back(t.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The setup number argument N (1..10); 0 when it is missing or wrong.
int setupNumber(Context& ctx) {
    // The argument is removed only when it is a valid number, so a wrong one is left in args.
    long n = 0;
    if (ctx.args.empty() || !parseLong(ctx.args.front(), n) || n < 1 || n > frame::SetupCount) return 0;
    ctx.args.erase(ctx.args.begin());
    return static_cast<int>(n);
}

// A refusal of the command: the message, nothing changed.
struct Refusal {
    // The message in Windows-1252, ready for PrintError.
    std::string ansi;
    // True gives exit status 2 (usage); false gives 1, as with range and printer refusals.
    bool usage = false;
};

// --name, --footer (text options that are cut to their capacity).
void takeText(Context& ctx, const char* option, std::string& field, std::size_t capacity) {
    std::string v;
    // The text is cut to capacity bytes after conversion, so an overlong value is shortened rather
    // than refused.
    if (ctx.takeOption(option, v)) field = text::Utf8ToAnsi(v).substr(0, capacity);
}

// A ranged number option; false with a refusal for a bad value.
bool takeRanged(Context& ctx, const char* option, const frame::ValueRange& range, long& field, Refusal& r) {
    std::string v;
    // A missing option leaves the field unchanged and counts as success.
    if (!ctx.takeOption(option, v)) return true;
    long n = 0;
    if (!parseLong(v, n)) {
        r = Refusal{text::Utf8ToAnsi(std::string(option) + " ska vara ett heltal"), true};
        return false;
    }
    // InRange writes its own message into r.ansi and leaves usage as it was, which is false for
    // the fresh Refusal the callers pass.
    if (!frame::InRange(range, n, r.ansi)) return false;
    field = n;
    return true;
}

// --font stor|mellan|liten=FAMILY,SIZE[,bold][,italic], repeatable.
bool takeFonts(Context& ctx, frame::TPrinterEnv& p, Refusal& r) {
    // Each --font replaces the family, size and style of the named font. Other fields come from
    // the existing record, and bold and italic are cleared first, so "liten=Arial,9" makes the
    // font plain.
    for (const std::string& given : ctx.takeAll("--font")) {
        const std::size_t eq = given.find('=');
        const std::string which = given.substr(0, eq);
        frame::TFontRec* rec = which == "stor" ? &p.stor : which == "mellan" ? &p.mellan : which == "liten" ? &p.liten : nullptr;
        // Without '=' there are no parts, so the size check below refuses the option.
        const std::vector<std::string> parts = eq == std::string::npos ? std::vector<std::string>{} : splitOn(given.substr(eq + 1), ',');
        long size = 0;
        if (rec == nullptr || parts.size() < 2 || parts[0].empty() || !parseLong(parts[1], size) || size < 1 || size > 999) {
            r = Refusal{"--font ska skrivas stor|mellan|liten=FAMILJ,STORLEK[,bold][,italic]", true};
            return false;
        }
        platform::FontSpec font = frame::FontFromRec(*rec);
        font.family = parts[0];
        font.pointSize = static_cast<int>(size);
        font.bold = font.italic = false;
        for (std::size_t i = 2; i < parts.size(); ++i) {
            if (parts[i] == "bold") font.bold = true;
            else if (parts[i] == "italic") font.italic = true;
            else {
                r = Refusal{text::Utf8ToAnsi("okänd stil \"" + parts[i] + "\" (bold eller italic)"), true};
                return false;
            }
        }
        frame::FontToRec(font, *rec);
    }
    return true;
}

// --printer, --paper, --orientation, --margins (--margins only when allowed).
bool takePrinter(Context& ctx, frame::TPrinterEnv& p, bool margins, Refusal& r) {
    std::string v;
    // ChooseSetupPrinter writes its own refusal text, and that refusal is not a usage error.
    if (ctx.takeOption("--printer", v) && !frame::ChooseSetupPrinter(p, v, r.ansi)) return false;
    if (ctx.takeOption("--paper", v)) {
        const platform::PaperKind* paper = platform::PaperByName(v);
        if (paper == nullptr) {
            std::string names;
            // The message lists every known paper name, separated by commas.
            for (const platform::PaperKind& k : platform::PaperKinds) names += std::string(names.empty() ? "" : ", ") + k.name;
            r = Refusal{text::Utf8ToAnsi("okänt papper \"" + v + "\" (" + names + ")"), true};
            return false;
        }
        frame::SetPrinterEnvPaper(p, paper->code);
    }
    if (ctx.takeOption("--orientation", v)) {
        if (v != "portrait" && v != "landscape") {
            r = Refusal{"--orientation ska vara portrait eller landscape", true};
            return false;
        }
        frame::SetPrinterEnvOrientation(p, v == "portrait" ? platform::OrientationPortrait : platform::OrientationLandscape);
    }
    // Label setups call this with margins false, so for them --margins is never taken and ends up
    // refused as a leftover argument.
    if (margins && ctx.takeOption("--margins", v)) {
        const std::vector<std::string> parts = splitOn(v, ',');
        double mm[4] = {0, 0, 0, 0};
        bool ok = parts.size() == 4;
        // All four values must parse completely and lie in 0..MaxMarginMm: "10,10,10" has three
        // parts and is refused.
        for (std::size_t i = 0; ok && i < 4; ++i) {
            try {
                std::size_t used = 0;
                mm[i] = std::stod(parts[i], &used);
                ok = used == parts[i].size() && mm[i] >= 0 && mm[i] <= MaxMarginMm;
            } catch (...) {
                ok = false;
            }
        }
        if (!ok) {
            r = Refusal{"--margins ska skrivas V,T,H,B i millimeter (0.." + std::to_string(MaxMarginMm) + ")", true};
            return false;
        }
        frame::SetPageMarginsMm(p, frame::MarginsMm{mm[0], mm[1], mm[2], mm[3]});
    }
    return true;
}

// --picture I=FILE[,SIZE][,on|off], repeatable; I is 0..4 (picture 0 has
// neither size nor flag).
bool takePictures(Context& ctx, frame::TReportEnv& e, frame::ReportSetupValues& v, Refusal& r) {
    for (const std::string& given : ctx.takeAll("--picture")) {
        const std::size_t eq = given.find('=');
        long i = -1;
        if (eq == std::string::npos || !parseLong(given.substr(0, eq), i) || i < 0 || i >= frame::ReportPictureCount) {
            r = Refusal{"--picture ska skrivas I=FIL[,STORLEK][,on|off] med I 0..4", true};
            return false;
        }
        std::vector<std::string> parts = splitOn(given.substr(eq + 1), ',');
        // splitOn always returns at least one part, so front() exists; the file name may be empty.
        const std::string file = parts.front();
        for (std::size_t k = 1; k < parts.size(); ++k) {
            long size = 0;
            if (parts[k] == "on" || parts[k] == "off") {
                if (i == 0) {
                    r = Refusal{"bild 0 har ingen aktivflagga", true};
                    return false;
                }
                v.pictureActive[static_cast<std::size_t>(i)] = parts[k] == "on";
            } else if (parseLong(parts[k], size)) {
                if (i == 0) {
                    r = Refusal{"bild 0 har ingen storlek", true};
                    return false;
                }
                if (!frame::InRange(frame::PictureSizeRange, size, r.ansi)) return false;
                v.pictureSize[static_cast<std::size_t>(i)] = size;
            } else {
                r = Refusal{text::Utf8ToAnsi("okänt värde \"" + parts[k] + "\" i --picture"), true};
                return false;
            }
        }
        // The length is checked after the other parts, and this refusal is not a usage error.
        if (file.size() > static_cast<std::size_t>(frame::PathCapacity)) {
            r = Refusal{"bildfilens namn är längre än 1024 tecken"};
            return false;
        }
        // The file name goes straight into the buffer, while size and active flag go into v, which
        // the store step writes.
        e.pictures[i].fileName.set(file);
    }
    return true;
}

int refuse(const Refusal& r) {
    PrintError(r.ansi);
    return r.usage ? ExitUsage : ExitFailed;
}

int leftOver(Context& ctx, const char* command) {
    PrintError(text::Utf8ToAnsi(std::string(command) + ": okänt argument \"" + ctx.args.front() + "\""));
    return ExitUsage;
}

// Runs `change` on setup a loaded into the current buffer, and puts the
// setup that was current back afterwards, so that changing a setup does not
// choose it. Nothing is written when change refuses.
template <typename Env, typename Load, typename Change>
int changeSetup(int a, std::uint8_t& currentIndex, Env& buffer, Load load, Change change) {
    // When a differs from the current setup, a is loaded into the shared buffer, change runs, and
    // then both buffer and index are put back. When a is the current setup the buffer is edited in
    // place and not restored, so memory keeps the change.
    const std::uint8_t current = currentIndex;
    const Env saved = buffer;
    // A load failure returns before change runs, so nothing is written.
    if (a != current && !load(a)) {
        PrintError(text::Utf8ToAnsi("Kan ej läsa konfigurationsfilen \"" + frame::EnvFilePath() + "\""));
        return ExitFailed;
    }
    const int status = change();
    if (a != current) {
        buffer = saved;
        currentIndex = current;
    }
    return status;
}

int configReport(Context& ctx) {
    const int a = setupNumber(ctx);
    if (a == 0) {
        PrintError("config report: ange inställningens nummer 1..10");
        return ExitUsage;
    }
    return changeSetup(a, frame::Env().currentReportEnv, frame::CurrentReportEnv(), &frame::LoadReportSetup, [&] {
        frame::TReportEnv& e = frame::CurrentReportEnv();
        // Kept so that a refusal leaves the buffer untouched. This matters when a is current,
        // because changeSetup does not restore in that case.
        const frame::TReportEnv before = e;
        frame::ReportSetupValues v = frame::ReportValuesOf(a, e);
        Refusal r;
        takeText(ctx, "--name", v.name, frame::SetupNameCapacity);
        takeText(ctx, "--footer", v.footer, frame::FooterCapacity);
        // The && chain stops at the first bad option, so options after it are not parsed and the
        // refusal is reported instead.
        const bool ok = takeRanged(ctx, "--columns", frame::ReportColumnsRange, v.columns, r) &&
                        takePrinter(ctx, e.printer, true, r) && takeFonts(ctx, e.printer, r) &&
                        takePictures(ctx, e, v, r);
        if (!ok) {
            e = before;
            return refuse(r);
        }
        // Checked only after every known option has been taken out.
        if (!ctx.args.empty()) {
            e = before;
            return leftOver(ctx, "config report");
        }
        // The current report index is saved around the store and put back, so changing a setup
        // does not choose it.
        const int current = frame::Env().currentReportEnv;
        const bool written = frame::StoreReportSetup(a, v);
        frame::Env().currentReportEnv = static_cast<std::uint8_t>(current);
        if (!written) {
            PrintError(text::Utf8ToAnsi("Kan ej skriva konfigurationsfilen \"" + frame::EnvFilePath() + "\""));
            return ExitFailed;
        }
        std::cout << "rapportinställning " << a << " sparad: " << text::AnsiToUtf8(v.name) << "\n";
        return ExitOk;
    });
}

int configLabel(Context& ctx) {
    const int a = setupNumber(ctx);
    if (a == 0) {
        PrintError("config label: ange inställningens nummer 1..10");
        return ExitUsage;
    }
    return changeSetup(a, frame::Env().currentLabelEnv, frame::CurrentLabelEnv(), &frame::LoadLabelSetup, [&] {
        frame::TLabelEnv& e = frame::CurrentLabelEnv();
        const frame::TLabelEnv before = e;
        // Saved so that a refusal from StoreLabelSetup can also put the setup's name back.
        const std::string nameBefore = frame::LabelEnvName(a);
        frame::LabelSetupValues v = frame::LabelValuesOf(a, e);
        Refusal r;
        takeText(ctx, "--name", v.name, frame::SetupNameCapacity);
        const bool ok = takeRanged(ctx, "--left", frame::LabelLeftRange, v.left, r) &&
                        takeRanged(ctx, "--top", frame::LabelTopRange, v.top, r) &&
                        takeRanged(ctx, "--height", frame::LabelHeightRange, v.height, r) &&
                        takeRanged(ctx, "--width", frame::LabelWidthRange, v.width, r) &&
                        takeRanged(ctx, "--row-pitch", frame::LabelRowPitchRange, v.rowPitch, r) &&
                        takeRanged(ctx, "--col-pitch", frame::LabelColPitchRange, v.colPitch, r) &&
                        takeRanged(ctx, "--cols", frame::LabelColumnsRange, v.columns, r) &&
                        takeRanged(ctx, "--rows", frame::LabelRowsRange, v.rows, r) &&
                        takeRanged(ctx, "--copies", frame::LabelCopiesRange, v.copies, r) &&
                        takePrinter(ctx, e.printer, false, r) && takeFonts(ctx, e.printer, r);
        if (!ok) {
            e = before;
            return refuse(r);
        }
        if (!ctx.args.empty()) {
            e = before;
            return leftOver(ctx, "config label");
        }
        const int current = frame::Env().currentLabelEnv;
        std::string refusal;
        const bool written = frame::StoreLabelSetup(a, v, refusal);
        frame::Env().currentLabelEnv = static_cast<std::uint8_t>(current);
        // A refusal is checked first and fails the command whatever written says, after the buffer
        // and name are restored.
        if (!refusal.empty()) {
            e = before;
            frame::SetLabelEnvName(a, nameBefore);
            PrintError(refusal);
            return ExitFailed;
        }
        if (!written) {
            PrintError(text::Utf8ToAnsi("Kan ej skriva konfigurationsfilen \"" + frame::EnvFilePath() + "\""));
            return ExitFailed;
        }
        std::cout << "etikettinställning " << a << " sparad: " << text::AnsiToUtf8(v.name) << "\n";
        return ExitOk;
    });
}

int configSelect(Context& ctx) {
    long report = 0, label = 0;
    std::string v;
    const bool hasReport = ctx.takeOption("--report", v);
    // -1 marks a bad value so the check below refuses it; an option that is absent leaves 0.
    if (hasReport && (!parseLong(v, report) || report < 1 || report > frame::SetupCount)) report = -1;
    const bool hasLabel = ctx.takeOption("--label", v);
    if (hasLabel && (!parseLong(v, label) || label < 1 || label > frame::SetupCount)) label = -1;
    // At least one option is required, every given value must be valid, and no other arguments may
    // remain.
    if ((!hasReport && !hasLabel) || report < 0 || label < 0 || !ctx.args.empty()) {
        PrintError("config select --report N --label M (1..10)");
        return ExitUsage;
    }
    // The setup that is current now is written to its slot first, as the
    // dialog does when the user leaves it.
    if (hasReport) {
        const int cur = frame::Env().currentReportEnv;
        // The current setup is stored before the new one is loaded; if either step fails, the
        // read-error message is printed.
        if (!frame::StoreReportSetup(cur, frame::ReportValuesOf(cur, frame::CurrentReportEnv())) ||
            !frame::LoadReportSetup(static_cast<int>(report))) {
            PrintError(text::Utf8ToAnsi("Kan ej läsa konfigurationsfilen \"" + frame::EnvFilePath() + "\""));
            return ExitFailed;
        }
    }
    if (hasLabel) {
        const int cur = frame::Env().currentLabelEnv;
        std::string refusal;
        // A refusal text from StoreLabelSetup is preferred; otherwise the read-error message is
        // printed.
        if (!frame::StoreLabelSetup(cur, frame::LabelValuesOf(cur, frame::CurrentLabelEnv()), refusal) ||
            !frame::LoadLabelSetup(static_cast<int>(label))) {
            PrintError(refusal.empty() ? text::Utf8ToAnsi("Kan ej läsa konfigurationsfilen \"" + frame::EnvFilePath() + "\"") : refusal);
            return ExitFailed;
        }
    }
    std::cout << "rapportinställning: " << int(frame::Env().currentReportEnv) << " "
              << text::AnsiToUtf8(frame::ReportEnvName(frame::Env().currentReportEnv)) << "\n"
              << "etikettinställning: " << int(frame::Env().currentLabelEnv) << " "
              << text::AnsiToUtf8(frame::LabelEnvName(frame::Env().currentLabelEnv)) << "\n";
    return ExitOk;
}

int configReset(Context& ctx) {
    if (!ctx.args.empty()) {
        PrintError("config reset tar inga argument");
        return ExitUsage;
    }
    // EnvRebuild writes the configuration file anew with the default values.
    if (!frame::EnvRebuild()) {
        PrintError("Kan ej skriva konfigurationsfilen \"" + text::Utf8ToAnsi(frame::EnvFilePath()) + "\"");
        return ExitFailed;
    }
    std::cout << "konfigurationen återställd: " << frame::EnvFilePath() << "\n";
    return ExitOk;
}

CommandRegistration showReg{"config", "show", "[--json]", "visa konfigurationen", &configShow};
CommandRegistration resetReg{"config", "reset", "", "återställ konfigurationsfilen till grundinställningarna",
                             &configReset};
CommandRegistration reportReg{
    "config", "report",
    "N [--name T] [--footer T] [--columns C] [--printer NAMN] [--paper A4|A5|Letter...] "
    "[--orientation portrait|landscape] [--margins V,T,H,B] [--font stor|mellan|liten=FAMILJ,STORLEK[,bold][,italic]] "
    "[--picture I=FIL[,STORLEK][,on|off]]",
    "ändrar rapportinställning N (marginaler i millimeter)", &configReport};
CommandRegistration labelReg{
    "config", "label",
    "N [--name T] [--left V] [--top V] [--height V] [--width V] [--row-pitch V] [--col-pitch V] [--cols V] "
    "[--rows V] [--copies V] [--printer NAMN] [--paper P] [--orientation portrait|landscape] [--font ...]",
    "ändrar etikettinställning N (mått i tiondels millimeter)", &configLabel};
CommandRegistration selectReg{"config", "select", "[--report N] [--label M]",
                              "väljer aktuell rapport- och etikettinställning", &configSelect};

}  // namespace

}  // namespace cli
