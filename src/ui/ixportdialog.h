// The file dialogs of the export file: the save dialog "Spara fil som..." and
// the open dialog "Välj filnamn" through which every export and import of the
// program (plan and voucher files, voucher templates, the grid view's HTML,
// XML and PDF files, SIE files) lets the user choose its file, and
// IxportOpenDialog, which then opens or creates the chosen file as the export
// file (exchange/ixport.h).
//
// The folder a dialog starts in is remembered between calls: callers pass a
// folder buffer in and the dialog writes the chosen file's folder back. The
// configuration's export folder (TEnvRecord::exportDir) is that buffer for
// the exports and imports of the menus.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class QFileDialog;
class QWidget;

namespace settings {

// What one dialog shows, derived from the caller's arguments.
struct IxportDialogRequest {
    bool save = false;        // mode 'C': a save dialog; 'O': an open dialog
    QString caption;          // "Spara fil som..." or "Välj filnamn"
    QStringList nameFilters;  // in Qt's form: "description (*.a *.b)"
    QString folder;           // the folder it starts in
    QString fileName;         // the name it shows (no folder)
    QString defaultSuffix;    // added to a typed name without extension
};

// The dialog for mode 'C' or 'O', the caller's filter (reports::IxportDialogFilter
// rules: empty or ";..." adds to the general export types), the default
// extension (without the dot, at most 12 characters) and the start name: a
// folder, or a folder and a file name. A start name whose last part has no
// "." (or that names an existing folder) is a folder. When the start name
// has an extension, its pattern ("*.ext") joins the filter.
IxportDialogRequest MakeIxportDialogRequest(char mode, const std::string& filter, const std::string& defaultExt,
                                      const std::string& startName);

// The dialog itself: Qt's own file dialog with Swedish labels, starting in
// the request's folder; the open dialog accepts existing files only.
std::unique_ptr<QFileDialog> CreateIxportFileDialog(QWidget* owner, const IxportDialogRequest& request);

// Shows the dialog and returns the chosen file's full path, empty when the
// user cancelled. Tests and the command line put their own in place; an
// empty chooser restores the dialog.
using IxportFileChooser = std::function<QString(QWidget* owner, const IxportDialogRequest& request)>;
void SetIxportFileChooser(IxportFileChooser chooser);

// Lets the user choose a file. folder: in, the remembered folder (empty:
// the text folder beside the data folder); out, the chosen file's folder.
// fileName: out, the chosen file (UTF-8 path). False when cancelled; then
// neither is changed.
bool ChooseIxportFile(QWidget* owner, char mode, const std::string& filter, const std::string& defaultExt,
                      std::string& folder, std::string& fileName);
// The same with the configuration's export folder as the remembered folder.
bool ChooseIxportFile(QWidget* owner, char mode, const std::string& filter, const std::string& defaultExt,
                      std::string& fileName);

// IxportOpenDialog: ChooseIxportFile, then open (mode 'O') or create (mode
// 'C') the file as the export file, with a progress window of counters lines
// when counters > 0 and, on a created file that is no .xml, .css, .xsl, .htm,
// .html or .pdf file, the first line: comment character, blank, main window's
// caption. True when the file is open. When the file system refuses, the
// message line says "Kan ej öppna/skapa ixportfilen" and why. Like every open
// attempt it is followed by one reports::IxportClose, which reports the lines
// moved and the time taken.
bool IxportOpenDialog(QWidget* owner, char comment, char mode, int counters, const std::string& filter,
                      const std::string& defaultExt, std::string& folder, std::string& fileName);

// The folder of export and import files when none is remembered: "text"
// beside the data home, else the current data directory.
std::string DefaultExportFolder();

}  // namespace settings
