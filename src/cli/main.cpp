// bftulo: the bookkeeping without windows. Parses the global options, finds
// the command among the registered ones and runs it between the start and
// the end of the configuration.
#include "cli/command.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "config/glodefs.h"
#include "platform/services.h"
#include "recordstore/crashfs.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace cli {

namespace {
// The list is a function-local static so that CommandRegistration objects defined at namespace
// scope in other files can add to it during static initialization, whatever order those files are
// initialized in. It is filled before main runs and only read after that.
std::vector<Command>& registry() {
    static std::vector<Command> commands;
    return commands;
}

// Message boxes on standard error. A question is answered Yes only when the
// user gave --yes; information is acknowledged, an error box aborts.
class ConsoleBoxes : public platform::MessagePresenter {
public:
    explicit ConsoleBoxes(bool yes) : yes_(yes) {}
    // Every box is echoed to standard error as "caption: text". The button returned depends only
    // on the box class, so any class other than question or information, errors included, answers
    // Abort.
    int show(int boxClass, const std::string& captionUtf8, const std::string& textUtf8) override {
        std::cerr << captionUtf8 << ": " << textUtf8 << std::endl;
        switch (boxClass) {
            case platform::ClassQuestion: return yes_ ? platform::BoxYes : platform::BoxNo;
            case platform::ClassInformation: return platform::BoxOk;
            default: return platform::BoxAbort;
        }
    }
private:
    bool yes_;
};

std::string workingDirectory() {
    // getcwd with a null buffer and size zero allocates the buffer itself, and unique_ptr hands it
    // to free. When getcwd fails it returns null, the result is an empty string, and runWithConfig
    // then skips restoring the directory.
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string();
}

// Loads the configuration, runs the command and writes the configuration
// back. The configuration changes to the data directory; the caller's
// working directory is restored so that paths on the command line keep
// their meaning.
int runWithConfig(const Command& c, Context& ctx) {
    const std::string callerDir = workingDirectory();
    // The serial is read before startup so that the check after LoadProgramSlots reports only a
    // message set while the configuration was being loaded, not one left over from earlier.
    const unsigned serial = text::LastMessageSerial();
    const int started = frame::EnvInit(frame::ThisProgramIndex, true);
    // Out of memory gets its own exit code and any other startup failure gets ExitFailed. In both
    // cases the command is not run and nothing is stored back.
    if (started == frame::EnvInitNoMemory) return ExitNoMemory;
    if (started != frame::EnvInitOk) return ExitFailed;
    frame::LoadProgramSlots();
    if (text::LastMessageSerial() != serial && !text::LastMessage().empty()) PrintError(text::LastMessage());
    if (!callerDir.empty() && ::chdir(callerDir.c_str()) != 0)
        PrintError("Kan ej byta tillbaka till \"" + text::Utf8ToAnsi(callerDir) + "\"");
    // The data directory the configuration settled on is used only when --data-dir was not given
    // on the command line.
    if (!ctx.dataDirGiven) ctx.dataDir = frame::CurrentDataDir();
    const int result = c.run(ctx);
    // The slots are stored and the environment is closed whatever result the command returned.
    frame::StoreProgramSlots();
    frame::EnvExit();
    return result;
}

int runCommand(const Command& c, Context& ctx) {
    ConsoleBoxes boxes(ctx.yes);
    platform::ScopedService<platform::MessagePresenter> presenter(platform::services().presenter, &boxes);
    // The console presenter is in place for the whole command, whether or not the command needs
    // the configuration.
    return c.config == ConfigUse::Needed ? runWithConfig(c, ctx) : c.run(ctx);
}

void printHelp(std::ostream& out) {
    out << "Användning: bftulo [--data-dir KATALOG] [--base N] [--json] [--yes] GRUPP KOMMANDO [ARGUMENT...]\n\n"
           "Kommandon:\n";
    for (const Command& c : registry()) {
        // Top-level commands are shown by name alone, and grouped ones as "group name".
        std::string head = c.group.empty() ? c.name : c.group + " " + c.name;
        out << "  " << head;
        if (!c.usage.empty()) out << " " << c.usage;
        out << "\n      " << c.help << "\n";
    }
}
}  // namespace

// Registering in the constructor means a namespace-scope CommandRegistration object is all a
// command needs. Commands are listed in help and matched in the order they were registered.
CommandRegistration::CommandRegistration(std::string group, std::string name, std::string usage, std::string help,
                                         CommandFn run, ConfigUse config) {
    registry().push_back(
        Command{std::move(group), std::move(name), std::move(usage), std::move(help), std::move(run), config});
}

const std::vector<Command>& Commands() { return registry(); }

// Takes the first occurrence of either "name value" or "name=value", removes it from args and
// returns its value. For example, {"--copies","3","x"} gives "3" and leaves {"x"}, and "--copies="
// gives an empty value with true. A bare name as the last argument is left in place and returns
// false.
bool Context::takeOption(const std::string& name, std::string& value) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size()) {
            value = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return true;
        }
        const std::string prefix = name + "=";
        if (args[i].compare(0, prefix.size(), prefix) == 0) {
            value = args[i].substr(prefix.size());
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

// Only the first occurrence of the flag is removed.
bool Context::takeFlag(const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

// Each successful take removes what it matched, so the loop ends. For example, {"--a","1","--a=2"}
// gives {"1","2"}.
std::vector<std::string> Context::takeAll(const std::string& name) {
    std::vector<std::string> values;
    std::string v;
    while (takeOption(name, v)) values.push_back(v);
    return values;
}

void PrintError(const std::string& ansiText) { std::cerr << text::AnsiToUtf8(ansiText) << std::endl; }

}  // namespace cli

int main(int argc, char** argv) {
    using namespace cli;
    // Test runs only: stop at a chosen file operation (reliability harness).
    isam::InstallCrashPointsFromEnvironment();
    // Global options are recognised anywhere on the line. Every other word, unknown flags
    // included, goes to words, so options specific to a command reach ctx.args.
    Context ctx;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            printHelp(std::cout);
            return ExitOk;
        }
        if (a == "--data-dir" || a == "--base") {
            if (i + 1 >= argc) {
                std::cerr << "bftulo: " << a << " saknar värde\n";
                return ExitUsage;
            }
            std::string v = argv[++i];
            if (a == "--data-dir") {
                ctx.dataDir = v;
                ctx.dataDirGiven = true;
            } else {
                char* end = nullptr;
                // The whole value must be a decimal number from 1 to 8. For example, "3x" fails
                // because end stops at 'x', and "0" or "9" fail the range check.
                long n = std::strtol(v.c_str(), &end, 10);
                if (end == v.c_str() || *end != '\0' || n < 1 || n > 8) {
                    std::cerr << "bftulo: --base ska vara ett tal 1..8\n";
                    return ExitUsage;
                }
                ctx.base = static_cast<int>(n);
            }
        } else if (a == "--json") {
            ctx.json = true;
        } else if (a == "--yes") {
            ctx.yes = true;
        } else {
            words.push_back(a);
        }
    }
    if (words.empty()) {
        printHelp(std::cerr);
        return ExitUsage;
    }
    // "group name args..." or a top-level "name args...".
    for (const Command& c : Commands()) {
        // A grouped command needs both words to match, and a top-level command only the first. The
        // first registered match wins, and the words after the command become its arguments, for
        // example {"K1","--pdf","a.pdf"} for "label print K1 --pdf a.pdf".
        bool grouped = !c.group.empty() && words.size() >= 2 && words[0] == c.group && words[1] == c.name;
        bool top = c.group.empty() && words[0] == c.name;
        if (!grouped && !top) continue;
        ctx.args.assign(words.begin() + (grouped ? 2 : 1), words.end());
        return runCommand(c, ctx);
    }
    // The error repeats at most the first two words, the most a command name can have.
    std::cerr << "bftulo: okänt kommando '" << words[0] << (words.size() > 1 ? " " + words[1] : std::string()) << "'\n";
    printHelp(std::cerr);
    return ExitUsage;
}
