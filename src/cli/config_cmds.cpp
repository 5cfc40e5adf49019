// Commands of the group "config": `config show` prints the configuration
// (as one JSON object with --json, else as readable lines) and
// `config reset` writes a new configuration file with the defaults.
#include <iostream>
#include <string>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "cli/command.h"
#include "config/envrecord.h"
#include "config/glodefs.h"
#include "text/codepage.h"

namespace cli {

namespace {

// Record texts are Windows-1252; folder texts are already file-system paths.
QString fromAnsi(const std::string& ansi) { return QString::fromStdString(text::AnsiToUtf8(ansi)); }
QString fromPath(const std::string& path) { return QString::fromStdString(path); }

QJsonArray setupNames(std::string (*nameOf)(int)) {
    QJsonArray names;
    for (int a = 1; a <= frame::SetupCount; ++a) names.append(fromAnsi(nameOf(a)));
    return names;
}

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

int configReset(Context& ctx) {
    if (!ctx.args.empty()) {
        PrintError("config reset tar inga argument");
        return ExitUsage;
    }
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

}  // namespace

}  // namespace cli
