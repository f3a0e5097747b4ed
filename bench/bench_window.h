// What the window benchmarks share: the environment bag of an embedded
// database file, a new such file with tables made from their descriptors,
// and the row counts a run is given on its command line.
#pragma once

#include "core/QvParameters.h"
#include "core/dpo_connect.h"
#include "core/sqldialect.h"
#include "core/sqlexec.h"
#include "sysmgmt/refdata/entity_ddl.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <sqlite3.h>

namespace qvbench {

inline QVariant fileEnv(const QString& file) {
    TQvParameters env;
    env.SetParam(QStringLiteral("DBconnStr"),
                 QStringLiteral("Provider=QSQLITE;Data Source=%1;Persist Security Info=False;").arg(file));
    env.SetParam(QStringLiteral("SvrPath"), QStringLiteral(QV_SOURCE_DIR "/program"));
    return env.GetData();
}

// A new database file holding the tables, then `fill` on a connection to it.
inline void makeFile(const QString& file, const QList<const qv::TableDesc*>& tables,
                     const std::function<void(QSqlDatabase&)>& fill) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // A database file with its header written: the connection refuses an empty file.
    sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    TQvParameters env;
    env.SetData(fileEnv(file));
    Tdpo_connect c(env.GetParam(QStringLiteral("DBconnStr")).toString());
    QSqlDatabase conn = c.GetConnection();
    for (const qv::TableDesc* t : tables)
        for (const QString& sql : qv::createTableStatements(*t, qv::SqlDialect::of(conn)))
            qv::execSql(conn, sql);
    fill(conn);
}

// The row counts on the command line, else the defaults.
inline QList<int> sizes(int argc, char** argv, const QList<int>& defaults) {
    QList<int> out;
    for (int i = 1; i < argc; ++i)
        out << QString::fromLocal8Bit(argv[i]).toInt();
    return out.isEmpty() ? defaults : out;
}

} // namespace qvbench
