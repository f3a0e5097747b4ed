#include "app/CallPgmFrm.h"

#include "core/ui/pgmregistry.h"
#include "core/utl_public.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>

TPgmFrm::TPgmFrm(TPgmFrms* collection) : collection_(collection) {}

TPgmFrm::~TPgmFrm() = default;

void TPgmFrm::SetGlobalParamstr(const QVariant& Data) {
    globalParamstr_ = qv::copyBag(Data);
}

void TPgmFrm::SetNavParamstr(const QVariant& Data) {
    navParamstr_ = qv::copyBag(Data);
}

void TPgmFrm::SetCaption(const QString& Value) {
    caption_ = Value;
}

QVariant TPgmFrm::RetParamstr() const {
    QVariant data;
    if (form_) form_->GetRetParamstr(data);
    return data;
}

TQvForm* TPgmFrm::FindPgmFormClass(const QString& ClassName, QWidget* Owner) {
    return qv::CreateProgramWindow(ClassName, Owner);
}

bool TPgmFrm::CreatePgmForm(QWidget* Owner, const QString& ClassName, const QString& Caption) {
    TQvForm* form = nullptr;
    try {
        form = FindPgmFormClass(ClassName, Owner);
    } catch (...) {
        form = nullptr;
    }
    if (!form) {
        AppMessageBox(QStringLiteral("[") + Caption + QStringLiteral("] 功能未注册!"), 2, qv::mbOK);
        return false;
    }
    form->SetClassName(ClassName);
    form_ = form;
    return true;
}

void TPgmFrm::prepare() {
    form_->SetGlobalParamstr(globalParamstr_);
    form_->SetNavParamstr(navParamstr_);
    form_->setWindowTitle(caption_);
    form_->Init();
}

void TPgmFrm::discardFailed() {
    // A window whose initialisation failed was never shown: nobody could see
    // or close it, so it goes before the exception reaches the opener.
    delete form_.data();
}

void FitSubWindow(QMdiArea* Host, QMdiSubWindow* Sub) {
    // A maximised or minimised window has its place from the area.
    if (!Host || !Sub || Sub->isMaximized() || Sub->isMinimized()) return;
    const QSize area = Host->viewport()->size();
    const QRect frame = Sub->geometry();
    const int x = std::max(0, std::min(frame.x(), area.width() - frame.width()));
    const int y = std::max(0, std::min(frame.y(), area.height() - frame.height()));
    if (x != frame.x() || y != frame.y()) Sub->move(x, y);
}

namespace {

bool areaMaximised(const QMdiArea* host) {
    const QList<QMdiSubWindow*> windows = host->subWindowList();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QMdiSubWindow* w) { return w->isVisible() && w->isMaximized(); });
}

// A fixed, dialog-like window keeps its size: its frame leaves the maximise
// button out, or the window cannot grow.
bool maximisable(const QMdiSubWindow* sub, const QWidget* window) {
    const Qt::WindowFlags f = sub->windowFlags();
    const Qt::WindowFlags named = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                  Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    if ((f & named) && !(f & Qt::WindowMaximizeButtonHint)) return false;
    return window->minimumSize() != window->maximumSize();
}

// Closing the maximised window hands the maximised area on to the window
// activated next, as switching between maximised windows does: once the
// window is gone, by its own close or its frame's, and the area has
// activated the next.
void keepAreaMaximised(QMdiArea* host, QMdiSubWindow* sub) {
    auto maximised = std::make_shared<bool>(sub->isMaximized());
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                     [maximised](Qt::WindowStates, Qt::WindowStates now) { *maximised = now & Qt::WindowMaximized; });
    QObject::connect(sub, &QObject::destroyed, host, [area = QPointer<QMdiArea>(host), maximised] {
        if (!*maximised) return;
        QTimer::singleShot(0, area.data(), [area] {
            QMdiSubWindow* next = area ? area->currentSubWindow() : nullptr;
            if (next && next->widget() && !next->isMaximized() && !next->isMinimized() &&
                maximisable(next, next->widget()))
                next->showMaximized();
        });
    });
}

} // namespace

void ShowSubWindow(QMdiArea* Host, QWidget* Window) {
    // A window that gave itself a size (its form's geometry) keeps it; the
    // others start from their layout's hint.
    const bool sized = Window->testAttribute(Qt::WA_Resized);
    const QSize wanted = Window->size();
    const bool maximised = areaMaximised(Host);
    QPointer<QWidget> window(Window);
    QMdiSubWindow* sub = Host->addSubWindow(Window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window that cannot grow offers no maximise button: maximised, it
    // would stand at its own size in an empty area.
    if (Window->minimumSize() == Window->maximumSize())
        sub->setWindowFlags((sub->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) &
                            ~Qt::WindowMaximizeButtonHint);
    keepAreaMaximised(Host, sub);
    // A window that closes itself takes its frame in the area with it.
    QObject::connect(Window, &QObject::destroyed, sub, &QObject::deleteLater);
    // The window first takes its place at its own size, inside the area, so
    // that restoring it from the maximised state gives that back; left to
    // itself the area would maximise it while it shows, at whatever size.
    const bool kept = Host->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    Host->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    sub->show();
    Host->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, kept);
    if (!window) return;
    if (sized && window->size() != wanted) sub->resize(sub->size() - window->size() + wanted);
    FitSubWindow(Host, sub);
    // In a work area whose windows are maximised it comes up maximised too,
    // and, as when the operator switches between maximised windows, the one
    // maximised so far steps back to its own size behind it (the area comes
    // back maximised to whichever window is activated next).
    if (!maximised || !maximisable(sub, window)) return;
    for (QMdiSubWindow* other : Host->subWindowList())
        if (other != sub && other->isMaximized()) other->showNormal();
    sub->showMaximized();
}

void TPgmFrm::ShowMDIFrm() {
    if (!form_) return;
    try {
        prepare();
    } catch (...) {
        discardFailed();
        throw;
    }
    QMdiArea* host = collection_ ? collection_->Host() : nullptr;
    if (host && !qobject_cast<QMdiSubWindow*>(form_->parentWidget())) {
        ShowSubWindow(host, form_);
    } else {
        form_->show();
    }
    if (bDoAfterShow && form_) form_->AfterShow();
}

int TPgmFrm::ShowModalFrm() {
    if (!form_) return mrCancel;
    try {
        prepare();
        if (bDoAfterShow) form_->AfterShow();
    } catch (...) {
        discardFailed();
        throw;
    }
    if (!form_) return mrCancel;
    return form_->ShowModal();
}

TPgmFrm* TPgmFrms::Add() {
    items_.push_back(std::make_unique<TPgmFrm>(this));
    return items_.back().get();
}

void TPgmFrms::Delete(TPgmFrm* Item) {
    items_.erase(std::remove_if(items_.begin(), items_.end(), [Item](const auto& p) { return p.get() == Item; }),
                 items_.end());
}
