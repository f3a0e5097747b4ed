/*
 * Gives each parameterised test a fresh database: TempDatabase makes a SQLite file in its own
 * temporary folder or a uniquely named PostgreSQL database, plus the connection string to it, and
 * DbTest makes one per test in SetUp and destroys it in TearDown.
 */
#include "tests/support/dbfixture.h"

#include "core/sql/connstr.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "tests/support/testenv.h"

#include <QDir>

namespace qvtest {

TempDatabase::TempDatabase(Backend backend) : backend_(backend) {
    if (backend == Backend::Sqlite) {
        QDir(dir_.path()).mkpath(QLatin1String(qv::kEmbeddedDbFolder));
        connStr_ = qv::makeConnectionString(qv::KindEmbedded, dir_.path(), QString(), QString(), QString(),
                                            QStringLiteral("qvipact"));
        name_ = qv::embeddedDatabasePath(dir_.path(), QStringLiteral("qvipact"));
        qv::createEmbeddedDatabase(connStr_);
    } else {
        // The database must exist before a connection string names it; the server part is the
        // loopback at the port pgPort reads.
        name_ = createPgDatabase();
        connStr_ = qv::makeConnectionString(qv::KindServer, QString(),
                                            QStringLiteral("127.0.0.1:") + QString::number(pgPort()),
                                            QStringLiteral("postgres"), QString(), name_);
    }
}

// Only the server database needs dropping, since the SQLite file goes with dir_; errors are
// swallowed because an exception leaving a destructor would end the test run.
TempDatabase::~TempDatabase() {
    if (backend_ == Backend::Postgres) {
        try {
            dropPgDatabase(name_);
        } catch (...) {
        }
    }
}

QString TempDatabase::unreachableConnStr() const {
    if (backend_ == Backend::Sqlite)
        return qv::makeConnectionString(qv::KindEmbedded, dir_.path() + QStringLiteral("/missing"), QString(),
                                        QString(), QString(), QStringLiteral("qvipact"));
    // Port 1 of the loopback: refused at once.
    return qv::makeConnectionString(qv::KindServer, QString(), QStringLiteral("127.0.0.1:1"),
                                    QStringLiteral("postgres"), QString(), name_);
}

void TempDatabase::exec(const QString& sql) const {
    Tdpo_connect conn(connStr_);
    qv::execBatch(conn.GetConnection(), sql);
}

// Gives each test name its suffix, so cases read as .../Sqlite and .../Postgres.
std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

void DbTest::SetUp() {
    // GTEST_SKIP returns from SetUp, so no database is made and the test body does not run.
    if (GetParam() == Backend::Postgres && pgPort() == 0) GTEST_SKIP() << "no PostgreSQL test cluster";
    db_ = std::make_unique<TempDatabase>(GetParam());
}

void DbTest::TearDown() {
    db_.reset();
}

} // namespace qvtest
