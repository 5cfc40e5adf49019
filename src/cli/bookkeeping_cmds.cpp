// Commands on whole bookkeeping bases: `init` (an empty base file in the
// data directory) and the group "base": list, new, set, copy, backup, reset,
// delete and rebuild. Also the session every bookkeeping command runs in
// (bookkeeping_cmds.h).
#include "cli/bookkeeping_cmds.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include <QJsonArray>
#include <QJsonDocument>

#include "bookkeeping/baseops.h"
#include "bookkeeping/bfdata.h"
#include "config/glodefs.h"
#include "platform/services.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace cli::bk {

namespace {

namespace fs = std::filesystem;

constexpr int ErrorNumberWidth = 3;
constexpr int DateLen = 10;  // yyyy-mm-dd
constexpr int MaxGroupDefinition = 255;
constexpr int MsgNoDataFiles = 7;  // "Datafiler saknas/ ej i aktuellt bibliotek"
constexpr int MsgNoBase = 39;      // "Databas ej vald/ datafiler saknas!"

// Remembers the text of the last message box, so that a failure already
// shown in a box is not printed a second time.
class BoxWatcher : public platform::MessagePresenter {
public:
    explicit BoxWatcher(platform::MessagePresenter& inner) : inner_(inner) {}
    // The text is recorded before the inner presenter is asked, so lastShown always holds the
    // newest box text, in UTF-8, whatever the answer was.
    int show(int boxClass, const std::string& captionUtf8, const std::string& textUtf8) override {
        lastShown = textUtf8;
        return inner_.show(boxClass, captionUtf8, textUtf8);
    }
    std::string lastShown;

private:
    platform::MessagePresenter& inner_;
};

// Points at the watcher only while RunOnBase runs; outside a session it is null, so ShownInBox
// answers false.
BoxWatcher* ActiveWatcher = nullptr;
// PrintNewMessage compares against this, so messages left while the base was being opened are not
// printed as the command's own.
unsigned SessionSerial = 0;  // message serial when the command's work began

// Only the single most recent box counts, and the texts must match exactly.
bool ShownInBox(const std::string& utf8) { return ActiveWatcher != nullptr && ActiveWatcher->lastShown == utf8; }

// The data directory must be a folder; otherwise the program's own words for
// a folder it cannot change to.
bool DataDirUsable(const std::string& dir) {
    // The checks run in order: an empty name gives ENOENT without calling stat, and the length is
    // judged only once the path is known to be a folder.
    struct stat st{};
    int error = 0;
    if (dir.empty()) error = ENOENT;
    else if (::stat(dir.c_str(), &st) != 0) error = errno;
    else if (!S_ISDIR(st.st_mode)) error = ENOTDIR;
    else if (dir.size() > static_cast<std::size_t>(frame::PathCapacity)) error = ENAMETOOLONG;
    if (error == 0) return true;
    // The errno value is printed as a number of ErrorNumberWidth places after the folder name.
    PrintError("Kan ej byta till biblioteket \"" + Ansi(dir) + "\" " + text::IntStrZero(error, ErrorNumberWidth));
    return false;
}

// On failure the path is returned unchanged. Otherwise it is normalised and loses a trailing
// slash, except the root "/" (size 1): with working directory /home/u, "data/" becomes
// "/home/u/data".
std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) return path;
    std::string s = p.lexically_normal().string();
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Closes what the command left open. False when writing the base back failed.
bool CloseEverything() {
    // CloseBase leaves a message only when it fails, so a changed serial is the failure signal.
    // Its text is captured before CloseBaseFile and BfEnd run, and it is set back afterwards so
    // that Failed reports the close failure.
    const unsigned serial = text::LastMessageSerial();
    bf::CloseBase();
    const bool closed = text::LastMessageSerial() == serial;  // CloseBase speaks only when it fails
    const std::string message = text::LastMessage();
    bf::CloseBaseFile();
    bf::BfEnd();
    if (!closed) text::SetLastMessage(message);
    return closed;
}

// ---- option helpers of the base commands ------------------------------------------

bool ValidDate(const std::string& s) {
    // Only the exact form yyyy-mm-dd with digits in the eight number places passes; the dashes
    // must sit at index 4 and 7.
    if (s.size() != DateLen || s[4] != '-' || s[7] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[static_cast<std::size_t>(i)] < '0' || s[static_cast<std::size_t>(i)] > '9') return false;
    const int year = std::stoi(s.substr(0, 4));
    const int month = std::stoi(s.substr(5, 2));
    const int day = std::stoi(s.substr(8, 2));
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    // Gregorian leap rule: 2024-02-29 and 2000-02-29 pass, 1900-02-29 fails because 1900 is
    // divisible by 100 but not by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Takes --name, --from, --to and every --group G=DEFINITION into input.
// Returns ExitOk, or ExitUsage after saying what is wrong.
int TakeBaseInfo(Context& ctx, bf::BaseInfoInput& input) {
    std::string value;
    if (ctx.takeOption("--name", value)) {
        const std::string name = Ansi(value);
        // The length is counted after conversion to Windows-1252, where each character is one
        // byte, so "ö" counts as one.
        if (name.size() > bf::BfInfo.namn.capacity()) return Usage("--name får vara högst 26 tecken");
        input.name = name;
    }
    // Each option is optional here; the ternary picks which field of input the checked date goes
    // to.
    for (const char* option : {"--from", "--to"}) {
        if (!ctx.takeOption(option, value)) continue;
        if (!ValidDate(value)) return Usage(std::string(option) + " ska vara ett datum åååå-mm-dd");
        (std::string(option) == "--from" ? input.from : input.to) = value;
    }
    // Repeated --group options are all taken; a later one for the same G overwrites an earlier
    // one. The slot is indexed by the digit itself, so "3=..." fills groups[3].
    for (const std::string& g : ctx.takeAll("--group")) {
        const auto eq = g.find('=');
        // Without '=' the substring is the whole option. The npos test on the next line refuses it
        // before eq + 1 is used.
        const std::string number = g.substr(0, eq);
        if (eq == std::string::npos || number.size() != 1 || number[0] < '1' || number[0] > '8')
            return Usage("--group ska skrivas G=DEFINITION med G 1..8");
        const std::string definition = Ansi(g.substr(eq + 1));
        if (definition.size() > static_cast<std::size_t>(MaxGroupDefinition))
            return Usage("en summagrupp får vara högst 255 tecken");
        input.groups[static_cast<std::size_t>(number[0] - '0')] = definition;
    }
    // NoArgsLeft has already printed the complaint about the first leftover argument.
    return NoArgsLeft(ctx) ? ExitOk : ExitUsage;
}

// Maps the three outcomes of a base operation to an exit status. Done prints any new message,
// Declined prints the hint about --yes, and Failed prints the newest message.
int ResultStatus(bf::BaseOpResult r) {
    switch (r) {
        case bf::BaseOpResult::Done:
            PrintNewMessage();
            return ExitOk;
        case bf::BaseOpResult::Declined: return Declined();
        case bf::BaseOpResult::Failed: break;
    }
    return Failed();
}

// Reads the global BfInfo, so it only describes a base after a base has been opened or made
// current.
QJsonObject BaseJson(int nr) {
    return QJsonObject{{"nr", nr},
                       {"name", Shown(bf::BfInfo.namn.str())},
                       {"from", Shown(bf::BfInfo.fromDatum.str())},
                       {"to", Shown(bf::BfInfo.tomDatum.str())}};
}

void PrintBase(const Context& ctx, int nr) {
    if (ctx.json) PrintJson(BaseJson(nr));
    else
        std::cout << bf::TwoDigits(nr) << " " << text::AnsiToUtf8(bf::BfInfo.namn.str()) << " "
                  << bf::BfInfo.fromDatum.str() << ".." << bf::BfInfo.tomDatum.str() << "\n";
}

// ---- the commands --------------------------------------------------------------------

int Init(Context& ctx) {
    // needBase is false because init runs before any base exists; keepsSelection keeps a base that
    // the operation makes current.
    if (!NoArgsLeft(ctx)) return ExitUsage;
    return RunOnBase(ctx, {.needBase = false, .keepsSelection = true},
                     [] { return ResultStatus(bf::InitBaseFile()); });
}

int BaseList(Context& ctx) {
    if (!NoArgsLeft(ctx)) return ExitUsage;
    // needBase is false so that listing works with no base open, but the base file itself must
    // have been opened by RunOnBase.
    return RunOnBase(ctx, {.needBase = false}, [&ctx] {
        if (!bf::BaseFileOpen) {
            text::MsgCode(MsgNoDataFiles);
            return Failed();
        }
        const bf::BaseMenu menu = bf::RefreshBaseMenus();
        for (std::size_t i = 0; i < menu.size(); ++i) {
            const bf::BaseMenuItem& item = menu[i];
            // Menu entry 0 is base 1, so the numbers shown match the numbers that ParseBaseNumber
            // accepts.
            const int nr = static_cast<int>(i) + 1;
            if (ctx.json) {
                PrintJson(QJsonObject{{"nr", nr},
                                      {"caption", Shown(item.caption)},
                                      {"enabled", item.enabled},
                                      {"checked", item.checked}});
            } else {
                std::cout << nr << " " << text::AnsiToUtf8(item.caption) << (item.checked ? " *" : "") << "\n";
            }
        }
        return ExitOk;
    });
}

int BaseNew(Context& ctx) {
    bf::BaseInfoInput input;
    if (const int status = TakeBaseInfo(ctx, input); status != ExitOk) return status;
    // A new base needs all three values; base set, by contrast, accepts any non-empty subset.
    if (!input.name || !input.from || !input.to) return Usage("base new kräver --name, --from och --to");
    return RunOnBase(ctx, {.needBase = false, .keepsSelection = true}, [&] {
        if (!bf::NewBase(input)) return Failed();
        PrintBase(ctx, bf::CurrentBase());
        return ExitOk;
    });
}

int BaseSet(Context& ctx) {
    if (ctx.args.empty()) return Usage("base set saknar bokföringens nummer");
    int nr = 0;
    if (!ParseBaseNumber(ctx.args.front(), nr)) return Usage("bokföringens nummer ska vara 1..8");
    // The number is removed before TakeBaseInfo, so that NoArgsLeft does not refuse it as an
    // unknown argument.
    ctx.args.erase(ctx.args.begin());
    bf::BaseInfoInput input;
    if (const int status = TakeBaseInfo(ctx, input); status != ExitOk) return status;
    bool any = input.name || input.from || input.to;
    for (const auto& g : input.groups) any = any || g.has_value();
    if (!any) return Usage("base set: ange --name, --from, --to eller --group");
    // nr opens that base for this call only. keepsSelection stays false, so the configured current
    // base is restored afterwards.
    return RunOnBase(ctx, {.needBase = true, .base = nr}, [&] {
        if (!bf::ChangeBaseInfo(input)) return Failed();
        PrintBase(ctx, bf::CurrentBase());
        return ExitOk;
    });
}

// The information of the open base, with its totals.
int BaseShow(Context& ctx) {
    if (!NoArgsLeft(ctx)) return ExitUsage;
    // The default Session needs an open base, taken from --base or else from the configured one.
    return RunOnBase(ctx, {}, [&ctx] {
        const bf::TBfInfoRec& info = bf::BfInfo;
        QJsonArray groups, openings, movements;
        for (int g = 0; g < bf::GroupCount; ++g) {
            groups.append(Shown(info.grpDef[g].str()));
            openings.append(QString::fromStdString(AmountText(info.grpInSaldo[g])));
            movements.append(QString::fromStdString(AmountText(info.grpRorelse[g])));
        }
        QJsonObject o = BaseJson(bf::CurrentBase());
        o.insert("vouchers", info.verAntal);
        o.insert("sum1020", QString::fromStdString(AmountText(info.sum1020)));
        o.insert("sumAll", QString::fromStdString(AmountText(info.sumAlla)));
        o.insert("groups", groups);
        o.insert("groupOpenings", openings);
        o.insert("groupMovements", movements);
        o.insert("backupDir", QString::fromStdString(info.backupDir.str()));
        if (ctx.json) {
            PrintJson(o);
            return ExitOk;
        }
        PrintBase(ctx, bf::CurrentBase());
        std::cout << "verifikationer: " << info.verAntal << "\n"
                  << "summa 1020: " << AmountText(info.sum1020) << "\n"
                  << "summa alla: " << AmountText(info.sumAlla) << "\n";
        for (int g = 0; g < bf::GroupCount; ++g)
            std::cout << "grupp " << g << ": " << text::AnsiToUtf8(info.grpDef[g].str()) << " ingående "
                      << AmountText(info.grpInSaldo[g]) << " rörelse " << AmountText(info.grpRorelse[g]) << "\n";
        return ExitOk;
    });
}

int BaseCopy(Context& ctx) {
    if (!NoArgsLeft(ctx)) return ExitUsage;
    // keepsSelection is set so that the base current at the end becomes the configured one. With
    // --json the current base's information is printed; otherwise only the operation's message.
    return RunOnBase(ctx, {.needBase = true, .keepsSelection = true}, [&ctx] {
        if (!bf::CopyBase(true)) return Failed();
        if (ctx.json) PrintJson(BaseJson(bf::CurrentBase()));
        else PrintNewMessage();
        return ExitOk;
    });
}

int BaseBackup(Context& ctx) {
    // Exactly one argument is required, and it must not look like an option.
    if (ctx.args.size() != 1 || ctx.args.front().empty() || ctx.args.front()[0] == '-')
        return Usage("base backup kräver en katalog");
    // The folder is made absolute before RunOnBase puts the data directory in place. The callback
    // passed to CopyBase ignores both of its arguments and always answers this folder.
    const std::string folder = AbsolutePath(ctx.args.front());
    return RunOnBase(ctx, {.needBase = true}, [&folder] {
        return Outcome(bf::CopyBase(false, [&folder](const std::string&, const std::string&) { return folder; }));
    });
}

int BaseReset(Context& ctx) {
    if (!NoArgsLeft(ctx)) return ExitUsage;
    // ResultStatus turns a refused confirmation into the --yes hint rather than a failure message.
    return RunOnBase(ctx, {.needBase = true}, [] { return ResultStatus(bf::ResetBase()); });
}

int BaseDelete(Context& ctx) {
    int nr = 0;
    if (ctx.args.size() != 1 || !ParseBaseNumber(ctx.args.front(), nr))
        return Usage("base delete kräver bokföringens nummer 1..8");
    // needBase is false so a base can be deleted with none open; the base file, however, must be
    // open. keepsSelection keeps whatever base is current after the delete.
    return RunOnBase(ctx, {.needBase = false, .keepsSelection = true}, [nr] {
        if (!bf::BaseFileOpen) {
            text::MsgCode(MsgNoDataFiles);
            return Failed();
        }
        return ResultStatus(bf::DeleteBase(nr));
    });
}

int BaseRebuild(Context& ctx) {
    if (!NoArgsLeft(ctx)) return ExitUsage;
    // needBase is false, so RebuildBase runs even when no base could be opened.
    return RunOnBase(ctx, {.needBase = false}, [] { return Outcome(bf::RebuildBase()); });
}

CommandRegistration initReg{"", "init", "", "skapar en tom basfil (BfTulo) i databiblioteket", &Init};
CommandRegistration listReg{"base", "list", "", "visar de åtta bokföringarna", &BaseList};
CommandRegistration newReg{"base", "new", "--name NAMN --from DATUM --to DATUM [--group G=DEFINITION]...",
                           "skapar en ny bokföring", &BaseNew};
CommandRegistration setReg{"base", "set", "N [--name NAMN] [--from DATUM] [--to DATUM] [--group G=DEFINITION]...",
                           "ändrar bokföringens uppgifter", &BaseSet};
CommandRegistration showReg{"base", "show", "", "visar bokföringens uppgifter och summor", &BaseShow};
CommandRegistration copyReg{"base", "copy", "", "kopierar bokföringen till en ny bokföring", &BaseCopy};
CommandRegistration backupReg{"base", "backup", "KATALOG", "säkerhetskopierar bokföringen till en annan katalog",
                              &BaseBackup};
CommandRegistration resetReg{"base", "reset", "", "nollställer bokföringen för en ny period", &BaseReset};
CommandRegistration deleteReg{"base", "delete", "N", "raderar bokföring N", &BaseDelete};
CommandRegistration rebuildReg{"base", "rebuild", "", "reorganiserar bokföringen och räknar om alla saldon",
                               &BaseRebuild};

}  // namespace

// ---- the session and the shared helpers ---------------------------------------------------

int RunOnBase(Context& ctx, const Session& session, const std::function<int()>& work) {
    // The folder is checked before the configuration slots are touched, so an unusable folder
    // leaves them as they were.
    if (!DataDirUsable(ctx.dataDir)) return ExitFailed;
    frame::TEnvRecord& env = frame::Env();
    // Both slots are saved so that a one-off --data-dir or --base can be undone at the end.
    const std::string savedDir = env.dirSlots[frame::ProgramIndex].str();
    const std::int32_t savedBase = env.baseSlots[frame::ProgramIndex];
    // Session::base wins over --base. When both are 0 the configured base slot is left alone.
    const int chosen = session.base != 0 ? session.base : ctx.base;
    env.dirSlots[frame::ProgramIndex] = AbsolutePath(ctx.dataDir);
    if (chosen != 0) env.baseSlots[frame::ProgramIndex] = chosen;

    // Every box shown during the session passes through the watcher. ActiveWatcher lets Failed and
    // PrintNewMessage see what the watcher recorded.
    BoxWatcher watcher(platform::activePresenter());
    platform::ScopedService<platform::MessagePresenter> boxes(platform::services().presenter, &watcher);
    ActiveWatcher = &watcher;

    int result = ExitFailed;
    // If the bookkeeping cannot start, work never runs, but BfEnd is still called.
    if (bf::BfStart()) {
        if (!session.readOnly) {
            bf::OpenBaseFile();
            bf::OpenStoredBase();
        }
        // The serial is taken after the opening steps, so only messages that work leaves count as
        // new.
        SessionSerial = text::LastMessageSerial();
        if (session.readOnly) {
            result = work();
        } else if (bf::BaseFileInUse()) {
            // Another program has the bookkeeping open: no command runs, none asks.
            text::SetLastMessage(bf::BaseFileInUseText());
            result = Failed();
        } else if (session.needBase && !bf::BaseOpen) {
            if (!bf::BaseFileOpen) text::MsgCode(MsgNoDataFiles);
            else if (bf::CurrentBase() == 0) text::MsgCode(MsgNoBase);
            result = Failed();
        } else {
            result = work();
        }
        // A close failure turns success into failure; a result that already failed keeps its own
        // status.
        if (!CloseEverything() && result == ExitOk) result = Failed();
    } else {
        result = Failed();
        bf::BfEnd();
    }
    // Cleared before returning, because the watcher is a local that goes out of scope here.
    ActiveWatcher = nullptr;

    // A one-off directory or base does not change the configuration; a base
    // that a command made current (new, copy, delete, init) stays current.
    if (ctx.dataDirGiven) env.dirSlots[frame::ProgramIndex] = savedDir;
    // Only a session that chose a base and does not keep its selection puts the saved base back.
    if (chosen != 0 && !session.keepsSelection) env.baseSlots[frame::ProgramIndex] = savedBase;
    frame::LoadProgramSlots();
    return result;
}

int Failed() {
    // The comparison uses the UTF-8 form because the watcher records UTF-8. An empty message
    // prints nothing.
    const std::string shown = text::AnsiToUtf8(text::LastMessage());
    if (!shown.empty() && !ShownInBox(shown)) PrintError(text::LastMessage());
    return ExitFailed;
}

int Usage(const std::string& utf8) {
    std::cerr << "bftulo: " << utf8 << "\n";
    return ExitUsage;
}

void PrintNewMessage() {
    // When no message has appeared since the session's work began, nothing is printed.
    if (text::LastMessageSerial() == SessionSerial) return;
    const std::string shown = text::AnsiToUtf8(text::LastMessage());
    if (!shown.empty() && !ShownInBox(shown)) std::cout << shown << "\n";
}

int Outcome(bool ok) {
    if (!ok) return Failed();
    PrintNewMessage();
    return ExitOk;
}

int Declined() {
    std::cerr << "bftulo: inget gjort (svara Ja med --yes)\n";
    return ExitFailed;
}

bool TakeFileArgument(Context& ctx, std::string& file) {
    if (ctx.args.size() != 1 || ctx.args.front().empty() || ctx.args.front()[0] == '-') return false;
    file = ctx.args.front();
    return true;
}

bool NoArgsLeft(const Context& ctx) {
    if (ctx.args.empty()) return true;
    Usage("okänt argument '" + ctx.args.front() + "'");
    return false;
}

std::string Ansi(const std::string& utf8) { return text::Utf8ToAnsi(utf8); }

QString Shown(const std::string& ansi) { return QString::fromStdString(text::AnsiToUtf8(ansi)); }

// Example: -0.004 rounds to -0.0 cents, which compares equal to 0.0, so 0.0 is what gets
// formatted.
std::string AmountText(double v) {
    // A sum that is 0 to the cent is shown as 0.00, never as -0.00.
    const double cents = std::round(v * 100.0);
    return text::RealStr(cents == 0.0 ? 0.0 : v, 0);
}

void PrintJson(const QJsonObject& object) {
    std::cout << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() << "\n";
}

bool ParseBaseNumber(const std::string& s, int& n) {
    bool number = false;
    const std::int32_t v = bf::IntValue(s, &number);
    // The length limit refuses "007" even though its value is 7; a number outside 1..MaxBases is
    // refused too.
    if (!number || s.size() > 2 || v < 1 || v > bf::MaxBases) return false;
    n = v;
    return true;
}

}  // namespace cli::bk
