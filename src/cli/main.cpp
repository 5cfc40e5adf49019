// bftulo: the bookkeeping without windows. Parses the global options, finds
// the command among the registered ones and runs it.
#include "cli/command.h"

#include <cstdio>
#include <iostream>
#include <map>

#include "text/codepage.h"

namespace cli {

namespace {
std::vector<Command>& registry() {
    static std::vector<Command> commands;
    return commands;
}

void printHelp(std::ostream& out) {
    out << "Användning: bftulo [--data-dir KATALOG] [--base N] [--json] [--yes] GRUPP KOMMANDO [ARGUMENT...]\n\n"
           "Kommandon:\n";
    for (const Command& c : registry()) {
        std::string head = c.group.empty() ? c.name : c.group + " " + c.name;
        out << "  " << head;
        if (!c.usage.empty()) out << " " << c.usage;
        out << "\n      " << c.help << "\n";
    }
}
}  // namespace

CommandRegistration::CommandRegistration(std::string group, std::string name, std::string usage, std::string help,
                                         CommandFn run) {
    registry().push_back(Command{std::move(group), std::move(name), std::move(usage), std::move(help), std::move(run)});
}

const std::vector<Command>& Commands() { return registry(); }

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

bool Context::takeFlag(const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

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
        bool grouped = !c.group.empty() && words.size() >= 2 && words[0] == c.group && words[1] == c.name;
        bool top = c.group.empty() && words[0] == c.name;
        if (!grouped && !top) continue;
        ctx.args.assign(words.begin() + (grouped ? 2 : 1), words.end());
        return c.run(ctx);
    }
    std::cerr << "bftulo: okänt kommando '" << words[0] << (words.size() > 1 ? " " + words[1] : std::string()) << "'\n";
    printHelp(std::cerr);
    return ExitUsage;
}
