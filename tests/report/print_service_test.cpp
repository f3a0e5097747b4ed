// Printing through the print system: the printers are looked up once, on a
// thread of their own, under the busy cursor, while the windows keep running;
// a print server that never answers can be stopped waiting for; a machine
// without printers is told so. A fake print server on a loopback port plays
// the slow and the dead server; the print dialog is the program's own and
// asks the print system for nothing.
#include "core/ui/offthread.h"
#include "report/print_dialog.h"
#include "report/printing.h"
#include "tests/support/fake_print_server.h"
#include "ui_print_dialog.h"

#include <QApplication>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace qv;

namespace {

PrintJob onePageJob() {
    PrintJob job;
    job.title = QStringLiteral("测试");
    job.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    job.pageCount = 1;
    job.paintPage = [](QPainter&, int) {};
    return job;
}

// Counts the event-loop turns and the cursor while the test waits on something.
struct Watch {
    std::atomic<int> ticks{0};
    bool busy = false;
    QTimer timer;
    Watch() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            ++ticks;
            if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor) busy = true;
        });
        timer.start();
    }
};

} // namespace

TEST(PrintService, ASlowPrintServerIsAskedOnceWhileTheWindowsRun) {
    qvtest::FakePrintServer server(150);
    qvtest::ScopedPrintServerEnv env(server);
    Watch watch;
    QtPrintService services;
    EXPECT_EQ(services.print(onePageJob()), PrintResult::NoPrinter);
    // A blocked window thread would see at most the one tick it owes after
    // the wait; two or more show it ran its events (under any load).
    EXPECT_GE(watch.ticks, 2) << "the window thread waited on the print server";
    EXPECT_TRUE(watch.busy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(server.connections(), 1);
}

TEST(PrintService, WaitingForADeadPrintServerCanBeStopped) {
    qvtest::FakePrintServer server(-1);
    qvtest::ScopedPrintServerEnv env(server);
    // The wait box comes after a short patience; 取消 ends the wait.
    bool boxSeen = false;
    QTimer press;
    press.setInterval(20);
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible()) {
                boxSeen = true;
                EXPECT_EQ(box->labelText(), QStringLiteral("正在连接打印机……"));
                for (QPushButton* b : box->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("取消")) b->click();
            }
    });
    press.start();
    QtPrintService services;
    EXPECT_EQ(services.print(onePageJob()), PrintResult::Cancelled);
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(PrintService, RunOffThreadWaitsWithEventsRunning) {
    Watch watch;
    std::atomic<bool> ran{false};
    // The work ends only once the window thread has handled three timer
    // events while it waited: a wait that blocked the events never ends
    // (the cap turns that into a failure instead of a hang).
    EXPECT_TRUE(RunOffThread([&] {
        for (int i = 0; i < 30000 && watch.ticks < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ran = true;
    }, QStringLiteral("请稍候"), nullptr));
    EXPECT_TRUE(ran);
    EXPECT_GE(watch.ticks, 3);
}

// The dialog offers the printers found, the default one chosen, a page range
// and copies.
TEST(PrintService, PrintDialogChoices) {
    TQvPrintDialog dialog({QStringLiteral("甲"), QStringLiteral("乙")}, QStringLiteral("乙"), 7);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("打印"));
    PrintChoice c = dialog.choice();
    EXPECT_EQ(c.printer, QStringLiteral("乙"));
    EXPECT_EQ(c.fromPage, 1);
    EXPECT_EQ(c.toPage, 7);
    EXPECT_EQ(c.copies, 1);
    // Typing a page number chooses the range; a reversed range is put right.
    dialog.form()->spn_from->setValue(5);
    dialog.form()->spn_to->setValue(3);
    dialog.form()->spn_copies->setValue(2);
    dialog.form()->cmb_printer->setCurrentIndex(0);
    c = dialog.choice();
    EXPECT_EQ(c.printer, QStringLiteral("甲"));
    EXPECT_EQ(c.fromPage, 3);
    EXPECT_EQ(c.toPage, 5);
    EXPECT_EQ(c.copies, 2);
    dialog.form()->rb_all->setChecked(true);
    EXPECT_EQ(dialog.choice().toPage, 7);
    EXPECT_EQ(dialog.form()->spn_to->maximum(), 7);
}
