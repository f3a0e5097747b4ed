// Helpers shared by the tests: temporary program folders and the throwaway
// PostgreSQL cluster of the test run.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qvtest {

// Port of the run's PostgreSQL cluster, 0 when none runs (the test then skips).
int pgPort();
// Creates a fresh, uniquely named database on the cluster and returns its name.
QString createPgDatabase(const QString& prefix = QStringLiteral("t"));
void dropPgDatabase(const QString& name);

// Folder of the shipped program tree in the source checkout.
QString sourceProgramFolder();
// Folder with test data of the source checkout (tests/data).
QString testDataFolder();

// While it lives, file-system checks of the calling thread run as "nobody",
// so that permissions hold also for root (setfsuid drops the file
// capabilities too). Tests run as root in CI. active() is false where the
// identity could not be changed.
class AsNobody {
public:
    AsNobody();
    ~AsNobody();
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
};

// The permission bits of a file (0644 for rw-r--r--), without following a
// symbolic link; -1 when there is none.
int modeOf(const QString& file);

// While it lives, files are made under the usual umask 022: a file made
// without permissions of its own is readable by every user.
class UsualUmask {
public:
    UsualUmask();
    ~UsualUmask();
    UsualUmask(const UsualUmask&) = delete;
    UsualUmask& operator=(const UsualUmask&) = delete;

private:
    unsigned before_;
};

} // namespace qvtest

// Skips the current test when no PostgreSQL cluster runs.
#define QVTEST_REQUIRE_PG()                                                                        \
    do {                                                                                           \
        if (qvtest::pgPort() == 0) GTEST_SKIP() << "no PostgreSQL test cluster";                   \
    } while (0)
