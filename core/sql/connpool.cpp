#include "core/sql/connpool.h"

#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QRecursiveMutex>
#include <QThread>
#include <atomic>

namespace qv::pool {

namespace {

// Idle connections kept at most, over all strings.
constexpr int kMaxIdle = 4;

struct Entry {
    QString connStr;
    bool idle = false;      // closed by its owner
    bool ownerAlive = true; // its Tdpo_connect still exists
    quint64 idleSince = 0;  // order of going idle, for evicting the oldest
    bool unchecked = false; // handed on without a probe; its first statement tells
};

// Recursive: a rollback run under it reaches checked() through the statement layer.
QRecursiveMutex mutex;
QHash<QString, Entry> entries; // by connection name
std::atomic<int> uncheckedCount{0};
quint64 clock = 0;
bool postRoutineAdded = false;

bool onUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool answers(const QSqlDatabase& db) {
    try {
        return SqlDialect::of(db).answers(db);
    } catch (...) {
        return false;
    }
}

void setUnchecked(Entry& e, bool unchecked) {
    if (e.unchecked == unchecked) return;
    e.unchecked = unchecked;
    uncheckedCount += unchecked ? 1 : -1;
}

void drop(const QString& name) {
    if (auto it = entries.find(name); it != entries.end()) setUnchecked(*it, false);
    entries.remove(name);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        closeConnection(db);
    }
    QSqlDatabase::removeDatabase(name);
}

// Closes the oldest idle, ownerless connections beyond the limit.
void evict() {
    for (;;) {
        QString oldest;
        quint64 when = 0;
        int idle = 0;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (!it->idle || it->ownerAlive) continue;
            ++idle;
            if (oldest.isEmpty() || it->idleSince < when) {
                oldest = it.key();
                when = it->idleSince;
            }
        }
        if (idle <= kMaxIdle) return;
        drop(oldest);
    }
}

} // namespace

QSqlDatabase acquire(const QString& connStr) {
    if (!onUiThread()) return {};
    QMutexLocker lock(&mutex);
    for (;;) {
        QString best;
        quint64 when = 0;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it->idle && !it->ownerAlive && it->connStr == connStr &&
                (best.isEmpty() || it->idleSince > when)) {
                best = it.key();
                when = it->idleSince;
            }
        }
        if (best.isEmpty()) return {};
        QSqlDatabase db = QSqlDatabase::database(best, false);
        // No probe (a round trip per operation): the first statement shows
        // whether the server still answers, and runOnPooled reconnects then.
        if (db.isOpen() && SqlDialect::of(db).stillCurrent(db)) {
            Entry& e = entries[best];
            e.idle = false;
            e.ownerAlive = true;
            setUnchecked(e, true);
            return db;
        }
        db = QSqlDatabase();
        drop(best);
    }
}

bool mayBeUnchecked() {
    return uncheckedCount.load(std::memory_order_relaxed) > 0;
}

void checked(const QSqlDatabase& db) {
    QMutexLocker lock(&mutex);
    auto it = entries.find(db.connectionName());
    if (it != entries.end()) setUnchecked(*it, false);
}

bool revive(const QSqlDatabase& failed) {
    {
        QMutexLocker lock(&mutex);
        auto it = entries.find(failed.connectionName());
        if (it == entries.end() || !it->unchecked) return false;
        setUnchecked(*it, false);
    }
    QSqlDatabase db = failed;
    if (answers(db)) return false; // the statement itself failed
    closeConnection(db);
    openConnection(db);
    return true;
}

bool adopt(const QString& connStr, const QSqlDatabase& db) {
    if (!onUiThread() || !SqlDialect::of(db).keepsIdleConnections()) return false;
    QMutexLocker lock(&mutex);
    if (!postRoutineAdded) {
        qAddPostRoutine(closeIdle);
        postRoutineAdded = true;
    }
    entries.insert(db.connectionName(), Entry{connStr});
    return true;
}

void release(QSqlDatabase& db) {
    QMutexLocker lock(&mutex);
    auto it = entries.find(db.connectionName());
    if (it == entries.end()) {
        closeConnection(db);
        return;
    }
    if (it->idle) return;
    setUnchecked(*it, false);
    dropDeferredBegin(db);
    bool clean = db.isOpen();
    if (clean && SqlDialect::of(db).inTransaction(db)) {
        try {
            execBatch(db, QStringLiteral("ROLLBACK"));
        } catch (...) {
            clean = false;
        }
    }
    if (clean) SqlDialect::of(db).endOfUse(db);
    if (!clean) {
        // No longer fit to be handed on: closed for real, reopened on demand.
        closeConnection(db);
        entries.erase(it);
        return;
    }
    it->idle = true;
    it->idleSince = ++clock;
}

void reopen(QSqlDatabase& db) {
    {
        QMutexLocker lock(&mutex);
        auto it = entries.find(db.connectionName());
        if (it != entries.end() && it->idle) {
            it->idle = false;
            if (db.isOpen()) {
                setUnchecked(*it, true);
                return;
            }
            entries.erase(it);
        } else if (it != entries.end()) {
            return; // in use: already open
        }
    }
    if (!db.isOpen()) openConnection(db);
}

bool isOpen(const QSqlDatabase& db) {
    QMutexLocker lock(&mutex);
    auto it = entries.constFind(db.connectionName());
    if (it != entries.cend() && it->idle) return false;
    return db.isOpen();
}

bool disown(const QString& name) {
    QMutexLocker lock(&mutex);
    auto it = entries.find(name);
    if (it == entries.end()) return false;
    if (!it->idle) {
        // The owner goes without closing: as if closed.
        lock.unlock();
        QSqlDatabase db = QSqlDatabase::database(name, false);
        release(db);
        lock.relock();
        it = entries.find(name);
        if (it == entries.end()) return false;
    }
    it->ownerAlive = false;
    evict();
    return true;
}

void closeIdle() {
    QMutexLocker lock(&mutex);
    QStringList idle;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (it->idle && !it->ownerAlive) idle << it.key();
    for (const QString& name : idle)
        drop(name);
}

} // namespace qv::pool
