// The program's main window: an MDI frame in which every program window opens
// as a child. After the login it builds the operator's granted programs into
// the navigation tree and the menus, opens the contract window, and from then
// on opens program windows by job name from the tree, the menus and the
// toolbars; it also offers the screen lock, help, the about box, the window
// arrangement and the confirmed exit.
#pragma once

#include "app/CallPgmFrm.h"
#include "core/records/QvParameters.h"

#include <QMainWindow>
#include <QPoint>
#include <QVariant>
#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;
class TDBTreeView;
class TQvCheckBoxTreeView;
class TNewMessageNote;
class TQvDeskTop;
class Tfrm_chgdb;
class TQvMenuItem;
class TQvPopupMenu;
class TQvTreeNode;

class Tfrm_DeskTop : public QMainWindow {
    Q_OBJECT
public:
    // Desk: the run's start-up object, freed by the confirmed close.
    explicit Tfrm_DeskTop(TQvDeskTop* Desk, QWidget* parent = nullptr);
    ~Tfrm_DeskTop() override;

    // Opens a window by job name without a rights check: an open window of
    // that class comes to the front instead (null returned); otherwise the
    // launcher creates it (null after "功能未注册!").
    TQvForm* OpenProgram(const QString& Caption, const QString& JobName, const QVariant& NavParams,
                         const QString& JobCode, bool Modal, bool DoAfterShow);
    // The rights check (program, its first subsystem link, the operator's
    // right on it), then OpenProgram; "对不起，您没有:[" + Caption + "] 权限!"
    // when the right is missing.
    TQvForm* OpenProgramChecked(const QString& Caption, const QString& JobName, const QString& JobCode,
                                const QVariant& NavParams, bool Modal, bool DoAfterShow, bool WithCode);
    // The rights check alone, silent: unknown when the program has no row, no
    // subsystem link or a query failed (the facade said so).
    enum TRightCheck { RightUnknown, RightGranted, RightRefused };
    TRightCheck CheckRight(const QString& JobName, const QString& JobCode, bool WithCode);
    // The after-login loading: status panels, the program tree and menus, the
    // contract window. Exceptions pass to the caller.
    bool LoadDesktop();
    void ShowStateText(const QString& Text);

    void ShowStatusInfo();
    void UnlockLoginButtons();
    bool QueryOperator();
    void LoadProgramTree(const QVariant& Rows);
    void BuildMainMenu(const qv::RecordSetPtr& Rows);
    void AddSubMenus(TQvMenuItem* Item, const qv::RecordSetPtr& Rows);
    void MenuItemClick(TQvMenuItem* Item);
    void CreateTreePopup();

    // Commands.
    void sb_shortmsgClick();
    void SB_CloseClick();
    void sb_RestClick();
    void N_CloseAllClick();
    void N_HelpClick();
    void N_SurportClick();
    void N_AboutClick();
    // The upgrade to the server database (job "frm_chgdb"): modal; unless it
    // was cancelled, "数据库升级完毕." (with what the upgrade tells beyond it)
    // and the login again.
    void N_DBChgClick();
    // Closes every program window and runs the login loop again on the run's
    // database; leaving the login dialog ends the program.
    void LoginAgain();
    // LoginAgain on the main window of the run, once the caller's event is
    // over (the caller may be a window that goes with the others).
    static void LoginAgainLater();
    // Shows the upgrade window modally and returns its result; empty: exec().
    std::function<int(Tfrm_chgdb&)> ExecUpgrade;
    // A toolbar program button: its window as MDI child with the after-show hook.
    void ProgramButtonClick(QToolButton* Button);

    // The parts an operator sees.
    QMdiArea* MdiArea() const { return mdi_; }
    TPgmFrms* PgmFrms() const { return pgmFrms_.get(); }
    TQvCheckBoxTreeView* tv_role;
    QWidget* ScrollBox1;
    QToolButton* SB_Close;
    QToolBar* tlb_pact;
    QToolBar* tlb_report;
    QToolBar* tlb_desktop;
    QToolButton* sb_shortmsg;
    QToolButton* sb_Rest;
    QToolButton* sb_exit;
    QMenu* M_Window;
    QMenu* M_Help;
    QLabel* stb_state[5];
    // The note of the operator's unread messages (see app/newmsg_note.h).
    TNewMessageNote* NewMessageNote = nullptr;
    // Opens the reminder list, or brings it forward with what arrived since.
    void OpenReminders();
    // The program menus built at the login, in menu-bar order.
    QList<TQvMenuItem*> ProgramMenus;
    TQvPopupMenu* TreePopup = nullptr;
    // The toolbar's program buttons by their name ("btn_company", …).
    QToolButton* Button(const QString& Name) const;

    int ErrCode = 0;
    QString ErrMsg;
    QVariant Result;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void buildLayout();
    void buildToolbars();
    void buildMenus();
    void openNode(TQvTreeNode* Node, bool WithCode);
    void setPaneWidth(int Width);
    void fillWindowMenu();

    TQvDeskTop* desk_;
    QMdiArea* mdi_;
    std::unique_ptr<TPgmFrms> pgmFrms_;
    std::unique_ptr<TDBTreeView> treeFiller_;
    TQvParameters checkParams_;
    QPoint treeMouse_;
    QList<QAction*> windowListActions_;
};
