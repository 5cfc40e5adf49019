// Tedatadir, the modal window in which the user picks a folder: the data
// directory of the program or the target of a copied base. A root chooser
// (the file system's root, the home folder and the mounted volumes) stands
// above a folder tree; OK returns the folder chosen in the tree, Cancel an
// empty text.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QStatusBar;
class QTreeView;

namespace settings {

class Tedatadir : public QDialog {
    Q_OBJECT
public:
    Tedatadir(QWidget* owner, const QString& caption, const QString& dir);

    // The folder chosen so far (sdir) and the folder the tree shows.
    const QString& chosen() const { return sdir_; }
    QString listDirectory() const;
    // Shows folder in the tree as the list's directory (when it exists).
    bool setListDirectory(const QString& folder);

    QTreeView* directoryList() const { return DirectoryListBox1_; }
    QComboBox* rootChooser() const { return DriveComboBox1_; }

    // Handlers, by control and event.
    void DriveComboBox1Change();
    void DirectoryListBox1Enter();
    void DirectoryListBox1DblClick();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void showSdir();
    void fillRoots();

    QString sdir_;
    QString tmpdir_;
    QFileSystemModel* model_ = nullptr;
    QComboBox* DriveComboBox1_ = nullptr;
    QTreeView* DirectoryListBox1_ = nullptr;
    QPushButton* BitBtn1_ = nullptr;
    QPushButton* BitBtn2_ = nullptr;
    QPushButton* btnNew_ = nullptr;
    QStatusBar* StatusBar1_ = nullptr;
};

// Opens the window on dir (UTF-8 path) with the caption; the folder chosen
// on OK, or an empty text on Cancel.
std::string SelectDirectory(QWidget* owner, const QString& caption, const std::string& dir);

}  // namespace settings
