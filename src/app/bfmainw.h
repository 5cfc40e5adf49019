// TMainForm, the bookkeeping program's main window over the frame window:
// the main menu (arkiv, verifikat, sumgrupper, konton) with the base
// submenus, the toolbar, the enabling of both by the state of the
// bookkeeping, the choice and deletion of bases, and the program's start and
// end (FormCreate, FormDestroy).
#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/emainform.h"
#include "config/glodefs.h"
#include "bookkeeping/planio.h"

class QActionGroup;
class QToolBar;

namespace frame {

constexpr int BaseMenuItems = MaxBaseNumber;  // v00..v07 and r00..r07

class TMainForm : public TTuloMainForm {
    Q_OBJECT
public:
    // args: the program's arguments (the record store's network switch).
    explicit TMainForm(const std::vector<std::string>& args = {}, FrameServices services = FrameServices(),
                       QWidget* parent = nullptr);
    ~TMainForm() override;

    void UpdateMenus();
    void SelectBase(int n);
    void DeleteBase(int n);
    void InputInfo(bool add);

    QToolBar* toolBar() const { return ToolBar1_; }
    QAction* selectItem(int i) const { return v_[static_cast<std::size_t>(i)]; }
    QAction* deleteItem(int i) const { return r_[static_cast<std::size_t>(i)]; }

protected:
    void infobuttonClick() override;
    void buttonDataLibClick() override;

private:
    void FormCreate(const std::vector<std::string>& args);
    void FormDestroy();
    void createMainMenu();
    void createToolBar();
    void refreshBaseMenus();
    void afterCommand(bool updateMenus);

    void datacopyClick();
    void exportPlanClick();
    void exportVouchersClick();
    void importPlanClick(bf::ImportBalance mode);

    // The command of each menu item by its name; toolbar buttons run them too.
    QHash<QString, std::function<void()>> commands_;
    QToolBar* ToolBar1_ = nullptr;
    QActionGroup* selectGroup_ = nullptr;
    std::array<QAction*, BaseMenuItems> v_{};
    std::array<QAction*, BaseMenuItems> r_{};
    bool destroyed_ = false;
};

}  // namespace frame
