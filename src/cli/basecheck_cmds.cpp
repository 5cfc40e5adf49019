// The command "base check": the base checker of the bookkeeping run on one
// base or on every base, read-only. Exit 0 when every base checked is sound,
// 1 with the findings otherwise.
#include <iostream>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>

#include "bookkeeping/basecheck.h"
#include "bookkeeping/bfdata.h"
#include "cli/bookkeeping_cmds.h"
#include "config/glodefs.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace cli::bk {

namespace {

constexpr int MsgNoBase = 39;  // "Databas ej vald/ datafiler saknas!"

// Builds one JSON object per checked base. Its "sound" value is the report's own verdict, and each
// finding carries whether a rebuild of the base would mend it.
QJsonObject ReportJson(const bf::BaseCheckReport& r) {
    QJsonArray findings;
    for (const bf::BaseFinding& f : r.findings)
        findings.append(QJsonObject{{"record", Shown(f.record)}, {"text", Shown(f.text)}, {"rebuildMends", f.rebuildMends}});
    return QJsonObject{{"nr", r.base}, {"name", Shown(r.name)}, {"sound", r.sound()}, {"findings", findings}};
}

// With --json this prints one compact line per base. Otherwise it prints a heading with the
// two-digit base number and the name converted from Windows-1252. A sound base gets one line; an
// unsound one gets the finding count, then each finding indented, then a closing hint only when a
// rebuild mends every finding.
void PrintReport(const Context& ctx, const bf::BaseCheckReport& r) {
    if (ctx.json) {
        PrintJson(ReportJson(r));
        return;
    }
    const std::string head = "Bokf\xC3\xB6ring " + bf::TwoDigits(r.base) + " " + text::AnsiToUtf8(r.name);
    if (r.sound()) {
        std::cout << head << ": i ordning\n";
        return;
    }
    std::cout << head << ": " << r.findings.size() << (r.findings.size() == 1 ? " fel\n" : " fel\n");
    for (const bf::BaseFinding& f : r.findings) {
        std::cout << "  " << text::AnsiToUtf8(f.record) << ": " << text::AnsiToUtf8(f.text)
                  << (f.rebuildMends ? " (base rebuild r\xC3\xA4ttar detta)" : "") << "\n";
    }
    if (r.rebuildMendsAll())
        std::cout << "  base rebuild r\xC3\xA4knar om bokf\xC3\xB6ringen och r\xC3\xA4ttar alla dessa fel.\n";
}

int BaseCheck(Context& ctx) {
    const bool all = ctx.takeFlag("--all");
    std::string baseText;
    // chosen starts from the global --base, so a global --base combined with --all is refused too,
    // not only --base given to this command.
    int chosen = ctx.base;
    // The option is removed from args before NoArgsLeft runs; a value outside 1..8 or longer than
    // two characters is a usage error.
    if (ctx.takeOption("--base", baseText) && !ParseBaseNumber(baseText, chosen))
        return Usage("bokf\xC3\xB6ringens nummer ska vara 1..8");
    if (!NoArgsLeft(ctx)) return ExitUsage;
    if (all && chosen != 0) return Usage("base check: ange --base N eller --all, inte b\xC3\xA5\x64\x61");
    Session session;
    session.needBase = false;
    // A read-only session makes RunOnBase skip opening the base file and the stored base, and skip
    // the in-use and needBase checks. The check therefore runs even while another program holds
    // the bookkeeping open.
    session.readOnly = true;
    session.base = chosen;
    return RunOnBase(ctx, session, [&] {
        std::vector<int> bases;
        if (all) {
            std::string why;
            if (!bf::BasesInUse(bases, why)) {
                text::SetLastMessage(why);
                return Failed();
            }
        } else {
            // RunOnBase has already written chosen into this slot when it is nonzero, so k is the
            // --base value or else the configured current base.
            const int k = frame::Env().baseSlots[frame::ProgramIndex];
            if (k < 1 || k > bf::MaxBases) {
                text::MsgCode(MsgNoBase);
                return Failed();
            }
            bases.push_back(k);
        }
        bool sound = true;
        // Every base is checked and printed even after an unsound one, because CheckBase runs
        // before the && is evaluated. One unsound base makes the exit status 1.
        for (int k : bases) {
            const bf::BaseCheckReport report = bf::CheckBase(k);
            PrintReport(ctx, report);
            sound = sound && report.sound();
        }
        return sound ? ExitOk : ExitFailed;
    });
}

CommandRegistration checkReg{"base", "check", "[--base N | --all]",
                             "kontrollerar bokf\xC3\xB6ringen utan att \xC3\xA4ndra n\xC3\xA5got (verifikationer, saldon, summor, index)",
                             &BaseCheck};

}  // namespace

}  // namespace cli::bk
