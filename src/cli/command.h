// Command registry of the command-line tool bftulo. Each group of commands
// lives in its own source file and registers itself with a static
// CommandRegistration, e.g.
//
//   static cli::CommandRegistration reg{"store", "check", "PATH...",
//       "check file blocks for damage", &storeCheck};
//
// Exit status: 0 success, 1 the operation failed (message on stderr in the
// program's own words), 2 usage error, 8 too little memory to start.
//
// Before a command runs the tool loads the configuration (unless the command
// is registered with ConfigUse::NotNeeded) and fills Context::dataDir from
// it; afterwards it writes the configuration back. Message boxes are printed
// on standard error; a question is answered Yes only with --yes. The working
// directory stays the caller's: commands use Context::dataDir.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cli {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitNoMemory = 8;

enum class ConfigUse { Needed, NotNeeded };

struct Context {
    std::vector<std::string> args;  // arguments after "group name", global options removed
    std::string dataDir;            // from --data-dir, else the configured data directory
    bool dataDirGiven = false;
    bool json = false;              // --json
    bool yes = false;               // --yes
    int base = 0;                   // --base N; 0 = the configured current base

    // Helpers for the commands' own options: removes "--name VALUE" from args.
    bool takeOption(const std::string& name, std::string& value);
    bool takeFlag(const std::string& name);
    std::vector<std::string> takeAll(const std::string& name);  // repeated options
};

using CommandFn = std::function<int(Context&)>;

struct Command {
    std::string group;  // "config", "store", ...; empty for a top-level command like "init"
    std::string name;
    std::string usage;  // argument summary
    std::string help;   // one line
    CommandFn run;
    ConfigUse config = ConfigUse::Needed;
};

class CommandRegistration {
public:
    CommandRegistration(std::string group, std::string name, std::string usage, std::string help, CommandFn run,
                        ConfigUse config = ConfigUse::Needed);
};

const std::vector<Command>& Commands();

// Message on standard error (UTF-8), from a Windows-1252 text.
void PrintError(const std::string& ansiText);

}  // namespace cli
