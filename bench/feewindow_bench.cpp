// The contract fee window on the embedded database with N fees spread over
// N/100 contracts: the time to its first painted screen opened from the
// toolbar (every fee listed) and opened for one contract (the query of every
// fee when shown, then the contract's own after showing).
//
// Run: build/bench/feewindow_bench [fees…]   (default: 1000 100000);
// on two cores: taskset -c 0,1 build/bench/feewindow_bench
#include "bench_window.h"
#include "contract/master/master_tables.h"
#include "contract/pact/pact_details.h"
#include "contract/pact/pact_tables.h"
#include "core/records/QvParameters.h"
#include "core/records/podarray.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/refdata/entity/entity_ddl.h"
#include "sysmgmt/refdata/tables/refdata_tables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QVariant navFor(const QString& jobCode) {
    TQvParameters nav;
    nav.SetParam(QStringLiteral("JobCode"), jobCode);
    return nav.GetData();
}

void fill(const QString& file, int fees) {
    qvbench::makeDatabase(file, refdataTables() + masterTables() + pactTables());
    TQvParameters env;
    env.SetData(qvbench::sqliteEnv(file));
    Tdpo_connect c(env.GetParam(QStringLiteral("DBconnStr")).toString());
    QSqlDatabase conn = c.GetConnection();
    const int pacts = std::max(1, fees / 100);
    const QStringList types{QStringLiteral("运费"), QStringLiteral("保险费"), QStringLiteral("安装调试费"),
                            QStringLiteral("杂费")};
    qv::execSql(conn, QStringLiteral("BEGIN"));
    for (int i = 1; i <= pacts; ++i)
        qv::execSql(conn,
                    QStringLiteral("insert into ht_pact (rid, orderno, vocno, relvocno, voctype, saler, vocdate, "
                                   "salecomp, purcomp, tmoney, vocstate) values (:r, :r, :v, 0, '销售合同', 0, "
                                   "'2025-01-12', 0, 0, 1000.5, '执行')"),
                    {{QStringLiteral("r"), i}, {QStringLiteral("v"), QStringLiteral("HT2025-%1").arg(i, 5, 10, QLatin1Char('0'))}});
    for (int i = 1; i <= fees; ++i)
        qv::execSql(conn,
                    QStringLiteral("insert into ht_pactfee (rid, orderno, vocno, feetype, relapar, tdate, hname, "
                                   "feemoney, feevocmoney, vocnum, oprname, lastdate, remark) values (:r, :r, :p, "
                                   ":t, 0, '2025-03-04', :n, 1250.5, 1250.5, :i, '管理员', '2025-03-04', '按合同约定支付')"),
                    {{QStringLiteral("r"), i}, {QStringLiteral("p"), (i - 1) % pacts + 1},
                     {QStringLiteral("t"), types[i % types.size()]},
                     {QStringLiteral("n"), QStringLiteral("第%1笔费用").arg(i)},
                     {QStringLiteral("i"), QStringLiteral("FP%1").arg(i, 8, 10, QLatin1Char('0'))}});
    qv::execSql(conn, QStringLiteral("COMMIT"));
}

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Opens the window as the launcher does and paints it; the figures in ms.
struct Opening {
    double init = 0, shown = 0, afterShow = 0, painted = 0;
    int listed = 0;
};

Opening open(const QString& file, const QString& jobCode) {
    Opening o;
    QElapsedTimer t;
    t.start();
    Tfrm_ht_pactfee_mtn w;
    w.SetGlobalParamstr(qvbench::sqliteEnv(file));
    w.SetNavParamstr(navFor(jobCode));
    w.Init();
    o.init = msSince(t);
    w.show();
    o.shown = msSince(t);
    w.AfterShow();
    o.afterShow = msSince(t);
    w.repaint(); // the first screen, drawn now rather than when the loop gets to it
    QApplication::processEvents();
    o.painted = msSince(t);
    o.listed = w.Grid()->GetRecordCount();
    return o;
}

void report(const char* how, const Opening& o) {
    std::printf("  %-22s first screen %8.1f ms (set-up %.1f, shown with its query %.1f, AfterShow %.1f, "
                "paint %.1f; %d rows listed)\n",
                how, o.painted, o.init, o.shown - o.init, o.afterShow - o.shown, o.painted - o.afterShow, o.listed);
}

void run(int fees) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    fill(file, fees);
    std::printf("%d fees over %d contracts:\n", fees, std::max(1, fees / 100));
    open(file, QString()); // the file's pages read once, as after any earlier use
    report("from the toolbar:", open(file, QString()));
    report("for one contract:", open(file, QStringLiteral("7")));
}

} // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    return qvbench::runSizes(argc, argv, {1000, 100000}, run);
}
