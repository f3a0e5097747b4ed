/*
 * Implements the window-free half of the database-login settings. It maps drop-down texts to kinds
 * and to settings "dbtype" values, builds the connection string, and runs the short connection
 * tests and the database creation. The tests add the station time-out to the connection string
 * before opening, and they turn a std::exception into false or StationUnreachable.
 * createStationDatabase catches nothing.
 */
#include "app/stationset.h"

#include "app/console_frm.h"
#include "core/records/QvParameters.h"
#include "core/sql/connstr.h"
#include "core/sql/dbcreate.h"
#include "core/sql/dpo_connect.h"
#include "core/utl_public.h"

#include <QFileInfo>
#include <memory>

namespace qv {

QStringList stationKinds() {
    return {QLatin1String(kStationKindServer), QLatin1String(kStationKindEmbedded)};
}

int stationKindOf(const QString& kindText) {
    if (kindText.compare(QLatin1String(kStationKindServer), Qt::CaseInsensitive) == 0) return KindServer;
    if (kindText.compare(QLatin1String(kStationKindEmbedded), Qt::CaseInsensitive) == 0) return KindEmbedded;
    return -1;
}

int stationDbType(const QString& kindText) {
    // Any text but the server kind gives 1, so an unknown text counts as embedded here although
    // stationKindOf gives -1 for it.
    return stationKindOf(kindText) == KindServer ? 2 : 1;
}

QString stationKindText(int dbType) {
    // Only 2 gives the server text; every other number gives the embedded one.
    return QLatin1String(dbType == 2 ? kStationKindServer : kStationKindEmbedded);
}

QString stationConnectionString(const QString& kindText, const QString& programFolder, const QString& server,
                                const QString& user, const QString& password, const QString& databaseName) {
    const int kind = stationKindOf(kindText);
    if (kind < 0) return QString();
    return makeConnectionString(kind, programFolder, server, user, password, databaseName);
}

bool testStationConnection(const QString& connStr) {
    if (connStr.isEmpty()) return false;
    try {
        Tdpo_connect conn(withConnectTimeout(connStr, kStationConnectTimeout));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int checkStationServer(const QString& connStr, const QString& databaseName, int mode) {
    if (connStr.isEmpty()) return StationUnreachable;
    try {
        const QString timed = withConnectTimeout(connStr, kStationConnectTimeout);
        const ConnectionParams target = parseConnectionString(timed);
        // For the embedded kind, mode 1 checks the file first, so a missing file gives
        // StationDatabaseMissing before any connection is tried.
        if (target.isEmbedded()) {
            if (mode == 0) return StationReachable;
            if (!QFileInfo::exists(target.filePath)) return StationDatabaseMissing;
            return testStationConnection(connStr) ? StationReachable : StationUnreachable;
        }
        if (mode == 0) {
            // The maintenance database answers even before databaseName exists, so mode 0 can
            // succeed on a new server.
            Tdpo_connect conn(maintenanceConnStr(timed));
            return StationReachable;
        }
        return serverDatabaseExists(timed, databaseName) ? StationReachable : StationDatabaseMissing;
    } catch (const std::exception&) {
        return StationUnreachable;
    }
}

bool createStationDatabase(const QVariant& bag, const QString& connStr, const QString& databaseName) {
    TQvParameters params;
    params.AddFrom(bag);
    params.SetParam(QStringLiteral("DBConnStr"), connStr);

    // A window of its own, freed on every way out.
    auto console = std::make_unique<Tfrm_console>();
    console->Setup(params.GetData());
    console->show();
    // A refused creation shows the box and returns false without initialising.
    if (!console->CreateDatabase(databaseName)) {
        ApiMessageBox(QStringLiteral("建立数据库:") + databaseName + QStringLiteral("失败，现在退出."), 2, mbOK);
        return false;
    }
    return console->Initialize();
}

} // namespace qv
