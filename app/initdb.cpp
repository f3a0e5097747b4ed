#include "app/initdb.h"

#include "app/console_frm.h"
#include "core/records/QvParameters.h"
#include "core/sql/connstr.h"
#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/ui/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace qv {

namespace {

// Answers every box with its first button and keeps its text; the clock is
// the real one.
class HeadlessServices : public ScriptedServices {
public:
    QDateTime now() override { return QDateTime::currentDateTime(); }
};

constexpr const char* kDatabaseName = "qvipact";

} // namespace

ShippedDatabase createShippedDatabase(const QString& programFolder, QStringList& messages) {
    const QString target = embeddedDatabasePath(programFolder, QLatin1String(kDatabaseName));
    if (QFileInfo::exists(target)) return ShippedDatabase::Present;
    const QString inidb = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(inidb)) {
        messages << QStringLiteral("无法创建文件夹 ") + inidb;
        return ShippedDatabase::Failed;
    }

    // Built in a folder of its own beside the target, so that the rename stays
    // on one file system and a failure leaves nothing behind.
    QTemporaryDir work(inidb + QStringLiteral("/.building-XXXXXX"));
    if (!work.isValid()) {
        messages << QStringLiteral("无法创建临时文件夹: ") + work.errorString();
        return ShippedDatabase::Failed;
    }
    const QString connStr = makeConnectionString(KindEmbedded, work.path(), QString(), QString(), QString(),
                                                 QLatin1String(kDatabaseName));
    const QString built = embeddedDatabasePath(work.path(), QLatin1String(kDatabaseName));
    QDir().mkpath(QFileInfo(built).absolutePath());

    auto* ui = new HeadlessServices;
    std::unique_ptr<UiService> previous = installServices(std::unique_ptr<UiService>(ui));
    bool ok = false;
    try {
        Tfrm_console console;
        TQvParameters bag;
        bag.SetParam(QStringLiteral("DBConnStr"), connStr);
        bag.SetParam(QStringLiteral("SvrPath"),
                     QString(QDir(programFolder).absolutePath() + QLatin1Char('/')));
        console.Setup(bag.GetData());
        ok = console.CreateDatabase(QLatin1String(kDatabaseName)) && console.Initialize();
    } catch (const std::exception& e) {
        ui->messages.append({QString(), exceptionText(e), MsgIcon::Critical, mbOK});
    }
    for (const ScriptedServices::Shown& m : ui->messages)
        messages << m.text;
    installServices(std::move(previous));

    if (!ok) return ShippedDatabase::Failed;
    // Every connection is closed now (the ones kept open between operations
    // too), so the write-ahead log has gone into the file; a log left beside
    // it would mean the file alone is incomplete.
    closeIdleConnections();
    if (QFileInfo::exists(built + QStringLiteral("-wal")) &&
        QFileInfo(built + QStringLiteral("-wal")).size() > 0) {
        messages << QStringLiteral("数据库日志未写入数据库文件: ") + built;
        return ShippedDatabase::Failed;
    }
    if (!QFile::rename(built, target)) {
        messages << QStringLiteral("无法把数据库文件移到 ") + target;
        return ShippedDatabase::Failed;
    }
    return ShippedDatabase::Created;
}

} // namespace qv
