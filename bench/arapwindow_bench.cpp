// The receivable and the receipt windows on the embedded database with N
// rows in each table (spread over N/100 contracts): the time to the first
// painted screen opened from the toolbar (every row) and for one contract,
// and what an add costs the window beyond the insert operation's own time.
//
// Run: build/bench/arapwindow_bench [rows…]   (default: 1000 100000)
#include "bench_window.h"
#include "contract/arap/arap_tables.h"
#include "contract/arap/arap_windows.h"
#include "contract/master/master_tables.h"
#include "contract/pact/pact_tables.h"
#include "core/records/podarray.h"
#include "core/sql/sqlexec.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/refdata/maintenance/editdialog.h"
#include "sysmgmt/refdata/tables/refdata_tables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// One contract per 100 rows, never fewer than one: 1000 rows give 10 contracts and 50 rows give 1.
int contractsFor(int rows) {
    return qMax(1, rows / 100);
}

// Fills the contract table, then for each row i adds one receivable or payable row and one receipt
// row, both on contract i % pacts + 1. With 1000 rows and 10 contracts, row 1 goes to contract 2
// and row 10 to contract 1, so each contract gets rows/pacts of each kind.
void fillRows(QSqlDatabase& conn, int rows) {
    const int pacts = contractsFor(rows);
    // A single transaction around every insert, committed once at the end rather than per
    // statement.
    qv::execSql(conn, QStringLiteral("BEGIN"));
    for (int i = 1; i <= pacts; ++i)
        qv::execSql(
            conn,
            QStringLiteral(
                "insert into ht_pact (rid, orderno, vocno, relvocno, voctype, saler, vocdate, salecomp, "
                "purcomp, tmoney, checkdate, vocstate) values (:r, :r, :v, 0, '销售合同', 0, "
                "'2025-01-12', 0, 0, 1000.5, '2035-01-12', '执行')"),
            {{QStringLiteral("r"), i}, {QStringLiteral("v"), QStringLiteral("HT%1").arg(i)}});
    for (int i = 1; i <= rows; ++i) {
        // Even rows carry armoney and inctype. Odd rows carry apmoney and feetype, with the other
        // pair left null.
        const bool income = i % 2 == 0;
        qv::execSql(conn,
                    QStringLiteral(
                        "insert into ht_pactapar (rid, orderno, vocno, rectype, feetype, inctype, hname, "
                        "armoney, apmoney, tdate, vocnum, lastdate) values (:r, :r, :p, :t, :f, :i, :n, :a, "
                        ":b, '2030-06-30', :v, '2025-01-12')"),
                    {{QStringLiteral("r"), i},
                     {QStringLiteral("p"), i % pacts + 1},
                     {QStringLiteral("t"), income ? QStringLiteral("应收帐款") : QStringLiteral("应付帐款")},
                     {QStringLiteral("f"), income ? QString() : QStringLiteral("材料款")},
                     {QStringLiteral("i"), income ? QStringLiteral("货款") : QString()},
                     {QStringLiteral("n"), QStringLiteral("款项%1").arg(i)},
                     {QStringLiteral("a"), income ? QVariant(1200.5) : QVariant()},
                     {QStringLiteral("b"), income ? QVariant() : QVariant(800.25)},
                     {QStringLiteral("v"), QStringLiteral("FP%1").arg(i)}});
        // Each receipt's relapar is i, the rid of the receivable row inserted just before it.
        qv::execSql(conn,
                    QStringLiteral(
                        "insert into ht_pactfeeinc (rid, orderno, vocno, rectype, inctype, relapar, tdate, "
                        "hname, incmoney, incvocmoney, vocnum, lastdate) values (:r, :r, :p, '已收', '货款', "
                        ":a, '2025-06-30', :n, 600, 600, :v, '2025-01-12')"),
                    {{QStringLiteral("r"), i},
                     {QStringLiteral("p"), i % pacts + 1},
                     {QStringLiteral("a"), i},
                     {QStringLiteral("n"), QStringLiteral("收款%1").arg(i)},
                     {QStringLiteral("v"), QStringLiteral("SK%1").arg(i)}});
    }
    qv::execSql(conn, QStringLiteral("COMMIT"));
}

void fill(const QString& file, int rows) {
    // The tables of all four descriptor lists exist before fillRows inserts into the contract and
    // arap tables.
    qvbench::makeDatabase(file, refdataTables() + masterTables() + pactTables() + arapTables());
    TQvParameters env;
    env.SetData(qvbench::sqliteEnv(file));
    // The same connection string that the windows get from sqliteEnv.
    Tdpo_connect c(env.GetParam(QStringLiteral("DBconnStr")).toString());
    QSqlDatabase conn = c.GetConnection();
    fillRows(conn, rows);
}

double msSince(const QElapsedTimer& t) {
    // Nanoseconds to milliseconds as a double, so parts of a millisecond are kept.
    return double(t.nsecsElapsed()) / 1e6;
}

// The window as the launcher opens it (Init, shown, AfterShow) and painted;
// the time to that first screen.
double openWindow(TQvListWindow& w, const QString& file, const QString& jobCode) {
    // The timer starts before the parameters are set, so Init, AfterShow and the paint all fall
    // inside the time.
    QElapsedTimer t;
    t.start();
    TQvParameters nav;
    nav.SetParam(QStringLiteral("JobCode"), jobCode);
    w.SetGlobalParamstr(qvbench::sqliteEnv(file));
    w.SetNavParamstr(nav.GetData());
    w.Init();
    w.show();
    w.AfterShow();
    // Pending events from show are handled before the synchronous repaint, so the first screen is
    // drawn when the timer is read.
    QApplication::processEvents();
    w.repaint();
    return msSince(t);
}

// Wraps the descriptor's facade factory so that every Insert the window makes adds its own
// duration to insertMs. The add time minus this total is what the window spends around the insert.
void run(const char* what, ListWindowDesc desc, const QString& file, int rows) {
    double insertMs = 0;
    const auto real = desc.MakeFacade;
    // insertMs is captured by reference, so it counts only while this call runs; both windows that
    // use it are locals here.
    desc.MakeFacade = [real, &insertMs](const QString& server) {
        ListFacade f = real(server);
        const auto insert = f.Insert;
        f.Insert = [insert, &insertMs](const QVariant& e, const QVariant& v, int& c, QString& m,
                                       QVariant& r) {
            QElapsedTimer t;
            t.start();
            const int ret = insert(e, v, c, m, r);
            insertMs += msSince(t);
            return ret;
        };
        return f;
    };
    TQvListWindow all(nullptr, desc);
    // An empty JobCode opens the list as the toolbar does, with every row.
    const double allMs = openWindow(all, file, QString());
    const int listed = all.Grid()->GetRecordCount();

    QElapsedTimer t;
    t.start();
    // A second listing of the window that is already open, without Init.
    all.RefreshGrid();
    const double againMs = msSince(t);

    TQvListWindow one(nullptr, desc);
    // JobCode "1" limits the list to contract 1.
    const double oneMs = openWindow(one, file, QStringLiteral("1"));
    const int oneListed = one.Grid()->GetRecordCount();

    // The adds go into the all-rows window after the counts above were read, so they change no
    // printed row count. Each add sets contract 1 and a distinct hname before DoInsert.
    const int adds = 50;
    double addMs = 0;
    for (int i = 0; i < adds; ++i) {
        all.Dialog()->Field(QStringLiteral("vocno"))->SetValue(1);
        all.Dialog()->Field(QStringLiteral("hname"))->SetValue(QStringLiteral("新款项%1").arg(i));
        t.restart();
        all.DoInsert(nullptr);
        addMs += msSince(t);
    }
    // Example: addMs 100 and insertMs 60 over 50 adds print 2.00 ms for an add and 0.80 ms for the
    // window.
    std::printf(
        "%8d %s: toolbar open %8.1f ms (%d rows), list again %8.1f ms; one contract %6.1f ms (%d rows); "
        "add %6.2f ms, of which the window %6.2f ms\n",
        rows, what, allMs, listed, againMs, oneMs, oneListed, addMs / adds, (addMs - insertMs) / adds);
}

void runSize(int n) {
    // The folder and its file are removed when runSize returns, so each size starts from a new
    // database that both windows read.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    fill(file, n);
    run("receivables", pactaparWindowDesc(), file, n);
    run("receipts   ", pactfeeincWindowDesc(), file, n);
}

} // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    // Runs the sizes given on the command line, otherwise 1000 and 100000.
    return qvbench::runSizes(argc, argv, {1000, 100000}, runSize);
}
