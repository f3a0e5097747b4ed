// What the window benchmarks on the embedded database share: the global bag
// of a database file, the file made a database, and the sizes to run.
#pragma once

#include "core/records/QvParameters.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"
#include "sysmgmt/refdata/entity/entity_ddl.h"

#include <QApplication>
#include <QList>
#include <QString>
#include <sqlite3.h>

namespace qvbench {

// The global bag of a window over the file, with the source tree's program
// folder as the server's (grid definitions, help pages).
inline QVariant sqliteEnv(const QString& file) {
    TQvParameters env;
    env.SetParam(QStringLiteral("DBconnStr"),
                 QStringLiteral("Provider=QSQLITE;Data Source=%1;Persist Security Info=False;").arg(file));
    env.SetParam(QStringLiteral("SvrPath"), QStringLiteral(QV_SOURCE_DIR "/program"));
    return env.GetData();
}

// A database file with its header written: the connection refuses an empty file.
inline void makeDatabaseFile(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A new database file holding the tables of the descriptors.
inline void makeDatabase(const QString& file, const QList<const qv::TableDesc*>& tables) {
    makeDatabaseFile(file);
    TQvParameters env;
    env.SetData(sqliteEnv(file));
    Tdpo_connect c(env.GetParam(QStringLiteral("DBconnStr")).toString());
    QSqlDatabase conn = c.GetConnection();
    for (const qv::TableDesc* t : tables)
        for (const QString& sql : qv::createTableStatements(*t, qv::SqlDialect::of(conn)))
            qv::execSql(conn, sql);
}

// The bench's main: an offscreen application, then run(n) for each size
// named on the command line, else for each of the defaults.
inline int runSizes(int argc, char** argv, const QList<int>& defaults, void (*run)(int)) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    for (int n : sizes.isEmpty() ? defaults : sizes)
        run(n);
    return 0;
}

} // namespace qvbench
