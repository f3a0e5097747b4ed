// The counterparty window at 100 and 100,000 rows on the embedded database:
// the time to open it up to its first screen painted (definition, composed
// query, rows into the grid, the grid widget drawn), and
// what an add costs the window beyond the insert operation's own time (the
// written row fetched again and appended; nothing may grow with the list).
// The opening is held against the sqlite3 shell running the window's query
// (the best of three runs after the window's).
//
// Run: build/bench/masterwindow_bench [rows…]   (default: 100 100000);
// on two cores: taskset -c 0,1 build/bench/masterwindow_bench
#include "bench_window.h"
#include "contract/master/ht_company.h"
#include "contract/master/master_tables.h"
#include "contract/master/master_windows.h"
#include "core/records/QvParameters.h"
#include "core/records/podarray.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/refdata/entity/entity_ddl.h"
#include "sysmgmt/refdata/maintenance/editdialog.h"
#include "sysmgmt/refdata/tables/refdata_tables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

void fill(const QString& file, int rows) {
    qvbench::makeDatabase(file, refdataTables() + masterTables());
    TQvParameters env;
    env.SetData(qvbench::sqliteEnv(file));
    Tdpo_connect c(env.GetParam(QStringLiteral("DBconnStr")).toString());
    QSqlDatabase conn = c.GetConnection();
    qv::execSql(conn, QStringLiteral("create table ht_pact (rid integer primary key, salecomp integer, purcomp integer, saler integer)"));
    qv::execSql(conn, QStringLiteral("create table ht_pactproduct (rid integer primary key, item integer)"));
    qv::execSql(conn, QStringLiteral("BEGIN"));
    for (int i = 1; i <= rows; ++i)
        qv::execSql(conn,
                    QStringLiteral("insert into ht_company (rid, orderno, hname, hcode, firstpy, comptype, hkind, harea, "
                                   "htrade, addr, pstlcd, relman, tel, fax, email, http, bank, accounts, taxno, setmode, "
                                   "setmoney, credit, hstate, remark) values (:r, :r, :n, '', '', '客户', '', '北京', '', "
                                   "'地址', '', '', '', '', '', '', '', '', '', '', '', 0, '', '')"),
                    {{QStringLiteral("r"), i}, {QStringLiteral("n"), QStringLiteral("单位%1").arg(i)}});
    qv::execSql(conn, QStringLiteral("COMMIT"));
}

void run(int rows) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    fill(file, rows);

    double insertMs = 0;
    ListWindowDesc desc = masterWindowDesc(QStringLiteral("ht_company"));
    const auto real = desc.MakeFacade;
    desc.MakeFacade = [real, &insertMs](const QString& server) {
        ListFacade f = real(server);
        const auto insert = f.Insert;
        f.Insert = [insert, &insertMs](const QVariant& e, const QVariant& v, int& c, QString& m, QVariant& r) {
            QElapsedTimer t;
            t.start();
            const int ret = insert(e, v, c, m, r);
            insertMs += double(t.nsecsElapsed()) / 1e6;
            return ret;
        };
        return f;
    };

    QElapsedTimer t;
    t.start();
    TQvListWindow w(nullptr, desc);
    w.SetGlobalParamstr(qvbench::sqliteEnv(file));
    w.SetNavParamstr(QVariant());
    w.Init();
    const double initMs = double(t.nsecsElapsed()) / 1e6;
    w.show();
    QApplication::processEvents();
    const double listMs = double(t.nsecsElapsed()) / 1e6 - initMs;
    w.repaint(); // the first screen, drawn now rather than when the loop gets to it
    const double openMs = double(t.nsecsElapsed()) / 1e6;

    const int adds = 50;
    double addMs = 0;
    for (int i = 0; i < adds; ++i) {
        w.Dialog()->Field(QStringLiteral("hname"))->SetValue(QStringLiteral("新单位%1").arg(i));
        t.restart();
        w.DoInsert(nullptr);
        addMs += double(t.nsecsElapsed()) / 1e6;
    }
    // The anchor: the sqlite3 shell running the window's own query, its rows to /dev/null.
    QString sql;
    w.Grid()->GetComposedSql(sql);
    double shellMs = 1e300;
    for (int i = 0; i < 3; ++i) {
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        t.restart();
        shell.start(QStringLiteral("sqlite3"), {file, sql});
        shell.waitForFinished(-1);
        shellMs = std::min(shellMs, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "%8d rows: open %8.1f ms (set-up %.1f, list %.1f, first paint %.1f; %d rows listed; %.2fx the "
        "sqlite3 shell's %.1f ms for the window's query); add: %6.2f ms each, of which the window %6.2f ms\n",
        rows, openMs, initMs, listMs, openMs - initMs - listMs, w.Grid()->GetRecordCount() - adds,
        openMs / shellMs, shellMs, addMs / adds, (addMs - insertMs) / adds);
}

} // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    return qvbench::runSizes(argc, argv, {100, 100000}, run);
}
