// The base of every program window: it receives a copy of the run's global
// bag and the opener's navigation bag, is initialised by the launcher once
// both are set, may run a first query after it shows, and may hand a result
// bag back to the opener. A program window frees itself when it is closed.
#pragma once

#include "core/ui/services.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

class QEventLoop;

// Modal results as the windows set them: the button codes of the message boxes.
inline constexpr int mrNone = qv::IdNone, mrOk = qv::IdOk, mrCancel = qv::IdCancel, mrAbort = qv::IdAbort,
                     mrRetry = qv::IdRetry, mrIgnore = qv::IdIgnore, mrYes = qv::IdYes, mrNo = qv::IdNo;

class TQvForm : public QWidget {
    Q_OBJECT
public:
    explicit TQvForm(QWidget* parent = nullptr);
    ~TQvForm() override;

    // The two bags, each kept as a copy of what the opener passed.
    QVariant GlobalParamstr;
    QVariant NavParamstr;

    virtual void SetGlobalParamstr(const QVariant& Data);
    virtual void SetNavParamstr(const QVariant& Data);

    // Called by the launcher once the bags and the caption are set: windows
    // adopt the bags and create their facades, lookups and dialogs here.
    virtual void Init();
    // Called by the launcher after the window became an MDI child, or before a
    // modal window shows: windows run their first query here.
    virtual void AfterShow();
    // The window's result bag; maintenance windows return {"newrid"}.
    virtual void GetRetParamstr(QVariant& Data);
    // Called once when the window is about to be freed: closed by the operator,
    // or still open when the main window goes. Windows free what they own with
    // their members; this is the place for anything that must happen while the
    // window is still whole.
    virtual void FormDestroy();
    // Runs FormDestroy once: for a closed window when it is freed, and called
    // by an owner that frees still open windows with itself (the main window
    // at the end of the run).
    void NotifyFormDestroy();

    // Shows the window application-modal and returns once it is closed or hidden,
    // with its modal result (mrCancel when closed without one).
    int ShowModal();
    // The name the window was opened under ("T" + its job name), by which the
    // main window finds an open window again; the C++ class name until the
    // launcher sets it.
    QString ClassName() const;
    void SetClassName(const QString& Name) { className_ = Name; }
    int ModalResult() const { return modalResult_; }
    // A result other than mrNone closes a modal window.
    void SetModalResult(int result);

Q_SIGNALS:
    // The window was closed (accepted close) or hidden while shown modally.
    void closed();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void endModal();

    QString className_;
    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    bool destroyCalled_ = false;
};

namespace qv {

// A detached copy of a bag held in a QVariant; other values are kept as they are.
QVariant copyBag(const QVariant& bag);

// Gives a window the title-bar buttons of a fixed dialog-like window (Qt's
// title-bar hints, close always included), on its frame in the main window's
// work area when it sits in one; centred there when asked.
void SetFrameButtons(QWidget* window, Qt::WindowFlags hints, bool centre = false);

// Places a window's frame with its centre on the centre of its screen; a frame
// in the main window's work area stays wholly inside the area.
void CentreOnScreen(QWidget* window);

} // namespace qv
