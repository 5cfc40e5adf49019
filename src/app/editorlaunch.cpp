// The editor button's start sequence.
#include "app/editorlaunch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "text/codepage.h"
#include "text/textutil.h"

namespace frame {

namespace {

// Width of the zero-padded code in the text for an unknown failure.
constexpr int CodeDigits = 3;
constexpr const char* NewFileName = "ny.txt";

namespace qt = platform::qt;

// Codes at or above StartedCode mean a started program; file or path not found means the program
// is absent.
bool started(int code) { return code >= qt::StartedCode; }
bool missing(int code) { return code == qt::StartFileNotFound || code == qt::StartPathNotFound; }

// The kinds of file the program writes and reads there.
const QStringList kTextFilePatterns = {"*.txt", "*.bfr", "*.ver", "*.exp", "*.ixp", "*.imp",
                                       "*.vpx", "*.txx", "*.exx", "*.se",  "*.si",  "*.sie"};

// What the attempts came to: the first program that was there but did not start.
struct Attempts {
    QString failedProgram;
    // Stays file-not-found unless a present program fails to start.
    int failedCode = qt::StartFileNotFound;

    bool tryStart(qt::DesktopShell& shell, const QString& program, const QStringList& arguments,
                  const QString& folder) {
        const int code = shell.startProgram(program, arguments, folder);
        if (started(code)) return true;
        // Absent programs leave no record, so later candidates are tried and only the first
        // present program that failed gets reported.
        if (!missing(code) && failedProgram.isEmpty()) {
            failedProgram = QFileInfo(program).fileName();
            failedCode = code;
        }
        return false;
    }
};

}  // namespace

// Tried in this order; each entry pairs a terminal with the option that makes it run the following
// command.
const std::vector<TerminalEmulator>& TerminalEmulators() {
    static const std::vector<TerminalEmulator> emulators = {
        {"x-terminal-emulator", {"-e"}}, {"xfce4-terminal", {"-x"}}, {"gnome-terminal", {"--"}},
        {"konsole", {"-e"}},             {"mate-terminal", {"-x"}},  {"lxterminal", {"-e"}},
        {"xterm", {"-e"}},
    };
    return emulators;
}

std::string StartFailureReason(int code) {
    switch (code) {
        case qt::StartOutOfResources: return text::Utf8ToAnsi("systemet saknar minne eller resurser");
        case qt::StartFileNotFound: return text::Utf8ToAnsi("programmet finns inte");
        case qt::StartPathNotFound: return text::Utf8ToAnsi("sökvägen finns inte");
        case qt::StartBadExecutable: return text::Utf8ToAnsi("programfilen går inte att köra");
        default: return text::Utf8ToAnsi("okänt fel nummer ") + text::IntStrZero(code, CodeDigits);
    }
}

QString TextFileToEdit(const QString& folder) {
    QDir dir(folder);
    // A missing folder is created; if that fails, or ny.txt can be neither found nor created, the
    // result is empty.
    if (!dir.exists() && !QDir().mkpath(folder)) return {};
    // Sorted by modification time, so the newest readable text file of those kinds is opened.
    const QFileInfoList files = dir.entryInfoList(kTextFilePatterns, QDir::Files | QDir::Readable, QDir::Time);
    if (!files.isEmpty()) return files.front().absoluteFilePath();
    const QString fresh = dir.absoluteFilePath(NewFileName);
    QFile f(fresh);
    // An existing ny.txt is kept as it is; an absent one is created empty.
    if (!f.exists() && !f.open(QIODevice::WriteOnly)) return {};
    return fresh;
}

std::string StartTextEditor(qt::DesktopShell& shell, const EditorChoice& editors, const QString& file,
                            const QString& workFolder) {
    Attempts attempts;
    // Order: the graphical editor with the file, then the desktop's opener for the file, then the
    // terminal editor inside each emulator in turn; the first success returns an empty text.
    if (editors.graphical &&
        attempts.tryStart(shell, editors.graphical->program, editors.graphical->arguments + QStringList{file},
                          workFolder))
        return {};
    if (!file.isEmpty() && shell.openUrl(QUrl::fromLocalFile(file))) return {};
    if (editors.terminal) {
        for (const TerminalEmulator& t : TerminalEmulators()) {
            const QStringList arguments =
                t.runOption + QStringList{editors.terminal->program} + editors.terminal->arguments + QStringList{file};
            if (attempts.tryStart(shell, t.program, arguments, workFolder)) return {};
        }
    }
    // With no present program failing, the text points to VISUAL or EDITOR; otherwise it names the
    // first one that failed and why.
    if (attempts.failedProgram.isEmpty())
        return text::Utf8ToAnsi("Ingen texteditor hittades: ange en i VISUAL eller EDITOR");
    return text::Utf8ToAnsi("Kan ej starta texteditorn \"" + attempts.failedProgram.toStdString() + "\": ") +
           StartFailureReason(attempts.failedCode);
}

}  // namespace frame
