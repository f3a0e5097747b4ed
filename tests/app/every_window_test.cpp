// Every registered program window, opened from the main window on a copy of
// the shipped database as an operator opens it: its frame in a plain and in
// a maximised work area, and every drop-down list of its forms opened and
// left with Esc.
#include "tests/app/probe_form.h"
#include "tests/app/startup_fixture.h"

#include "app/Desktop.h"
#include "app/app_windows.h"
#include "controls/QvMemoryCombo.h"
#include "core/ui/pgmregistry.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

namespace {

using qvtest::ProbeForm;

class EveryWindowTest : public qvtest::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        registeredBefore_ = qv::RegisteredProgramWindows();
        RegisterEveryProgramWindow();
        qv::RegisterProgramWindow<ProbeForm>(QStringLiteral("Tfrm_probe_base"));
        // A modal window that a window opens by itself is closed at once: the
        // sweep looks at frames and lists, not at what such a window asks.
        watchdog_.setInterval(0);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                closedModals << QString::fromLatin1(m->metaObject()->className());
                m->close();
            }
        });
        watchdog_.start();
    }
    void TearDown() override {
        watchdog_.stop();
        run_.reset();
        // The other tests of the program see the registry as they left it.
        for (const QString& name : qv::RegisteredProgramWindows())
            if (!registeredBefore_.contains(name)) qv::RegisterProgramWindow(name, {});
        StartupTest::TearDown();
    }

    Tfrm_DeskTop* login() {
        run_ = std::make_unique<TProgramRun>(setup());
        answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
        if (!run_->Start()) return nullptr;
        Tfrm_DeskTop* w = run_->MainWindow();
        w->N_CloseAllClick();
        settle();
        return w;
    }
    static void settle() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QMdiSubWindow* frameOf(QWidget* form) {
        return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
    }
    QStringList registeredBefore_;
    QTimer watchdog_;
    std::unique_ptr<TProgramRun> run_;
    QStringList closedModals;
};

// What a form's named fields show, and which of them can be used.
std::string fieldsOf(QWidget* form) {
    QStringList out;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || !(w->inherits("QLineEdit") || w->inherits("QComboBox"))) continue;
        const QString text =
            w->inherits("QComboBox") ? static_cast<QComboBox*>(w)->currentText() : w->property("text").toString();
        out << w->objectName() + QLatin1Char('=') + text + (w->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return out.join(QStringLiteral(" | ")).toStdString();
}

// A window opened while the work area's windows are maximised comes up
// maximised like them (a fixed, dialog-like window at its own size instead),
// and restoring it gives the place it takes in a plain area: its own size,
// wholly inside the area, with its title bar.
TEST_F(EveryWindowTest, EachWindowTakesItsPlaceInAPlainAndInAMaximisedArea) {
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    w->resize(1280, 900);
    settle();
    QMdiArea* area = w->MdiArea();
    const QRect inside = area->viewport()->rect();
    QStringList names = qv::RegisteredProgramWindows();
    names.removeAll(QStringLiteral("Tfrm_probe_base"));
    ASSERT_GE(names.size(), 29);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString job = name.mid(1);
        QPointer<TQvForm> form = w->OpenProgram(name, job, QVariant(), QString(), false, true);
        settle();
        QMdiSubWindow* sub = frameOf(form);
        ASSERT_NE(sub, nullptr);
        // The report windows maximise themselves; their own size is what
        // restoring gives.
        if (sub->isMaximized()) {
            sub->showNormal();
            settle();
        }
        const QSize own = sub->size();
        EXPECT_TRUE(inside.contains(sub->geometry()));
        const bool maximisable = sub->windowFlags() & Qt::WindowMaximizeButtonHint ||
                                 !(sub->windowFlags() & (Qt::WindowTitleHint | Qt::CustomizeWindowHint));
        w->N_CloseAllClick();
        settle();

        QPointer<TQvForm> base = w->OpenProgram(QStringLiteral("底"), QStringLiteral("frm_probe_base"), QVariant(),
                                                QString(), false, false);
        ASSERT_NE(frameOf(base), nullptr);
        frameOf(base)->showMaximized();
        form = w->OpenProgram(name, job, QVariant(), QString(), false, true);
        settle();
        sub = frameOf(form);
        ASSERT_NE(sub, nullptr);
        if (maximisable && form->minimumSize() != form->maximumSize()) {
            EXPECT_TRUE(sub->isMaximized());
            EXPECT_EQ(sub->geometry(), inside);
            // The window maximised so far stepped back behind it.
            EXPECT_FALSE(frameOf(base)->isMaximized());
            EXPECT_TRUE(inside.contains(frameOf(base)->geometry()));
            sub->showNormal();
            settle();
        }
        EXPECT_FALSE(sub->isMaximized());
        EXPECT_EQ(sub->size(), own);
        EXPECT_TRUE(inside.contains(sub->geometry())) << sub->geometry().x() << "," << sub->geometry().y();
        EXPECT_GT(form->mapTo(sub, QPoint(0, 0)).y(), sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth))
            << "the title bar shows";
        w->N_CloseAllClick();
        settle();
    }
}

// In every form of every window (the window and the add/edit dialogs it
// holds), opening a drop-down list, moving its highlight and leaving it with
// Esc changes nothing: not the field, not the fields that follow it.
TEST_F(EveryWindowTest, NoDropDownChangesAFieldThatWasNotChosen) {
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    QStringList names = qv::RegisteredProgramWindows();
    names.removeAll(QStringLiteral("Tfrm_probe_base"));
    int lists = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QPointer<TQvForm> form = w->OpenProgram(name, name.mid(1), QVariant(), QString(), false, true);
        settle();
        if (!form) continue;
        for (TQvCustomCombo* combo : form->findChildren<TQvCustomCombo*>()) {
            QPointer<QWidget> top = combo->window();
            const bool dialog = top != form->window();
            if (dialog) top->show();
            settle();
            if (!combo->isVisible() || !combo->isEnabled()) {
                if (dialog) top->hide();
                continue;
            }
            SCOPED_TRACE(combo->objectName().toStdString());
            QApplication::setActiveWindow(top);
            const std::string before = fieldsOf(top);
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect arrow =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
            QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, arrow.center());
            ++lists;
            EXPECT_TRUE(combo->view()->isVisible());
            QTest::keyClick(combo->view(), Qt::Key_Down);
            QTest::keyClick(combo->view(), Qt::Key_Down);
            QTest::keyClick(combo->view(), Qt::Key_Escape);
            settle();
            EXPECT_FALSE(combo->view()->isVisible());
            EXPECT_EQ(fieldsOf(top), before);
            if (dialog && top) top->hide();
            settle();
        }
        w->N_CloseAllClick();
        settle();
    }
    EXPECT_GT(lists, 30);
}

} // namespace
