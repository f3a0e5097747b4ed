#include "app/programrun.h"

#include "app/Desktop.h"
#include "core/utl_public.h"

#include <QApplication>
#include <QLockFile>
#include <QScreen>

namespace {
const QString kMutexName = QStringLiteral("qvipact");
}

TProgramRun::TProgramRun(const TDeskTopSetup& Setup) : setup_(Setup) {}

TProgramRun::~TProgramRun() {
    finish();
}

bool TProgramRun::Start() {
    bool started = false;
    try {
        started = start();
    } catch (...) {
        started = false;
    }
    if (!started) finish();
    return started;
}

bool TProgramRun::start() {
    g_DeskTop = new TQvDeskTop(setup_);
    if (g_DeskTop->CheckSingleInstance(kMutexName, lock_)) {
        // A run that is just ending gets a second to let go.
        qv::services().wait(1000);
        if (g_DeskTop->CheckSingleInstance(kMutexName, lock_)) {
            ApiMessageBox(QStringLiteral("Vemra合同 正在运行，系统在一台机器只能运行一个实例."), 2, qv::mbOK);
            return false;
        }
    }
    if (!g_DeskTop->InitializeSession()) return false;
    if (!g_DeskTop->LoginLoop()) return false;
    main_ = new Tfrm_DeskTop(g_DeskTop);
    main_->setAttribute(Qt::WA_DeleteOnClose);
    // Maximised also where no window manager does it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) main_->setGeometry(screen->availableGeometry());
    main_->showMaximized();
    main_->LoadDesktop();
    return true;
}

Tfrm_DeskTop* TProgramRun::MainWindow() const {
    return main_.data();
}

int TProgramRun::Exec() {
    int code = 0;
    try {
        code = QApplication::exec();
    } catch (...) {
    }
    finish();
    return code;
}

void TProgramRun::finish() {
    delete main_.data();
    delete g_DeskTop;
    g_DeskTop = nullptr;
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
    QCoreApplication::processEvents();
}

int RunProgram(const TDeskTopSetup& Setup) {
    TProgramRun run(Setup);
    if (!run.Start()) return 0;
    return run.Exec();
}
