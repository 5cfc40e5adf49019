// TTuloMainForm, the frame window every program of the family shares: the
// status bars of the configuration and the current data, the message
// history line, the buttons (datadir, konfig, editor, info, avsluta), the
// window-scale spin box, the link labels, the frame menu "xregister" that
// joins the program's main menu, and the start and end of the configuration
// (ProgramInit, ProgramExit) with the window's place and scale.
//
// The desktop (shell, editor, folder chooser, modal dialogs, chance) comes in
// through FrameServices so that tests can stand in for it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "config/glodefs.h"
#include "app/framelayout.h"
#include "app/messagehistory.h"
#include "platform/qt/desktopshell.h"

class QAction;
class QDialog;
class QMenu;
class QPushButton;
class QSpinBox;

namespace settings {
class TLinkLabel;
}

namespace frame {

class TStatusPanels;

// Adds a menu item: caption and hint are UTF-8; the hint is the item's tool
// tip and status tip. The object name is how menus and tests find it.
QAction* AddMenuItem(QMenu* menu, const char* name, const char* caption, const char* hint = nullptr);

struct FrameServices {
    platform::qt::DesktopShell* shell = &platform::qt::systemShell();
    std::function<std::optional<platform::qt::EditorCommand>()> editor = platform::qt::GraphicalEditorFromEnvironment;
    // The editor run in a terminal emulator when the others fail.
    std::function<std::optional<platform::qt::EditorCommand>()> terminalEditor = [] {
        return std::optional(platform::qt::TerminalEditorFromEnvironment());
    };
    // The folder chooser: owner, caption, folder -> the chosen folder or "".
    std::function<std::string(QWidget*, const QString&, const std::string&)> chooseDirectory;
    // Shows a dialog modally.
    std::function<void(QDialog&)> runDialog;
    // A whole number in 0..n-1.
    std::function<int(int)> chance;
    // The screen the window opens on (for the automatic scale).
    std::function<QSize()> screenSize;

    FrameServices();
};

class TTuloMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TTuloMainForm(FrameServices services = FrameServices(), QWidget* parent = nullptr);
    ~TTuloMainForm() override;

    // The frame's operations.
    void TuloFormCreate();
    void TuloFormDestroy();
    void ProgramInit(Tappname apgmI);
    void ProgramExit();
    void doStatusBar(const std::string& ansiText);
    void xMyMsgUpdate();
    void doTheClick(const QString& address);
    void closeExecute();
    void infoExecute();
    void ShowEnvStatus();
    void LayoutFrame();

    // What tests look at.
    TStatusPanels* infoBar(const char* name) const;
    QWidget* clientArea() const { return canvas_; }
    QSpinBox* scaleSpin() const { return UpDown1_; }
    QPushButton* button(const char* name) const;
    QAction* action(const char* name) const;
    QMenu* frameMenu() const { return emainformmenu_; }
    int backgroundNumber() const { return background_; }
    // Non-zero when the configuration could not start; the program ends with it.
    int startCode() const { return startCode_; }

protected:
    // Handlers by control and event; the virtual ones are overridden by the
    // program's main window.
    virtual void postgiroMenuClick();
    virtual void bankgiroMenuClick();
    virtual void etikettMenuClick();
    virtual void infobuttonClick();
    virtual void buttonDataLibClick();
    void plusgiroMenuClick();
    void avslutaClick();
    void quitbuttonClick();
    void buttonKonfigClick();
    void editbuttonClick();
    void Label1Click();
    void Label2Click();
    void Label5Click();

    // The folder of export and import files, where the editor starts.
    QString textFolder() const;

    // Places the controls for the client's size at the window scale.
    void placeControls();

    FrameServices services_;
    int startCode_ = EnvInitOk;  // EnvInit's refusal ends the program with it

    // Controls, in the order of the class, on the client area.
    QWidget* canvas_ = nullptr;
    TStatusPanels* emainstatusbar1_ = nullptr;
    TStatusPanels* datadirstatusbar_ = nullptr;
    TStatusPanels* etikettenvstatusbar_ = nullptr;
    TStatusPanels* datastatusbar_ = nullptr;
    TStatusPanels* PrEnvStatusbar_ = nullptr;
    QPushButton* buttonKonfig_ = nullptr;
    QPushButton* editbutton_ = nullptr;
    QPushButton* infobutton_ = nullptr;
    QPushButton* quitbutton_ = nullptr;
    QPushButton* buttonDataLib_ = nullptr;
    QSpinBox* UpDown1_ = nullptr;
    settings::TLinkLabel* Label1_ = nullptr;
    settings::TLinkLabel* Label2_ = nullptr;
    settings::TLinkLabel* Label5_ = nullptr;
    QMenu* emainformmenu_ = nullptr;
    QAction* plusgiroMenu_ = nullptr;
    QAction* postgiroMenu_ = nullptr;
    QAction* bankgiroMenu_ = nullptr;
    QAction* etikettMenu_ = nullptr;

private:
    void createControls();
    void notYetImplementedClick();  // NotYetImplemented, then the history line
    void createFrameMenu();
    void applyHistoryWidths();

    bool menuMerged_ = false;
    bool ownerPushed_ = false;
    int background_ = 1;  // bg_mainframe<n>
    int chosenScale_ = DesignScale;  // the scale asked for; FrameScale may be smaller to fit
    MessageHistory history_;
    MessageWatch shown_;
    FrameMetrics metrics_;

    friend class FrameCanvas;
};

}  // namespace frame
