#include "app/programrun.h"

#include "app/Desktop.h"
#include "core/files/gl_defines.h"
#include "core/sql/connstr.h"
#include "core/sql/dberror.h"
#include "core/sql/dbguard.h"
#include "core/sql/sqlitebackup.h"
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
    exitCode_ = 0;
    try {
        started = start();
    } catch (const std::exception& e) {
        failed(qv::exceptionText(e));
    } catch (...) {
        failed(QString());
    }
    if (!started) finish();
    return started;
}

void TProgramRun::failed(const QString& why) {
    exitCode_ = 1;
    try {
        ApiMessageBox(QStringLiteral("启动时发生错误，错误信息:") + why, 1, qv::mbOK);
    } catch (...) {
        // Nothing more can be said; the exit status still tells.
    }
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
    if (!g_DeskTop->InitializeSession()) {
        exitCode_ = 1; // its box has said why
        return false;
    }
    if (gl_defines.DatabaseKind != qv::KindServer) {
        // A job killed in an earlier run (of this or an earlier version) may
        // have left a whole copy of the database beside it; and a file an
        // earlier version made readable to everyone becomes its owner's.
        const QString file = g_DeskTop->EmbeddedDatabaseFile();
        qv::removeLeftoverParts(file);
        qv::keepFromOthers(file);
    }
    if (!g_DeskTop->LoginLoop()) return false;
    // A colleague's restore replaced the database under the run: the
    // operator is told once and logs in again on the restored one.
    qv::setDatabaseReplacedHandler([] {
        QMetaObject::invokeMethod(
            qApp,
            [] {
                ShowInfo(qv::databaseReplacedText(), MB_ICONINFORMATION);
                Tfrm_DeskTop::LoginAgainLater();
            },
            Qt::QueuedConnection);
    });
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
    qv::setDatabaseReplacedHandler({});
    qv::forgetLoggedInDatabase();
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
    if (!run.Start()) return run.ExitCode();
    return run.Exec();
}
