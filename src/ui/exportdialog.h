// The export-file dialogs of the windows: "Spara fil som..." for a file to
// create and "Välj filnamn" for a file to read, starting in the remembered
// export folder of the configuration, which takes the chosen file's folder
// afterwards. The file itself is then opened by the caller through the
// export file helpers (exchange/ixport.h) or written directly.
//
// The dialog is shown through a chooser that tests replace, so that a window
// test picks the file without a dialog on the screen.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace registers {

struct ExportFileRequest {
    bool save = true;        // "Spara fil som..." (mode 'C') or "Välj filnamn" (mode 'O')
    std::string title;       // UTF-8
    std::string folder;      // where the dialog starts (UTF-8 path)
    std::string qtFilter;    // e.g. "import/export (*.htm *.html)"
    std::string defaultExt;  // added to a name typed without one, e.g. "htm"
};

// Returns the chosen file (UTF-8 path), or "" when the user cancelled.
using ExportFileChooser = std::function<std::string(QWidget* owner, const ExportFileRequest& request)>;
// Replaces the chooser; an empty one restores the desktop's file dialog.
void SetExportFileChooser(ExportFileChooser chooser);

// The Qt filter of a caller's filter, through IxportDialogFilter:
// "*.htm;*.html" gives "import/export (*.htm *.html)".
std::string ExportQtFilter(const std::string& filter);

// Lets the user choose the file. mode 'C' (save) or 'O' (open); filter and
// defaultExt as the export file helpers take them. True with the chosen
// path in fileName; the configuration's export folder becomes its folder.
// False when the user cancelled.
bool ChooseExportFile(QWidget* owner, char mode, const std::string& filter, const std::string& defaultExt,
                      std::string& fileName);

}  // namespace registers
