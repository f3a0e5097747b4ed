#include "core/sql/connpool.h"

#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"

#include <QCoreApplication>
#include <QMutex>
#include <QRecursiveMutex>
#include <QThread>
#include <atomic>
#include <vector>

namespace qv::pool {

namespace {

// Idle connections kept at most, over all strings.
constexpr int kMaxIdle = 4;

struct Entry {
    QString name; // the connection's
    QString connStr;
    // Handed on as it is: looking a connection up by its name takes Qt's
    // lock of every connection and a hash of the names. Let go of before the
    // connection is removed.
    QSqlDatabase db;
    bool idle = false;      // closed by its owner
    bool ownerAlive = true; // its Tdpo_connect still exists
    quint64 idleSince = 0;  // order of going idle, for evicting the oldest
    bool unchecked = false; // handed on without a probe; its first statement tells
};

// Recursive: a rollback run under it reaches checked() through the statement layer.
QRecursiveMutex mutex;
// A handful at most: a list looked through costs less than walking a hash's
// buckets (every operation looks through them twice).
std::vector<Entry> entries;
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

Entry* entryOf(const QString& name) {
    for (Entry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

void erase(const QString& name) {
    std::erase_if(entries, [&name](const Entry& e) { return e.name == name; });
}

void drop(const QString& name) {
    if (Entry* e = entryOf(name)) setUnchecked(*e, false);
    erase(name);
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
        for (const Entry& e : entries) {
            if (!e.idle || e.ownerAlive) continue;
            ++idle;
            if (oldest.isEmpty() || e.idleSince < when) {
                oldest = e.name;
                when = e.idleSince;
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
        Entry* best = nullptr;
        for (Entry& e : entries)
            if (e.idle && !e.ownerAlive && e.connStr == connStr && (!best || e.idleSince > best->idleSince))
                best = &e;
        if (!best) return {};
        QSqlDatabase db = best->db;
        // No probe (a round trip per operation): the first statement shows
        // whether the server still answers, and runOnPooled reconnects then.
        if (db.isOpen() && SqlDialect::of(db).stillCurrent(db)) {
            best->idle = false;
            best->ownerAlive = true;
            setUnchecked(*best, true);
            return db;
        }
        db = QSqlDatabase();
        const QString name = best->name; // the entry goes with the connection
        drop(name);
    }
}

bool mayBeUnchecked() {
    return uncheckedCount.load(std::memory_order_relaxed) > 0;
}

void checked(const QSqlDatabase& db) {
    QMutexLocker lock(&mutex);
    if (Entry* e = entryOf(db.connectionName())) setUnchecked(*e, false);
}

bool revive(const QSqlDatabase& failed) {
    {
        QMutexLocker lock(&mutex);
        Entry* e = entryOf(failed.connectionName());
        if (!e || !e->unchecked) return false;
        setUnchecked(*e, false);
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
    erase(db.connectionName());
    entries.push_back(Entry{db.connectionName(), connStr, db});
    return true;
}

void release(QSqlDatabase& db) {
    QMutexLocker lock(&mutex);
    Entry* e = entryOf(db.connectionName());
    if (!e) {
        closeConnection(db);
        return;
    }
    if (e->idle) return;
    setUnchecked(*e, false);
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
        erase(db.connectionName());
        return;
    }
    e->idle = true;
    e->idleSince = ++clock;
}

void reopen(QSqlDatabase& db) {
    {
        QMutexLocker lock(&mutex);
        Entry* e = entryOf(db.connectionName());
        if (e && e->idle) {
            e->idle = false;
            if (db.isOpen()) {
                setUnchecked(*e, true);
                return;
            }
            erase(db.connectionName());
        } else if (e) {
            return; // in use: already open
        }
    }
    if (!db.isOpen()) openConnection(db);
}

bool isOpen(const QSqlDatabase& db) {
    QMutexLocker lock(&mutex);
    const Entry* e = entryOf(db.connectionName());
    if (e && e->idle) return false;
    return db.isOpen();
}

bool disown(const QString& name) {
    QMutexLocker lock(&mutex);
    Entry* e = entryOf(name);
    if (!e) return false;
    if (!e->idle) {
        // The owner goes without closing: as if closed.
        QSqlDatabase db = e->db;
        lock.unlock();
        release(db);
        lock.relock();
        e = entryOf(name);
        if (!e) return false;
    }
    e->ownerAlive = false;
    evict();
    return true;
}

void closeIdle() {
    QMutexLocker lock(&mutex);
    QStringList idle;
    for (const Entry& e : entries)
        if (e.idle && !e.ownerAlive) idle << e.name;
    for (const QString& name : idle)
        drop(name);
}

} // namespace qv::pool
