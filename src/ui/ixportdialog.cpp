// The export file's open and save dialogs and IxportOpenDialog.
#include "ui/ixportdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "config/glodefs.h"
#include "exchange/ixport.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "ui/dialogscale.h"

namespace settings {

namespace {

// MakeIxportDialogRequest turns the mode, the filter, the default extension and the start name
// into a request. CreateIxportFileDialog builds Qt's own file dialog from it. ChooseIxportFile
// runs that dialog, or a replaced chooser, and writes the chosen file and its folder back to the
// caller. Its second form keeps that folder in the configuration's exportDir. IxportOpenDialog
// chooses, then opens the file as the export file, and shows a message box when opening fails.
constexpr std::size_t MaxDefaultExtLen = 12;
constexpr int KindLine = 1;

QString ui(const char* utf8) { return QString::fromUtf8(utf8); }

IxportFileChooser& chooser() {
    static IxportFileChooser c;
    return c;
}

QString runFileDialog(QWidget* owner, const IxportDialogRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = CreateIxportFileDialog(owner, request);
    if (dialog->exec() != QDialog::Accepted) return {};
    // value(0) gives an empty string when nothing was selected, which counts as cancelled.
    return dialog->selectedFiles().value(0);
}

// "description|pattern;pattern" (IxportDialogFilter) in Qt's form, with
// extraPattern added when it is not among the patterns yet.
QString qtNameFilter(const std::string& ixportFilter, const QString& extraPattern) {
    const QString f = QString::fromStdString(text::AnsiToUtf8(ixportFilter));
    const qsizetype bar = f.indexOf('|');
    QString description = (bar < 0 ? f : f.left(bar)).trimmed();
    // Without a "|", there are no patterns. SkipEmptyParts and the removal of blank entries drop
    // gaps such as ";;" or "; ".
    QStringList patterns = (bar < 0 ? QString() : f.mid(bar + 1)).split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    patterns.removeAll(QString());
    // The patterns in brackets are Qt's; a description that shows them
    // already ("import/export (*.xml) ") gets them once, in Qt's form.
    const qsizetype bracket = description.indexOf('(');
    if (bracket >= 0) description = description.left(bracket).trimmed();
    // With the extra pattern "*.sie" and the filter "SIE|*.se", the result is "SIE (*.se *.sie)";
    // an empty list becomes "(*)".
    if (!extraPattern.isEmpty() && !patterns.contains(extraPattern)) patterns.append(extraPattern);
    if (patterns.isEmpty()) patterns.append("*");
    return description + " (" + patterns.join(' ') + ")";
}

}  // namespace

IxportDialogRequest MakeIxportDialogRequest(char mode, const std::string& filter, const std::string& defaultExt,
                                      const std::string& startName) {
    IxportDialogRequest request;
    request.save = mode == reports::IxportCreateMode;
    request.caption = request.save ? ui("Spara fil som...") : ui("V\u00e4lj filnamn");

    const QString start = QString::fromStdString(startName);
    const QFileInfo info(start);
    // "/data/out.sie" gives the folder "/data", the name "out.sie" and the pattern "*.sie".
    // "/data/text", which has no dot, is taken as a folder, as is an empty start name.
    const bool isFolder = start.isEmpty() || start.endsWith('/') || !info.fileName().contains('.') || info.isDir();
    request.folder = isFolder ? start : info.path();
    request.fileName = isFolder ? QString() : info.fileName();
    const QString extension = isFolder ? QString() : info.suffix();

    request.nameFilters = {qtNameFilter(reports::IxportDialogFilter(filter),
                                     extension.isEmpty() ? QString() : "*." + extension)};
    // Cut to 12 characters before a leading dot is removed: ".htm" gives "htm".
    request.defaultSuffix = QString::fromStdString(defaultExt.substr(0, MaxDefaultExtLen));
    if (request.defaultSuffix.startsWith('.')) request.defaultSuffix.remove(0, 1);
    return request;
}

std::unique_ptr<QFileDialog> CreateIxportFileDialog(QWidget* owner, const IxportDialogRequest& request) {
    auto dialog = std::make_unique<QFileDialog>(owner, request.caption, request.folder);
    dialog->setObjectName(request.save ? "ixportSaveDialog" : "ixportOpenDialog");
    // Qt's own dialog: the same on every desktop, in Swedish, and testable.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters(request.nameFilters);
    dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->setLabelText(QFileDialog::LookIn, ui("Leta i:"));
    dialog->setLabelText(QFileDialog::FileName, ui("Filnamn:"));
    dialog->setLabelText(QFileDialog::FileType, ui("Filtyp:"));
    dialog->setLabelText(QFileDialog::Accept, request.save ? ui("Spara") : ui("\u00d6ppna"));
    dialog->setLabelText(QFileDialog::Reject, ui("Avbryt"));
    // A name holding "*" is a pattern, not a file, so it is not preselected.
    if (!request.fileName.isEmpty() && !request.fileName.contains('*')) dialog->selectFile(request.fileName);
    ScaleDialog(dialog.get());
    return dialog;
}

void SetIxportFileChooser(IxportFileChooser c) { chooser() = std::move(c); }

std::string DefaultExportFolder() {
    const std::string home = frame::DataHome();
    if (home.empty()) return frame::CurrentDataDir();
    // "text" sits in the folder that contains the data home: "/x/data" gives "/x/text", used only
    // when that folder exists.
    const QString text = QFileInfo(QString::fromStdString(home)).dir().filePath("text");
    return QFileInfo(text).isDir() ? text.toStdString() : frame::CurrentDataDir();
}

bool ChooseIxportFile(QWidget* owner, char mode, const std::string& filter, const std::string& defaultExt,
                      std::string& folder, std::string& fileName) {
    const std::string start = folder.empty() ? DefaultExportFolder() : folder;
    const IxportDialogRequest request = MakeIxportDialogRequest(mode, filter, defaultExt, start);
    const QString chosen = chooser() ? chooser()(owner, request) : runFileDialog(owner, request);
    // On cancel, return before anything is written, so folder and fileName keep their values.
    if (chosen.isEmpty()) return false;
    fileName = chosen.toStdString();
    // The folder written back is absolute, even when the chooser returned a relative path.
    folder = QFileInfo(chosen).absolutePath().toStdString();
    return true;
}

bool ChooseIxportFile(QWidget* owner, char mode, const std::string& filter, const std::string& defaultExt,
                      std::string& fileName) {
    std::string folder = frame::Env().exportDir.str();
    if (!ChooseIxportFile(owner, mode, filter, defaultExt, folder, fileName)) return false;
    // A folder too long for the record is not remembered rather than cut.
    if (folder.size() <= static_cast<std::size_t>(frame::PathCapacity)) frame::Env().exportDir = folder;
    return true;
}

bool IxportOpenDialog(QWidget* owner, char comment, char mode, int counters, const std::string& filter,
                      const std::string& defaultExt, std::string& folder, std::string& fileName) {
    if (!ChooseIxportFile(owner, mode, filter, defaultExt, folder, fileName)) return false;
    if (reports::IxportOpen(owner, comment, mode, fileName, counters)) return true;
    // Shown only after a file was chosen but could not be opened or created; the text names the
    // file and the error of the last IxportOpen.
    text::MsgBox(KindLine, "Kan ej \xF6ppna/skapa ixportfilen \"" + text::Utf8ToAnsi(fileName) + "\" " +
                               text::ErrorText(reports::IxportResult()));
    return false;
}

}  // namespace settings
