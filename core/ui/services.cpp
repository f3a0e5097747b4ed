/*
 * Holds the single installed UiService in a ServiceSlot, so services() always returns one.
 * QtServices turns each request into the matching Qt Widgets dialog and maps the pressed button
 * back to a DlgResult. ScriptedServices records each request in public lists and answers from
 * queues that tests fill beforehand.
 */
#include "core/ui/services.h"

#include "core/utl_public.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

namespace qv {

UiService::~UiService() = default;

namespace {
using Slot = ServiceSlot<UiService, QtServices>;

// The fake's default answer is the first button found in this order. So mbYes | mbNo gives IdYes,
// and an empty set gives IdOk.
int firstButton(DlgButtons b) {
    if (b & mbOK) return IdOk;
    if (b & mbYes) return IdYes;
    if (b & mbAbort) return IdAbort;
    if (b & mbRetry) return IdRetry;
    if (b & mbIgnore) return IdIgnore;
    if (b & mbNo) return IdNo;
    if (b & mbCancel) return IdCancel;
    if (b & mbAll) return IdAll;
    return IdOk;
}
} // namespace

UiService& services() {
    return Slot::get();
}

std::unique_ptr<UiService> installServices(std::unique_ptr<UiService> service) {
    return Slot::install(std::move(service));
}

// ---- Qt implementation ------------------------------------------------------

int QtServices::messageBox(const MessageRequest& r) {
    // Without an owner, the active window parents the box; when no window is active the box has no
    // parent.
    QMessageBox box(r.owner ? r.owner : QApplication::activeWindow());
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    switch (r.icon) {
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    struct Map {
        DlgButton b;
        QMessageBox::StandardButton sb;
        int id;
    };
    // One table serves both directions: it builds the buttons from the DlgButton bits and turns
    // the clicked StandardButton back into its DlgResult.
    static const Map map[] = {
        {mbOK, QMessageBox::Ok, IdOk},
        {mbYes, QMessageBox::Yes, IdYes},
        {mbNo, QMessageBox::No, IdNo},
        {mbCancel, QMessageBox::Cancel, IdCancel},
        {mbAbort, QMessageBox::Abort, IdAbort},
        {mbRetry, QMessageBox::Retry, IdRetry},
        {mbIgnore, QMessageBox::Ignore, IdIgnore},
        {mbAll, QMessageBox::YesToAll, IdAll},
    };
    QMessageBox::StandardButtons buttons;
    for (const Map& m : map)
        if (r.buttons & m.b) buttons |= m.sb;
    // A request with no known bit still gets an OK button, so the box can always be answered.
    if (!buttons) buttons = QMessageBox::Ok;
    box.setStandardButtons(buttons);
    // A box shown during a step that set the hourglass waits for the
    // operator: it shows the arrow, and the hourglass comes back after it.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int ret = box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    for (const Map& m : map)
        if (ret == m.sb) return m.id;
    // A result outside the table, from a box closed without a listed button, counts as IdCancel
    // when Cancel was offered and as IdNone otherwise.
    return (r.buttons & mbCancel) ? int(IdCancel) : int(IdNone);
}

QString QtServices::openFileName(const FileRequest& r) {
    return QFileDialog::getOpenFileName(r.owner, r.caption, r.directory, r.filter, r.selectedFilter);
}

QString QtServices::saveFileName(const FileRequest& r) {
    QString dir = r.directory;
    // The suggested name rides in the directory argument. Directory "out" with name "list.xls"
    // opens at "out/list.xls", and an empty directory gives just the name.
    if (!r.defaultName.isEmpty())
        dir = dir.isEmpty() ? r.defaultName : dir + QLatin1Char('/') + r.defaultName;
    return QFileDialog::getSaveFileName(r.owner, r.caption, dir, r.filter, r.selectedFilter);
}

QString QtServices::existingDirectory(const FileRequest& r) {
    const QFileDialog::Options options = r.showFiles ? QFileDialog::Options() : QFileDialog::ShowDirsOnly;
    return QFileDialog::getExistingDirectory(r.owner, r.caption, r.directory, options);
}

bool QtServices::inputText(const InputRequest& r, QString& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(r.owner ? r.owner : QApplication::activeWindow(), r.caption,
                                               r.prompt, QLineEdit::Normal, r.text, &ok);
    // On cancel, value keeps what it held.
    if (ok) value = text;
    return ok;
}

bool QtServices::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QDateTime QtServices::now() {
    return QDateTime::currentDateTime();
}

void QtServices::wait(int milliseconds) {
    QElapsedTimer t;
    t.start();
    // Polls until the time has passed, running events in slices of up to 10 ms and sleeping 5 ms
    // between them. A wait of 0 or less returns at once.
    while (t.elapsed() < milliseconds) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

void QtServices::quitApplication() {
    QCoreApplication::quit();
}


int QtServices::runDialog(QDialog& dialog, bool modal) {
    if (!modal) {
        dialog.show();
        return 0;
    }
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = dialog.exec();
    if (busy) QApplication::restoreOverrideCursor();
    return answer;
}

// ---- scripted fake ------------------------------------------------------------

int ScriptedServices::runDialog(QDialog& dialog, bool) {
    dialogTitles.append(dialog.windowTitle());
    return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
}

int ScriptedServices::messageBox(const MessageRequest& r) {
    messages.append({r.caption, r.text, r.icon, r.buttons});
    // Scripted answers are used in order and need not be buttons the box offers.
    if (!answers.isEmpty()) return answers.takeFirst();
    return firstButton(r.buttons);
}

QString ScriptedServices::openFileName(const FileRequest& r) {
    fileRequests.append(r);
    // A filter answer is used up only by a request that carries selectedFilter; otherwise it waits
    // for the next such request.
    if (r.selectedFilter && !filterAnswers.isEmpty()) *r.selectedFilter = filterAnswers.takeFirst();
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedServices::saveFileName(const FileRequest& r) {
    // Save and folder choosers share the open chooser's record list and answer queues, so one
    // fileAnswers list scripts all three in call order.
    return openFileName(r);
}
QString ScriptedServices::existingDirectory(const FileRequest& r) {
    return openFileName(r);
}

bool ScriptedServices::inputText(const InputRequest& r, QString& value) {
    inputRequests.append(r);
    if (inputAnswers.isEmpty()) return false;
    const QString answer = inputAnswers.takeFirst();
    // A null answer cancels the box, while an empty but non-null text is accepted as an empty
    // value.
    if (answer.isNull()) return false;
    value = answer;
    return true;
}

bool ScriptedServices::openUrl(const QUrl& url) {
    openedUrls.append(url);
    return openUrlResult;
}

QDateTime ScriptedServices::now() {
    return clock;
}

void ScriptedServices::wait(int milliseconds) {
    waitedMs += milliseconds;
    // The fake clock moves on by the wait, so code that waits and then reads now() sees the time
    // advance without sleeping.
    clock = clock.addMSecs(milliseconds);
}

void ScriptedServices::quitApplication() {
    ++quitRequests;
}

} // namespace qv
