// The export-file dialogs over the desktop's file dialog.
#include "ui/exportdialog.h"

#include <QFileDialog>
#include <filesystem>

#include "config/glodefs.h"
#include "exchange/ixport.h"
#include "text/codepage.h"

namespace registers {

namespace {

// Builds an ExportFileRequest from the mode, the caller's filter and the default extension,
// starting in the configured export folder or else the current data directory. It hands the
// request to the replaceable chooser, or to a QFileDialog when none is set. The chosen file's
// folder then goes back into the configuration. The chooser is a function-local static, so a
// replacement holds for every later call until it is emptied again.
constexpr char SaveTitle[] = "Spara fil som...";
constexpr char OpenTitle[] = "V\xC3\xA4lj filnamn";  // UTF-8

std::string DesktopChooser(QWidget* owner, const ExportFileRequest& r) {
    QFileDialog dialog(owner, QString::fromStdString(r.title), QString::fromStdString(r.folder),
                       QString::fromStdString(r.qtFilter));
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromStdString(r.defaultExt));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);  // an existing file is overwritten, as always
    // A cancelled dialog, or one with no selected file, gives "", which the caller reads as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

ExportFileChooser& chooser() {
    static ExportFileChooser c;
    return c;
}

// Only spaces are stripped, from both ends: "  a b " gives "a b", and a string of spaces gives "".
std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

void SetExportFileChooser(ExportFileChooser c) { chooser() = std::move(c); }

std::string ExportQtFilter(const std::string& filter) {
    const std::string full = reports::IxportDialogFilter(filter);
    const std::size_t bar = full.find('|');
    std::string description = trimmed(full.substr(0, bar));
    // A description that already shows its patterns is cut before " (", so they appear only once:
    // "import/export (*.htm)|*.htm;*.html" gives "import/export (*.htm *.html)".
    if (const std::size_t paren = description.find(" ("); paren != std::string::npos) description.resize(paren);
    // Without a "|", the filter has no patterns and matches every file.
    std::string patterns = bar == std::string::npos ? std::string("*") : full.substr(bar + 1);
    for (char& c : patterns) {
        if (c == ';') c = ' ';
    }
    return description + " (" + trimmed(patterns) + ")";
}

bool ChooseExportFile(QWidget* owner, char mode, const std::string& filter, const std::string& defaultExt,
                      std::string& fileName) {
    frame::TEnvRecord& env = frame::Env();
    ExportFileRequest request;
    request.save = mode == reports::IxportCreateMode;
    request.title = request.save ? SaveTitle : OpenTitle;
    request.folder = env.exportDir.str();
    if (request.folder.empty()) request.folder = frame::CurrentDataDir();
    request.qtFilter = ExportQtFilter(filter);
    request.defaultExt = defaultExt;
    const std::string chosen = chooser() ? chooser()(owner, request) : DesktopChooser(owner, request);
    if (chosen.empty()) return false;
    fileName = chosen;
    const std::string folder = std::filesystem::path(chosen).parent_path().string();
    // A folder longer than exportDir can hold is not stored; the previous folder stays.
    if (!folder.empty() && folder.size() <= env.exportDir.capacity()) env.exportDir = folder;
    return true;
}

}  // namespace registers
