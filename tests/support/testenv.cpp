/*
 * Finds the run's PostgreSQL cluster through a port file and runs administrative statements on it
 * over short-lived Qt SQL connections; also switches file-system identity, reads permission bits
 * and sets the umask for tests.
 */
#include "tests/support/testenv.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <stdexcept>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvtest {

int pgPort()
{
    // Read once and cached: a missing file or text that is no number gives 0, which callers take
    // as no cluster.
    static const int port = [] {
        QFile f(QStringLiteral(QV_PG_STATE_DIR "/port"));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return QString::fromLatin1(f.readAll()).trimmed().toInt();
    }();
    return port;
}

namespace {
void runAdmin(const QString& sql)
{
    // A unique connection name keeps calls from sharing a Qt connection; the inner scope ends db
    // and q before removeDatabase, which needs them gone.
    const QString cn = QStringLiteral("qvtest-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), cn);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(pgPort());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery q(db);
        if (!q.exec(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    }
    QSqlDatabase::removeDatabase(cn);
}
} // namespace

QString createPgDatabase(const QString& prefix)
{
    // Lower case because PostgreSQL folds an unquoted name to lower case; Id128 gives 32 hex
    // digits without braces or hyphens.
    const QString name = (prefix + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128)).toLower();
    runAdmin(QStringLiteral("CREATE DATABASE ") + name);
    return name;
}

void dropPgDatabase(const QString& name)
{
    // FORCE ends connections still open on the database, which would otherwise make the drop fail.
    runAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
}

QString sourceProgramFolder() { return QStringLiteral(QV_SOURCE_DIR "/program"); }
QString testDataFolder() { return QStringLiteral(QV_SOURCE_DIR "/tests/data"); }

AsNobody::AsNobody() {
    if (geteuid() == 0) {
        setfsuid(65534);
        // setfsuid returns the previous id whatever it does, and an invalid id changes nothing, so
        // this reads back whether the switch took.
        active_ = setfsuid(uid_t(-1)) == 65534;
    }
}

AsNobody::~AsNobody() {
    if (active_) setfsuid(0);
}

int modeOf(const QString& file) {
    struct stat st;
    return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

UsualUmask::UsualUmask() : before_(::umask(022)) {}

UsualUmask::~UsualUmask() {
    ::umask(mode_t(before_));
}

} // namespace qvtest
