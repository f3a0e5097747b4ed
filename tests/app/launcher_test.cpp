// The launcher: windows found by class name in the registry, the bags and
// the hooks in the order the windows rely on, modal and MDI showing.
#include "app/CallPgmFrm.h"
#include "core/records/QvParameters.h"
#include "core/ui/QvForm.h"
#include "core/ui/pgmregistry.h"
#include "core/ui/services.h"
#include "tests/app/probe_form.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using qvtest::ProbeForm;

class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        ProbeForm::log.clear();
        ProbeForm::closeWith = mrNone;
        ProbeForm::throwInInit = false;
        qv::RegisterProgramWindow<ProbeForm>(QStringLiteral("Tfrm_probe_mtn"));
        fake_ = static_cast<qv::ScriptedServices*>(&qv::services());
        fake_->messages.clear();
        global_.SetParam(QStringLiteral("Opr"), 3);
        nav_.SetParam(QStringLiteral("JobCode"), QStringLiteral("X1"));
    }
    void TearDown() override {
        ProbeForm::throwInInit = false;
        qv::RegisterProgramWindow(QStringLiteral("Tfrm_probe_mtn"), {});
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TPgmFrm* open(TPgmFrms& frms, const QString& className, const QString& caption) {
        TPgmFrm* item = frms.Add();
        if (!item->CreatePgmForm(nullptr, className, caption)) {
            frms.Delete(item);
            return nullptr;
        }
        item->SetCaption(caption);
        item->SetGlobalParamstr(global_.GetData());
        item->SetNavParamstr(nav_.GetData());
        item->bDoAfterShow = true;
        return item;
    }

    qv::ScriptedServices* fake_ = nullptr;
    TQvParameters global_;
    TQvParameters nav_;
};

TEST_F(Launcher, OnlyRegisteredNamesOpenWithLetterCaseCounting) {
    TPgmFrms frms;
    for (const QString& name : {QStringLiteral("Tfrm_Probe_mtn"), QStringLiteral("frm_probe_mtn"),
                                QStringLiteral("Tfrm_sm_nothing_mtn")}) {
        fake_->messages.clear();
        EXPECT_EQ(open(frms, name, QStringLiteral("探针")), nullptr) << name.toStdString();
        ASSERT_EQ(fake_->messages.size(), 1);
        EXPECT_EQ(fake_->messages[0].text, QStringLiteral("[探针] 功能未注册!"));
        EXPECT_EQ(fake_->messages[0].caption, QStringLiteral("信息!"));
        EXPECT_EQ(fake_->messages[0].icon, qv::MsgIcon::Information);
    }
    EXPECT_EQ(frms.Count(), 0);
}

TEST_F(Launcher, AFactoryThatThrowsCountsAsNotRegistered) {
    qv::RegisterProgramWindow(QStringLiteral("Tfrm_broken_mtn"),
                              [](QWidget*) -> TQvForm* { throw std::runtime_error("no"); });
    TPgmFrms frms;
    EXPECT_EQ(open(frms, QStringLiteral("Tfrm_broken_mtn"), QStringLiteral("坏")), nullptr);
    EXPECT_EQ(fake_->lastText(), QStringLiteral("[坏] 功能未注册!"));
    qv::RegisterProgramWindow(QStringLiteral("Tfrm_broken_mtn"), {});
}

TEST_F(Launcher, MdiWindowGetsBagsAndCaptionBeforeInitAndAfterShowOnceInTheArea) {
    QMdiArea area;
    area.show();
    TPgmFrms frms(&area);
    TPgmFrm* item = open(frms, QStringLiteral("Tfrm_probe_mtn"), QStringLiteral("探针"));
    ASSERT_NE(item, nullptr);
    // The item keeps copies: later changes of the opener's bags do not reach the window.
    global_.SetParam(QStringLiteral("Opr"), 99);
    item->ShowMDIFrm();
    EXPECT_EQ(ProbeForm::log, (QStringList{QStringLiteral("Init:探针:3:X1"), QStringLiteral("AfterShow:visible:mdi")}));
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList().first()->widget(), item->QvForm());
    EXPECT_EQ(item->QvForm()->ClassName(), QStringLiteral("Tfrm_probe_mtn"));

    TQvParameters ret;
    ret.SetData(item->RetParamstr());
    EXPECT_EQ(ret.GetParam(QStringLiteral("newrid")).toString(), QStringLiteral("7"));
}

TEST_F(Launcher, AfterShowIsNotRunWhenNotAsked) {
    TPgmFrms frms;
    TPgmFrm* item = open(frms, QStringLiteral("Tfrm_probe_mtn"), QStringLiteral("探针"));
    ASSERT_NE(item, nullptr);
    item->bDoAfterShow = false;
    item->ShowMDIFrm(); // without an MDI area the window shows on its own
    EXPECT_EQ(ProbeForm::log, QStringList{QStringLiteral("Init:探针:3:X1")});
    EXPECT_TRUE(item->QvForm()->isVisible());
    item->QvForm()->close();
}

TEST_F(Launcher, ModalWindowRunsAfterShowBeforeItShowsAndReturnsItsResult) {
    ProbeForm::closeWith = mrOk;
    TPgmFrms frms;
    TPgmFrm* item = open(frms, QStringLiteral("Tfrm_probe_mtn"), QStringLiteral("探针"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ShowModalFrm(), int(mrOk));
    EXPECT_EQ(ProbeForm::log, (QStringList{QStringLiteral("Init:探针:3:X1"), QStringLiteral("AfterShow:hidden:own")}));
    // The closed window is still there for the opener to read its result, and
    // frees itself once the events run.
    TQvParameters ret;
    ret.SetData(item->RetParamstr());
    EXPECT_EQ(ret.GetParam(QStringLiteral("newrid")).toString(), QStringLiteral("7"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(item->QvForm(), nullptr);
    EXPECT_EQ(ProbeForm::log.last(), QStringLiteral("FormDestroy"));
    EXPECT_FALSE(item->RetParamstr().isValid());
}

TEST_F(Launcher, ModalWindowClosedWithoutResultGivesCancel) {
    TPgmFrms frms;
    TPgmFrm* item = open(frms, QStringLiteral("Tfrm_probe_mtn"), QStringLiteral("探针"));
    ASSERT_NE(item, nullptr);
    QPointer<TQvForm> form = item->QvForm();
    QTimer::singleShot(0, form, [form] { form->close(); });
    EXPECT_EQ(item->ShowModalFrm(), int(mrCancel));
}

TEST_F(Launcher, DeletingAnItemLeavesItsWindowAndAClosedMdiWindowFreesItself) {
    QMdiArea area;
    area.show();
    TPgmFrms frms(&area);
    TPgmFrm* item = open(frms, QStringLiteral("Tfrm_probe_mtn"), QStringLiteral("探针"));
    ASSERT_NE(item, nullptr);
    item->ShowMDIFrm();
    QPointer<TQvForm> form = item->QvForm();
    frms.Delete(item);
    EXPECT_EQ(frms.Count(), 0);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());

    form->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(Launcher, EveryWindowOpensWhollyInsideTheWorkArea) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    TPgmFrms frms(&area);
    // The area places each new window beside or below the others, which for
    // windows of half its size runs out of the area from the second on.
    for (int i = 0; i < 3; ++i) {
        TPgmFrm* item = open(frms, QStringLiteral("Tfrm_probe_mtn"), QStringLiteral("探针"));
        ASSERT_NE(item, nullptr);
        item->QvForm()->resize(500, 380);
        item->ShowMDIFrm();
    }
    ASSERT_EQ(area.subWindowList().size(), 3);
    for (QMdiSubWindow* sub : area.subWindowList())
        EXPECT_TRUE(area.viewport()->rect().contains(sub->geometry())) << sub->geometry().x() << "," << sub->geometry().y();
}

// A window opened while the area's windows are maximised comes up maximised
// in place of the one maximised so far, which steps back to its own size
// behind it and is maximised again when activated; restoring the new one gives
// its own size wholly inside the area. A fixed, dialog-like window keeps its size.
TEST_F(Launcher, AWindowOpenedInAMaximisedAreaComesUpMaximisedAndRestoresToItsOwnSize) {
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("主窗口"));
    main.menuBar()->addMenu(QStringLiteral("窗体(&W)"));
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1100, 760);
    main.show();
    TPgmFrms frms(area);
    const auto show = [&](QSize size, bool fixed, const QString& caption) {
        TPgmFrm* item = open(frms, QStringLiteral("Tfrm_probe_mtn"), caption);
        if (fixed)
            item->QvForm()->setFixedSize(size);
        else
            item->QvForm()->resize(size);
        item->ShowMDIFrm();
        return qobject_cast<QMdiSubWindow*>(item->QvForm()->parentWidget());
    };
    QMdiSubWindow* report = show(QSize(900, 600), false, QStringLiteral("报表"));
    ASSERT_NE(report, nullptr);
    report->showMaximized();
    const QRect inside = area->viewport()->rect();

    QMdiSubWindow* product = show(QSize(695, 480), false, QStringLiteral("设备"));
    ASSERT_NE(product, nullptr);
    EXPECT_TRUE(product->isMaximized());
    EXPECT_EQ(product->geometry(), inside);
    EXPECT_EQ(area->currentSubWindow(), product);
    EXPECT_FALSE(report->isMaximized());
    EXPECT_EQ(report->widget()->size(), QSize(900, 600));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("主窗口 - [设备]")) << "the title names the maximised window alone";
    // Switching back maximises the report window again.
    area->setActiveSubWindow(report);
    EXPECT_TRUE(report->isMaximized());
    EXPECT_FALSE(product->isMaximized());
    area->setActiveSubWindow(product);
    product->showNormal();
    EXPECT_EQ(product->widget()->size(), QSize(695, 480));
    EXPECT_TRUE(inside.contains(product->geometry()));
    EXPECT_GT(product->widget()->y(), area->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth))
        << "the title bar shows";
    EXPECT_EQ(report->widget()->size(), QSize(900, 600));

    // A fixed window keeps its size in a maximised area, in view.
    report->showMaximized();
    QMdiSubWindow* fixed = show(QSize(300, 150), true, QStringLiteral("密码"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(fixed->isMaximized());
    EXPECT_EQ(fixed->widget()->size(), QSize(300, 150));
    EXPECT_TRUE(inside.contains(fixed->geometry()));
    // The mover leaves a maximised window where the area put it.
    FitSubWindow(area, report);
    EXPECT_EQ(report->geometry(), inside);
    EXPECT_FALSE(fixed->windowFlags() & Qt::WindowMaximizeButtonHint) << "a window that cannot grow";
    // Closing a window opened maximised leaves the area maximised to the
    // window activated next.
    fixed->close();
    QMdiSubWindow* late = show(QSize(600, 400), false, QStringLiteral("合同"));
    ASSERT_NE(late, nullptr);
    ASSERT_TRUE(late->isMaximized());
    QPointer<QMdiSubWindow> gone = late;
    late->widget()->close(); // as the window's own 退出 closes it, its frame going after it
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    ASSERT_TRUE(gone.isNull());
    QMdiSubWindow* next = area->currentSubWindow();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isMaximized());
    // With every window closed the main window has its own title again.
    area->closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("主窗口"));
}

TEST_F(Launcher, AWindowWhoseInitThrowsIsFreedAndTheExceptionReachesTheOpener) {
    QMdiArea area;
    area.show();
    TPgmFrms frms(&area);
    ProbeForm::throwInInit = true;
    for (const bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal" : "mdi");
        TPgmFrm* item = open(frms, QStringLiteral("Tfrm_probe_mtn"), QStringLiteral("探针"));
        ASSERT_NE(item, nullptr);
        QPointer<TQvForm> form = item->QvForm();
        if (modal)
            EXPECT_THROW(item->ShowModalFrm(), std::runtime_error);
        else
            EXPECT_THROW(item->ShowMDIFrm(), std::runtime_error);
        EXPECT_FALSE(form);
        EXPECT_EQ(item->QvForm(), nullptr);
        EXPECT_TRUE(area.subWindowList().isEmpty());
    }
}

} // namespace
