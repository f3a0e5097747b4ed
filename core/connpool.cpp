/*
 * Keeps closed PostgreSQL connections open for reuse, keyed by connection name under one mutex.
 * adopt registers a connection. release turns it idle after rolling back an open transaction, or
 * drops it when it cannot be cleaned. disown marks its owner gone, and only idle, ownerless
 * entries are handed out again by acquire or evicted beyond kMaxIdle. reopen revives an idle entry
 * in place, and closeIdle runs at application shutdown through qAddPostRoutine.
 */
#include "core/connpool.h"

#include "core/dberror.h"
#include "core/dpo_connect.h"
#include "core/sqlexec.h"
#include "core/sqlnative.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <libpq-fe.h>

namespace qv::pool {

namespace {

// Idle connections kept at most, over all strings.
constexpr int kMaxIdle = 4;

struct Entry {
    QString connStr;
    bool idle = false;      // closed by its owner
    bool ownerAlive = true; // its Tdpo_connect still exists
    quint64 idleSince = 0;  // order of going idle, for evicting the oldest
};

QMutex mutex;
QHash<QString, Entry> entries; // by connection name
quint64 clock = 0;
// Set once, so closeIdle is registered as a post routine a single time.
bool postRoutineAdded = false;

bool onUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// One round trip: does the server still answer on this connection?
bool answers(const QSqlDatabase& db) {
    if (!db.isOpen()) return false;
    pg_conn* c = nullptr;
    try {
        c = native::pgHandle(db);
    } catch (...) {
        return false;
    }
    // A broken connection, or one inside a transaction, is not reused; the empty query costs one
    // round trip and must come back as PGRES_EMPTY_QUERY.
    if (PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE) return false;
    PGresult* r = PQexec(c, "");
    const bool ok = PQresultStatus(r) == PGRES_EMPTY_QUERY;
    PQclear(r);
    return ok;
}

void drop(const QString& name) {
    entries.remove(name);
    {
        // The inner scope ends this copy of the handle before removeDatabase, which warns while a
        // copy is still alive.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Closes the oldest idle, ownerless connections beyond the limit.
void evict() {
    for (;;) {
        QString oldest;
        quint64 when = 0;
        int idle = 0;
        // Rescans after each drop until at most kMaxIdle remain: with 6 idle, ownerless entries,
        // two passes drop the two with the smallest idleSince.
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
            // Picks the match that went idle last (largest idleSince), the opposite end from the
            // one evict drops.
            if (it->idle && !it->ownerAlive && it->connStr == connStr &&
                (best.isEmpty() || it->idleSince > when)) {
                best = it.key();
                when = it->idleSince;
            }
        }
        if (best.isEmpty()) return {};
        QSqlDatabase db = QSqlDatabase::database(best, false);
        if (answers(db)) {
            Entry& e = entries[best];
            e.idle = false;
            e.ownerAlive = true;
            return db;
        }
        // The local handle is cleared before drop so no copy of it remains when removeDatabase
        // runs.
        db = QSqlDatabase();
        drop(best);
    }
}

bool adopt(const QString& connStr, const QSqlDatabase& db) {
    if (!onUiThread() || db.driverName() != QLatin1String("QPSQL")) return false;
    QMutexLocker lock(&mutex);
    if (!postRoutineAdded) {
        qAddPostRoutine(closeIdle);
        postRoutineAdded = true;
    }
    // A new entry starts in use by a living owner: idle false, ownerAlive true.
    entries.insert(db.connectionName(), Entry{connStr});
    return true;
}

void release(QSqlDatabase& db) {
    QMutexLocker lock(&mutex);
    auto it = entries.find(db.connectionName());
    if (it == entries.end()) {
        if (db.isOpen()) db.close();
        return;
    }
    // A second release of an entry that is already idle does nothing.
    if (it->idle) return;
    bool clean = db.isOpen();
    // A transaction left open is rolled back; if that throws, the connection counts as unclean.
    if (clean && native::inTransaction(db)) {
        try {
            execBatch(db, QStringLiteral("ROLLBACK"));
        } catch (...) {
            clean = false;
        }
    }
    if (!clean) {
        // No longer fit to be handed on: closed for real, reopened on demand.
        if (db.isOpen()) db.close();
        entries.erase(it);
        return;
    }
    // The clock orders idle entries: acquire takes the largest, evict the smallest.
    it->idle = true;
    it->idleSince = ++clock;
}

void reopen(QSqlDatabase& db) {
    {
        QMutexLocker lock(&mutex);
        auto it = entries.find(db.connectionName());
        // The owner takes its idle entry back in place if the server still answers; otherwise the
        // entry leaves the pool and the connection is opened anew below.
        if (it != entries.end() && it->idle) {
            it->idle = false;
            if (answers(db)) return;
            entries.erase(it);
            db.close();
        } else if (it != entries.end()) {
            return; // in use: already open
        }
    }
    // Unpooled connections, and pooled ones that stopped answering, are opened through
    // openConnection.
    if (!db.isOpen()) openConnection(db);
}

bool isOpen(const QSqlDatabase& db) {
    QMutexLocker lock(&mutex);
    auto it = entries.constFind(db.connectionName());
    // A pooled connection its owner closed stays open on the server but reports closed to that
    // owner.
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
    // Only ownerless idle connections close here; idle ones whose owner still exists are left
    // open.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (it->idle && !it->ownerAlive) idle << it.key();
    for (const QString& name : idle)
        drop(name);
}

} // namespace qv::pool
