// The launcher: one item per program window opened from the main window. The
// item creates the window by class name from the launcher's registry, hands it
// the global bag and a navigation bag, initialises it and shows it as an MDI
// child of the main window or modally. Items live as long as the main window;
// an item never frees its window, which frees itself when it is closed.
#pragma once

#include "core/ui/QvForm.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class TPgmFrms;

// Moves a window just placed in the work area up and left as far as needed
// for all of it to be seen; a window larger than the area keeps its top-left
// corner in view.
void FitSubWindow(QMdiArea* Host, QMdiSubWindow* Sub);

// Shows a window as a child of the work area, at its own size and wholly
// inside; maximised in place of the maximised window when there is one
// (unless it is a fixed, dialog-like window), restoring to that own size.
void ShowSubWindow(QMdiArea* Host, QWidget* Window);

class TPgmFrm {
public:
    explicit TPgmFrm(TPgmFrms* collection);
    ~TPgmFrm();
    TPgmFrm(const TPgmFrm&) = delete;
    TPgmFrm& operator=(const TPgmFrm&) = delete;

    void SetGlobalParamstr(const QVariant& Data);
    void SetNavParamstr(const QVariant& Data);
    void SetCaption(const QString& Value);
    const QVariant& GlobalParamstr() const { return globalParamstr_; }
    const QVariant& NavParamstr() const { return navParamstr_; }
    const QString& Caption() const { return caption_; }
    // The window's result bag; unassigned once the window is gone.
    QVariant RetParamstr() const;
    // The created window; null before creation and once the window has gone.
    TQvForm* QvForm() const { return form_.data(); }

    bool bDoAfterShow = false;

    // Creates the window of that class with the given owner. False, after the
    // box "[" + Caption + "] 功能未注册!", when the name is not registered or
    // creating the window failed.
    bool CreatePgmForm(QWidget* Owner, const QString& ClassName, const QString& Caption);
    // The registered window of that class (letter case counts), or null.
    static TQvForm* FindPgmFormClass(const QString& ClassName, QWidget* Owner);

    // Bags, caption, Init, then the window joins the main window's MDI area (a
    // window of its own when there is none) and, when asked, AfterShow runs.
    // A window whose Init throws is freed and the exception passes on.
    void ShowMDIFrm();
    // Bags, caption, Init, AfterShow when asked (before the window is visible),
    // then the window shows modally; returns its modal result. A window whose
    // Init or AfterShow throws is freed and the exception passes on.
    int ShowModalFrm();

private:
    void prepare();
    void discardFailed();

    TPgmFrms* collection_;
    QVariant globalParamstr_;
    QVariant navParamstr_;
    QString caption_;
    QPointer<TQvForm> form_;
};

class TPgmFrms {
public:
    // Host: the main window's MDI area (may be null).
    explicit TPgmFrms(QMdiArea* Host = nullptr) : host_(Host) {}
    TPgmFrms(const TPgmFrms&) = delete;
    TPgmFrms& operator=(const TPgmFrms&) = delete;

    TPgmFrm* Add();
    // Frees one item (its window stays).
    void Delete(TPgmFrm* Item);
    int Count() const { return int(items_.size()); }
    TPgmFrm* Items(int Index) const { return items_.at(size_t(Index)).get(); }
    QMdiArea* Host() const { return host_; }

private:
    QMdiArea* host_;
    std::vector<std::unique_ptr<TPgmFrm>> items_;
};
