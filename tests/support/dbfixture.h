// Tests that run once on the embedded database and once on the server: each
// test gets a fresh, empty database (a temporary SQLite file or a new database
// on the run's PostgreSQL cluster) and its connection string.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace qvtest {

enum class Backend { Sqlite, Postgres };

// A fresh database, removed again when the object goes.
class TempDatabase {
public:
    explicit TempDatabase(Backend backend);
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    Backend backend() const { return backend_; }
    // The connection string of the program's shape.
    QString connStr() const { return connStr_; }
    // A connection string of the same database kind that cannot connect.
    QString unreachableConnStr() const;
    // The program folder the database lives in (SQLite) or a temporary folder.
    QString folder() const { return dir_.path(); }
    // The database name (PostgreSQL) or the file path (SQLite).
    QString name() const { return name_; }
    // Runs statements (separated by ";") on a connection of its own.
    void exec(const QString& sql) const;

private:
    Backend backend_;
    QTemporaryDir dir_;
    QString name_;
    QString connStr_;
};

std::string backendName(const ::testing::TestParamInfo<Backend>& info);

// Base of the tests parameterised over both databases; skips the server case
// when no cluster runs.
class DbTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;
    TempDatabase& db() { return *db_; }
    bool isPg() const { return GetParam() == Backend::Postgres; }

private:
    std::unique_ptr<TempDatabase> db_;
};

} // namespace qvtest

#define QVTEST_ON_BOTH_DATABASES(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Db, Suite,                                                                      \
                             ::testing::Values(qvtest::Backend::Sqlite, qvtest::Backend::Postgres),          \
                             qvtest::backendName)

namespace qvtest {
inline void PrintTo(Backend b, std::ostream* os) {
    *os << (b == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}
} // namespace qvtest
