/*
 * A top-level form that deletes itself on close and can run as an application-modal dialog through
 * a local event loop. ShowModal stores that loop in modalLoop_ and waits. SetModalResult, an
 * accepted close or a program-made hide all quit the loop through endModal. modalResult_ carries
 * the outcome back and becomes mrCancel when nothing set it. FormDestroy runs once, when deferred
 * deletion arrives. The free functions copy parameter bags and place a form's frame, which is the
 * enclosing QMdiSubWindow when there is one.
 */
#include "core/ui/QvForm.h"

#include <QMdiSubWindow>

#include "core/records/recordset.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHideEvent>
#include <QScreen>

TQvForm::TQvForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
}

TQvForm::~TQvForm() {
    endModal();
}

void TQvForm::SetGlobalParamstr(const QVariant& Data) {
    GlobalParamstr = qv::copyBag(Data);
}

void TQvForm::SetNavParamstr(const QVariant& Data) {
    NavParamstr = qv::copyBag(Data);
}

void TQvForm::Init() {}

void TQvForm::AfterShow() {}

void TQvForm::GetRetParamstr(QVariant& Data) {
    Data = QVariant();
}

void TQvForm::FormDestroy() {}

int TQvForm::ShowModal() {
    modalResult_ = mrNone;
    // The form may be deleted while the loop runs (WA_DeleteOnClose); the guard then returns
    // mrCancel without touching members.
    QPointer<TQvForm> self(this);
    QEventLoop loop;
    modalLoop_ = &loop;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    if (!self) return mrCancel;
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    return modalResult_;
}

QString TQvForm::ClassName() const {
    return className_.isEmpty() ? QString::fromLatin1(metaObject()->className()) : className_;
}

void TQvForm::SetModalResult(int result) {
    modalResult_ = result;
    // mrNone leaves the form open; any other result closes it, and closeEvent then quits the loop.
    if (result != mrNone && modalLoop_) close();
}

bool TQvForm::event(QEvent* e) {
    // Deferred deletion follows a close; FormDestroy runs here, while the widget is still whole.
    if (e->type() == QEvent::DeferredDelete) NotifyFormDestroy();
    return QWidget::event(e);
}

void TQvForm::NotifyFormDestroy() {
    if (destroyCalled_) return;
    destroyCalled_ = true;
    FormDestroy();
}

void TQvForm::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    if (e->isAccepted()) {
        // A result set earlier is kept; a close without one ends as mrCancel.
        if (modalLoop_ && modalResult_ == mrNone) modalResult_ = mrCancel;
        Q_EMIT closed();
        endModal();
    }
}

void TQvForm::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Only hides the program makes end the modal loop; spontaneous ones from the window system do
    // not.
    if (!e->spontaneous()) endModal();
}

void TQvForm::endModal() {
    if (modalLoop_) {
        modalLoop_->quit();
        modalLoop_ = nullptr;
    }
}

namespace qv {

// A bag holding a record set is replaced by a copy of that set; any other value is returned as it
// is.
QVariant copyBag(const QVariant& bag) {
    if (const RecordSetPtr rs = recordSetFrom(bag)) return toVariant(rs->copy());
    return bag;
}

void SetFrameButtons(QWidget* window, Qt::WindowFlags hints, bool centre) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QWidget* frame = sub ? static_cast<QWidget*>(sub) : window;
    const bool visible = frame->isVisible();
    // Changing flags hides a visible widget, hence the show() at the end.
    frame->setWindowFlags((sub ? Qt::SubWindow : Qt::Window) | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          hints);
    // A maximised frame has its place from the area: moving it would break that.
    if (centre && sub && sub->parentWidget() && !sub->isMaximized()) {
        const QRect r = sub->parentWidget()->rect();
        // Area width 800, sub width 300: x = 250. A sub wider than the area is placed at 0.
        sub->move(qMax(0, (r.width() - sub->width()) / 2), qMax(0, (r.height() - sub->height()) / 2));
    }
    if (visible) frame->show();
}

void CentreOnScreen(QWidget* window) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QWidget* frame = sub ? static_cast<QWidget*>(sub) : window;
    const QScreen* screen = frame->screen();
    if (!screen || frame->isMaximized() || frame->isMinimized()) return;
    // A sub-window's size already includes its frame; a top-level window needs frameGeometry to
    // include its decorations.
    const QSize size = sub ? sub->size() : frame->frameGeometry().size();
    const QPoint topLeft = screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2);
    QWidget* area = sub ? sub->parentWidget() : nullptr;
    if (!area) {
        frame->move(topLeft);
        return;
    }
    const QPoint at = area->mapFromGlobal(topLeft);
    const QRect inside = area->rect();
    // Clamped so the sub-window stays inside the area: area width 1000, sub width 400 keeps x
    // between 0 and 600.
    sub->move(qBound(0, at.x(), qMax(0, inside.width() - size.width())),
              qBound(0, at.y(), qMax(0, inside.height() - size.height())));
}

} // namespace qv
