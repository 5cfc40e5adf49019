// Commands of the group "store": `store check PATH...` checks file blocks of
// the record store for damage with the integrity checker and reports, per
// block, either that it is sound or every violation found.
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "recordstore/checker.h"
#include "text/codepage.h"

namespace cli {

namespace {

// A relative block name is taken relative to --data-dir when that option was
// given, otherwise relative to the current directory. A name "data;index"
// has both of its parts placed.
std::string PlaceName(const Context& ctx, const std::string& name) {
    // A part is returned unchanged when --data-dir was not given, the directory is empty, the part
    // is empty, or it starts with '/'. A slash is added only if the directory lacks one: dataDir
    // "/d" and "x" give "/d/x".
    const auto place = [&ctx](const std::string& part) {
        if (!ctx.dataDirGiven || ctx.dataDir.empty() || part.empty() || part.front() == '/') return part;
        return ctx.dataDir.back() == '/' ? ctx.dataDir + part : ctx.dataDir + "/" + part;
    };
    // Only the first ';' splits the name. With dataDir "/d", "a;b" becomes "/d/a;/d/b".
    const auto semi = name.find(';');
    if (semi == std::string::npos) return place(name);
    return place(name.substr(0, semi)) + ";" + place(name.substr(semi + 1));
}

// Picks the singular only for exactly 1: Counted(2,"post","poster") gives "2 poster".
std::string Counted(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void PrintText(std::ostream& out, const std::string& shown, const isam::CheckReport& r) {
    if (r.ok()) {
        out << shown << ": i ordning (" << Counted(r.liveRecords, "post", "poster") << ", "
            << Counted(r.keyCount, "index", "index") << ", " << Counted(r.totalEntries(), "nyckel", "nycklar")
            << ")\n";
        return;
    }
    // The error count includes findings that were left out of the list, so it can exceed the
    // number of lines printed.
    const std::int64_t total = static_cast<std::int64_t>(r.findings.size()) + r.omittedFindings;
    out << shown << ": " << Counted(total, "fel", "fel") << "\n";
    for (const isam::CheckFinding& f : r.findings) out << "  " << f.file << ": " << text::AnsiToUtf8(f.what) << "\n";
    if (r.omittedFindings > 0) out << "  (" << r.omittedFindings << " fler fel av samma slag visas inte)\n";
}

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Writes one JSON object per block on a single line. The block is shown under the name the user
// typed.
void PrintJson(std::ostream& out, const std::string& shown, const isam::CheckReport& r) {
    out << "{\"block\":" << JsonString(shown) << ",\"ok\":" << (r.ok() ? "true" : "false")
        << ",\"records\":" << r.liveRecords << ",\"slots\":" << r.slotCount << ",\"freeRecords\":" << r.freeRecords
        << ",\"indexes\":" << r.keyCount << ",\"keys\":" << r.totalEntries()
        << ",\"journal\":" << (r.journalPresent ? "true" : "false") << ",\"findings\":[";
    for (std::size_t i = 0; i < r.findings.size(); ++i) {
        const isam::CheckFinding& f = r.findings[i];
        out << (i ? "," : "") << "{\"file\":" << JsonString(f.file) << ",\"kind\":\""
            << isam::CheckKindName(f.kind) << "\",\"what\":" << JsonString(text::AnsiToUtf8(f.what)) << "}";
    }
    out << "],\"omitted\":" << r.omittedFindings << "}\n";
}

int StoreCheck(Context& ctx) {
    // Any argument starting with '-' and longer than one character is refused. A lone "-" is taken
    // as a block name.
    for (const std::string& a : ctx.args) {
        if (a.size() > 1 && a[0] == '-') {
            std::cerr << "bftulo: okänd flagga '" << a << "'\n";
            return ExitUsage;
        }
    }
    if (ctx.args.empty()) {
        std::cerr << "bftulo: store check saknar filblock (SÖKVÄG...)\n";
        return ExitUsage;
    }
    // Every block is checked and printed even after one fails. The exit code is ExitFailed if any
    // block is unsound.
    bool allSound = true;
    for (const std::string& name : ctx.args) {
        // The check uses the placed path, but the report shows the name as given.
        const isam::CheckReport report = isam::CheckFileBlock(PlaceName(ctx, name));
        allSound = allSound && report.ok();
        if (ctx.json) PrintJson(std::cout, name, report);
        else PrintText(std::cout, name, report);
    }
    std::cout.flush();
    return allSound ? ExitOk : ExitFailed;
}

CommandRegistration storeCheck{"store", "check", "SÖKVÄG...",
                               "kontrollerar filblock (datafil, indexfil, journal) och rapporterar skador",
                               &StoreCheck};

}  // namespace

}  // namespace cli
