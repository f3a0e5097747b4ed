// What the contract-library tests share: a fresh database per test on SQLite
// or on the run's PostgreSQL cluster, tables made from descriptors beside
// small stand-ins of the tables of other libraries, and readers of results.
#pragma once

#include "contract/master/ufo_lookup.h"
#include "core/records/QvParameters.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"
#include "sysmgmt/refdata/entity/entity_ddl.h"
#include "tests/support/dbfixture.h"
#include "tests/sysmgmt/refdata/refdata_fixture.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace cttest {

using rdtest::bag;
using rdtest::Out;
using rdtest::rows;

inline int ridOf(const QVariant& result) {
    const qv::RecordSetPtr rs = rows(result);
    rs->first();
    return rs->value(QStringLiteral("rid")).toInt();
}

// The values of a result's rows in one column, in result order.
inline QStringList columnOf(const QVariant& result, const QString& column) {
    QStringList out;
    const qv::RecordSetPtr rs = rows(result);
    if (!rs) return out;
    for (rs->first(); !rs->eof(); rs->next())
        out << rs->value(column).toString();
    return out;
}

// A registered selection dialog or a table's registered lookups replaced
// (or, given an empty entry, taken away) for one scope and put back after
// it. The registries outlive a test: a real picker left registered by an
// earlier test would open modally with nobody to close it, and a test that
// forgot a name would take it from the tests after it.
template <class Entry, Entry (*Register)(const QString&, Entry)> class ScopedRegistration {
public:
    ScopedRegistration(const QString& name, Entry entry) : name_(name), previous_(Register(name, std::move(entry))) {}
    ~ScopedRegistration() { Register(name_, std::move(previous_)); }
    ScopedRegistration(const ScopedRegistration&) = delete;
    ScopedRegistration& operator=(const ScopedRegistration&) = delete;

private:
    QString name_;
    Entry previous_;
};
using ScopedSelection = ScopedRegistration<qv::SelectionEntry, qv::RegisterSelection>;
using ScopedLookup = ScopedRegistration<qv::LookupOps, qv::RegisterLookup>;

class ContractTest : public qvtest::DbTest {
protected:
    // The tables of the descriptors, then the stand-ins (plain statements).
    void createTables(const QList<const qv::TableDesc*>& tables,
                      std::initializer_list<const char*> standIns) {
        Tdpo_connect c(connStr());
        for (const qv::TableDesc* t : tables)
            for (const QString& sql : qv::createTableStatements(*t, qv::SqlDialect::of(c.GetConnection())))
                qv::execSql(c.GetConnection(), sql);
        for (const char* sql : standIns)
            qv::execSql(c.GetConnection(), QString::fromLatin1(sql));
    }

    QString connStr() { return db().connStr(); }
    QVariant env() { return bag({{QStringLiteral("DBconnStr"), connStr()}}); }

    qv::RecordSetPtr query(const QString& sql, const qv::SqlParams& params = {}) {
        Tdpo_connect c(connStr());
        return qv::readSql(c.GetConnection(), sql, params);
    }
    void exec(const QString& sql, const qv::SqlParams& params = {}) {
        Tdpo_connect c(connStr());
        qv::execSql(c.GetConnection(), sql, params);
    }
    // The single value of a one-row, one-column select; unassigned without a row.
    QVariant scalar(const QString& sql, const qv::SqlParams& params = {}) {
        const qv::RecordSetPtr rs = query(sql, params);
        if (rs->recordCount() != 1) return QVariant();
        rs->first();
        return rs->value(0);
    }
    // Rows of a table, optionally followed by a condition ("ht_pactfee where vocno=1").
    int count(const QString& tableAndWhere) {
        return scalar(QStringLiteral("select count(*) from ") + tableAndWhere).toInt();
    }
    // The use count of a dictionary value, -1 when its category does not hold it.
    int uses(const QString& category, const QString& value) {
        const QVariant v =
            scalar(QStringLiteral("select orderno from sm_datadic_desc where datadictype=:t and name=:n"),
                   {{QStringLiteral("t"), category}, {QStringLiteral("n"), value}});
        return v.isValid() ? v.toInt() : -1;
    }
};

// A window as the launcher opens it: the bags, Init, shown, AfterShow.
template <class Window>
std::unique_ptr<Window> launchWindow(std::unique_ptr<Window> w, const QVariant& env, const QString& jobCode) {
    TQvParameters nav;
    nav.SetParam(QStringLiteral("JobCode"), jobCode);
    w->SetGlobalParamstr(env);
    w->SetNavParamstr(nav.GetData());
    w->Init();
    w->show();
    w->AfterShow();
    return w;
}

// An add/edit dialog set up as its owner window sets it up.
template <class Dialog> std::unique_ptr<Dialog> ownedDialog(const QVariant& env, const QVariant& fixed = QVariant()) {
    auto d = std::make_unique<Dialog>(nullptr);
    d->SetGlobalParams(env);
    d->SetFixedParams(fixed);
    d->CreateHelpers();
    d->InitFields();
    return d;
}

} // namespace cttest
