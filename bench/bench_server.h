// What the database benchmarks share: the folder their generated data is kept
// in between runs, running a program, and the PostgreSQL server they measure.
//
// PostgreSQL: with QVBENCH_PG_PORT set, the server on 127.0.0.1 at that port
// (user postgres, no password). Otherwise a throwaway cluster of the bench's
// own, started with tools/pg-cluster.sh and stopped at the end. Without
// PostgreSQL binaries the server cases are skipped.
#pragma once

#include "core/sql/connstr.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <iostream>
#include <unistd.h>

namespace qvbench {

// The temporary folder (qvbench-<uid>) that keeps generated data between runs.
inline QString dataFolder() {
    const QString dir = QDir::tempPath() + QStringLiteral("/qvbench-") + QString::number(getuid());
    QDir().mkpath(dir);
    return dir;
}

inline int run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    if (!out) p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    p.waitForFinished(-1);
    if (out) *out = p.readAllStandardOutput();
    return p.exitCode();
}

// The port of the server measured, 0 when there is none.
inline int pgPort = 0;
inline QString pgStateDir;

inline QString pgConnStr(const QString& db) {
    return qv::makeConnectionString(qv::KindServer, {}, QStringLiteral("127.0.0.1:%1").arg(pgPort),
                                    QStringLiteral("postgres"), {}, db);
}

inline void startPg() {
    if (qEnvironmentVariableIsSet("QVBENCH_PG_PORT")) {
        pgPort = qEnvironmentVariableIntValue("QVBENCH_PG_PORT");
        return;
    }
    pgStateDir = dataFolder() + QStringLiteral("/pgstate");
    const QString script = QStringLiteral(QV_SOURCE_DIR "/tools/pg-cluster.sh");
    if (run(script, {QStringLiteral("start"), pgStateDir}) != 0) {
        std::cerr << "no PostgreSQL cluster: server cases skipped\n";
        return;
    }
    QFile f(pgStateDir + QStringLiteral("/port"));
    if (f.open(QIODevice::ReadOnly)) pgPort = f.readAll().trimmed().toInt();
}

inline void stopPg() {
    if (!pgStateDir.isEmpty())
        run(QStringLiteral(QV_SOURCE_DIR "/tools/pg-cluster.sh"), {QStringLiteral("stop"), pgStateDir});
}

} // namespace qvbench
