// The folder chooser.
#include "app/edirform.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

#include "ui/dialogscale.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace settings {

namespace {

// Shown as the window's status tip and as the status bar's fallback text.
constexpr char WindowHint[] = "väljer biblioteket som  är öppnat";  // UTF-8
// Size before ScaleDialog adjusts the dialog.
constexpr int DesignWidth = 380;
constexpr int DesignHeight = 420;
// Only the name column of the model is kept visible; the others are hidden.
constexpr int NameColumn = 0;

// The root among roots that holds folder (the longest matching prefix).
int rootIndexOf(const QStringList& roots, const QString& folder) {
    int best = 0;
    qsizetype bestLength = -1;
    for (int i = 0; i < roots.size(); ++i) {
        const QString& r = roots[i];
        // A '/' is appended unless the root already ends in one, so a prefix counts only when it
        // ends at a folder boundary.
        const bool holds = folder == r || folder.startsWith(r.endsWith('/') ? r : r + '/');
        if (holds && r.size() > bestLength) {
            best = i;
            bestLength = r.size();
        }
    }
    return best;
}

}  // namespace

// Both start as dir; tmpdir_ keeps the starting folder for Cancel.
Tedatadir::Tedatadir(QWidget* owner, const QString& caption, const QString& dir)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      sdir_(dir),
      tmpdir_(dir) {
    setObjectName("edatadir");
    setWindowTitle(caption);
    setStatusTip(QString::fromUtf8(WindowHint));

    DriveComboBox1_ = new QComboBox(this);
    DriveComboBox1_->setObjectName("DriveComboBox1");
    model_ = new QFileSystemModel(this);
    // Only folders and drives are listed, without the . and .. entries.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());
    DirectoryListBox1_ = new QTreeView(this);
    DirectoryListBox1_->setObjectName("DirectoryListBox1");
    DirectoryListBox1_->setModel(model_);
    for (int c = NameColumn + 1; c < model_->columnCount(); ++c) DirectoryListBox1_->hideColumn(c);
    DirectoryListBox1_->header()->hide();
    DirectoryListBox1_->setExpandsOnDoubleClick(true);
    DirectoryListBox1_->installEventFilter(this);

    BitBtn1_ = new QPushButton("OK", this);
    BitBtn1_->setObjectName("BitBtn1");
    BitBtn1_->setDefault(true);
    BitBtn2_ = new QPushButton("Avbryt", this);
    BitBtn2_->setObjectName("BitBtn2");
    btnNew_ = new QPushButton("Nytt", this);
    btnNew_->setObjectName("btnNew");
    StatusBar1_ = new QStatusBar(this);
    StatusBar1_->setObjectName("StatusBar1");
    StatusBar1_->setSizeGripEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew_);
    buttons->addStretch();
    buttons->addWidget(BitBtn1_);
    buttons->addWidget(BitBtn2_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DriveComboBox1_);
    layout->addWidget(DirectoryListBox1_, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1_);
    resize(DesignWidth, DesignHeight);

    // The root chooser is filled before the first setListDirectory, which reads its items.
    fillRoots();
    connect(DriveComboBox1_, &QComboBox::activated, this, [this] { DriveComboBox1Change(); });
    connect(DirectoryListBox1_, &QTreeView::doubleClicked, this, [this] { DirectoryListBox1DblClick(); });
    connect(BitBtn1_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2_, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    // The list starts in the working folder, as a folder list does.
    setListDirectory(QDir::currentPath());
    // FormCreate runs showSdir, so a valid dir replaces the working folder shown just before.
    FormCreate();
}

void Tedatadir::fillRoots() {
    // The file system root comes first, then home and the ready mounted volumes without
    // duplicates; index 0 is the root rootIndexOf falls back to.
    QStringList roots = {QDir::rootPath()};
    const QString home = QDir::homePath();
    if (!roots.contains(home)) roots.append(home);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString path = volume.rootPath();
        if (volume.isValid() && volume.isReady() && !roots.contains(path)) roots.append(path);
    }
    DriveComboBox1_->addItems(roots);
}

void Tedatadir::FormCreate() {
    btnNew_->hide();
    ScaleDialog(this);
    StatusBar1_->showMessage(statusTip());
    showSdir();
}

QString Tedatadir::listDirectory() const {
    // The selected folder, or the folder at the tree's root when nothing is selected.
    const QModelIndex current = DirectoryListBox1_->currentIndex();
    if (current.isValid()) return model_->filePath(current);
    return model_->filePath(DirectoryListBox1_->rootIndex());
}

bool Tedatadir::setListDirectory(const QString& folder) {
    // A path the model cannot index returns false and leaves chooser and tree unchanged.
    const QModelIndex index = model_->index(folder);
    if (!index.isValid()) return false;
    QStringList roots;
    for (int i = 0; i < DriveComboBox1_->count(); ++i) roots.append(DriveComboBox1_->itemText(i));
    // The chooser moves to the root holding folder, and the tree is rooted at that entry.
    DriveComboBox1_->setCurrentIndex(rootIndexOf(roots, folder));
    // The tree shows the contents of the root entry itself, with the folder's
    // parents opened down to it, the folder selected and in view.
    const QModelIndex root = model_->index(DriveComboBox1_->currentText());
    DirectoryListBox1_->setRootIndex(root);
    DirectoryListBox1_->setCurrentIndex(index);
    // Parents are opened upward from the folder, stopping at the tree's root.
    for (QModelIndex parent = index.parent(); parent.isValid() && parent != root; parent = parent.parent())
        DirectoryListBox1_->expand(parent);
    // The folder is opened so its subfolders show, unless it is the root itself.
    if (index != root) DirectoryListBox1_->expand(index);
    DirectoryListBox1_->scrollTo(index);
    return true;
}

// An unknown folder is forgotten and the list stays where it is; a folder
// the list cannot show leaves the system's reason in the message line.
void Tedatadir::showSdir() {
    const QFileInfo info(sdir_);
    // A missing, empty or non-folder sdir_ is cleared and nothing is reported.
    if (sdir_.isEmpty() || !info.isDir()) {
        sdir_.clear();
        return;
    }
    // Showing a folder's contents needs both read and execute rights.
    const bool enterable = info.isReadable() && info.isExecutable();
    if (enterable && setListDirectory(QDir::cleanPath(info.absoluteFilePath()))) return;
    // EACCES when rights are lacking, ENOENT when the rights are there but the tree could not show
    // the folder; the system text is followed by the quoted path and converted to ANSI.
    const int reason = enterable ? ENOENT : EACCES;
    text::SetLastMessage(text::Utf8ToAnsi(std::string(std::strerror(reason)) + " \"" + sdir_.toStdString() + "\""));
}

void Tedatadir::DriveComboBox1Change() {
    // The tree's current folder becomes the root itself, which sdir_ then takes.
    setListDirectory(DriveComboBox1_->currentText());
    sdir_ = listDirectory();
    showSdir();
}

void Tedatadir::DirectoryListBox1Enter() {
    sdir_ = listDirectory();
    showSdir();
}

// Only records the folder; the tree's own double-click expands it.
void Tedatadir::DirectoryListBox1DblClick() { sdir_ = listDirectory(); }

void Tedatadir::BitBtn1Click() {
    // OK takes the tree's current folder, not the last checked sdir_.
    sdir_ = listDirectory();
    accept();
}

void Tedatadir::BitBtn2Click() {
    // Cancel restores the starting folder, so chosen() ends where it began.
    sdir_ = tmpdir_;
    reject();
}

// Hints of the controls show in the window's status bar.
bool Tedatadir::event(QEvent* e) {
    // An empty tip, as when the pointer leaves a control, brings back the window hint; the event
    // is consumed.
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        StatusBar1_->showMessage(tip.isEmpty() ? statusTip() : tip);
        return true;
    }
    return QDialog::event(e);
}

bool Tedatadir::eventFilter(QObject* watched, QEvent* e) {
    // Focus on the tree runs the enter handler; the event is never consumed.
    if (watched == DirectoryListBox1_ && e->type() == QEvent::FocusIn) DirectoryListBox1Enter();
    return QDialog::eventFilter(watched, e);
}

std::string SelectDirectory(QWidget* owner, const QString& caption, const std::string& dir) {
    Tedatadir window(owner, caption, QString::fromStdString(dir));
    // Shown modally; the path goes in and out as UTF-8.
    const bool ok = window.exec() == QDialog::Accepted;
    return ok ? window.chosen().toStdString() : std::string();
}

}  // namespace settings
