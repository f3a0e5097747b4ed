// The contract window on the embedded database with N counterparties and N
// contracts: the time to its first painted screen (definitions, trees, the
// counterparty list and every open contract into the grids), and one
// keystroke in 搜索单位 (the loaded counterparties filtered again), alone and
// inside a kind tree's filter.
//
// Run: build/bench/pactwindow_bench [rows…]   (default: 1000 100000)
#include "bench_window.h"
#include "contract/master/master_tables.h"
#include "contract/pact/pact_tables.h"
#include "contract/pact/pact_window.h"
#include "controls/QvCheckBoxTreeView.h"
#include "controls/QvPublishedEdits.h"
#include "core/QvParameters.h"
#include "core/dpo_connect.h"
#include "core/sqldialect.h"
#include "core/sqlexec.h"
#include "grid/dbgridqv.h"
#include "sysmgmt/refdata/entity_ddl.h"
#include "sysmgmt/refdata/refdata_tables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Creates the database file with the reference, master and contract tables and fills it in one
// transaction: three counterparty kinds, then `rows` counterparties, then `rows` contracts.
void fill(const QString& file, int rows) {
    // `qvbench::makeFile` is handed the table definitions and a lambda that runs the inserts on
    // the connection it passes in.
    qvbench::makeFile(file, refdataTables() + masterTables() + pactTables(), [rows](QSqlDatabase& conn) {
        // `kinds[i % 3]` later gives each kind a third of the counterparties: rid 1 gets 供应商, rid
        // 2 gets 客户\重点 and rid 3 gets 客户.
        const QStringList kinds{QStringLiteral("客户"), QStringLiteral("供应商"),
                                QStringLiteral("客户\\重点")};
        // BEGIN and COMMIT wrap every insert of the fill, so SQLite writes the file once and not
        // once per row.
        qv::execSql(conn, QStringLiteral("BEGIN"));
        // The kinds go into sm_datadic_desc under the type 单位类型, as rids 1 to 3, each with orderno
        // 1.
        for (int i = 0; i < kinds.size(); ++i)
            qv::execSql(conn,
                        QStringLiteral("insert into sm_datadic_desc (rid, orderno, datadictype, name) values "
                                       "(:r, 1, '单位类型', :n)"),
                        {{QStringLiteral("r"), i + 1}, {QStringLiteral("n"), kinds[i]}});
        // Each counterparty gets name 单位<i> and code C<i>. That is where the typed text 单位12 finds
        // its matches.
        for (int i = 1; i <= rows; ++i)
            qv::execSql(
                conn,
                QStringLiteral(
                    "insert into ht_company (rid, orderno, hname, hcode, firstpy, comptype, harea, addr, "
                    "credit, hstate) values (:r, :r, :n, :c, 'D', :k, '北京', '地址', 0, '')"),
                {{QStringLiteral("r"), i},
                 {QStringLiteral("n"), QStringLiteral("单位%1").arg(i)},
                 {QStringLiteral("c"), QStringLiteral("C%1").arg(i)},
                 {QStringLiteral("k"), kinds[i % 3]}});
        // `(i * 7) % rows + 1` spreads the contracts over the counterparties and always stays in
        // 1..rows. For example, rows 1000 and i 150 give 1050 % 1000 + 1 = 51. Every tenth
        // contract is 关闭 and the rest are 执行.
        for (int i = 1; i <= rows; ++i)
            qv::execSql(
                conn,
                QStringLiteral(
                    "insert into ht_pact (rid, orderno, vocno, relvocno, voctype, saler, vocdate, salecomp, "
                    "purcomp, tmoney, checkdate, vocstate) values (:r, :r, :v, 0, '销售合同', 0, "
                    "'2025-01-12', :b, 0, 1000.5, '2035-01-12', :s)"),
                {{QStringLiteral("r"), i},
                 {QStringLiteral("v"), QStringLiteral("HT%1").arg(i)},
                 {QStringLiteral("b"), (i * 7) % rows + 1},
                 {QStringLiteral("s"), i % 10 == 0 ? QStringLiteral("关闭") : QStringLiteral("执行")}});
        qv::execSql(conn, QStringLiteral("COMMIT"));
    });
}

// Returns milliseconds since the timer's last start or restart, with nanosecond resolution.
double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Handles one size: a fresh file, the window opened and timed in stages, one refresh of the
// contract list, then three passes of typing.
void run(int rows) {
    // The temporary directory goes away when `run` returns, so each size starts from a new file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    fill(file, rows);

    // The timer starts before construction, so the opening time includes building the window.
    QElapsedTimer t;
    t.start();
    Tfrm_ht_pact_mtn w;
    w.SetGlobalParamstr(qvbench::fileEnv(file));
    w.SetNavParamstr(QVariant());
    w.Init();
    w.show();
    // `initMs` covers construction, parameters, Init and show. `listsMs` is the AfterShow call
    // alone.
    const double initMs = msSince(t);
    w.AfterShow();
    const double listsMs = msSince(t) - initMs;
    // The painting share is what is left: `openMs` minus the two earlier stages.
    w.repaint();
    QApplication::processEvents();
    const double openMs = msSince(t);
    std::printf("  (opening, shown: %.1f ms; trees and lists: %.1f ms; painting: %.1f ms)\n", initMs, listsMs,
                openMs - initMs - listsMs);

    // This reloads only the contract grid on the already open window.
    t.restart();
    w.RefreshGrid();
    std::printf("  (the contract list again: %.1f ms)\n", msSince(t));

    // Typing "单位12" one character at a time, then taking it back.
    const QString typed = QStringLiteral("单位12");
    // The lambda captures `keyMs` and `keys` by reference, so each pass resets them and then reads
    // the average.
    double keyMs = 0;
    int keys = 0;
    // Each pass sets every prefix of the typed text and then shrinks it back. 单位12 is four
    // characters, so a pass makes 4 + 4 = 8 timed setText calls, and the last one leaves the field
    // empty.
    auto type = [&] {
        for (int i = 1; i <= typed.size(); ++i, ++keys) {
            t.restart();
            w.edt_filter->setText(typed.left(i));
            keyMs += msSince(t);
        }
        for (int i = typed.size() - 1; i >= 0; --i, ++keys) {
            t.restart();
            w.edt_filter->setText(typed.left(i));
            keyMs += msSince(t);
        }
    };
    type();
    const double aloneMs = keyMs / keys;
    // The same without the contract list that follows the counterparty list.
    keyMs = 0;
    keys = 0;
    // The counterparty grid's controls are off only for the second pass. They are switched back on
    // before the kind pass, so that pass runs with the contract list again.
    w.grd_ht_company->SetControlsEnabled(false);
    type();
    w.grd_ht_company->SetControlsEnabled(true);
    const double filterMs = keyMs / keys;
    // Selects the node at index 1 of the kind tree. It then calls TreeClick directly, as a click
    // on that tree would, and the third pass types under that selection.
    w.tree_companytype->SetSelection(w.tree_companytype->Items()->GetNodeFromIndex(1));
    w.TreeClick(w.tree_companytype);
    keyMs = 0;
    keys = 0;
    type();
    // The listed row counts are read after the last pass: the search text is empty again, but the
    // kind selection is still in force.
    std::printf("%8d counterparties, %8d contracts: first screen %8.1f ms (%d and %d rows listed); "
                "keystroke in 搜索单位 %6.1f ms (the filter alone %6.1f ms), inside a kind %6.1f ms\n",
                rows, rows, openMs, w.grd_ht_company->GetRecordCount(), w.grd_ht_pact->GetRecordCount(), aloneMs, filterMs,
                keyMs / keys);
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication exists, so the windows run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The sizes come from the command line, or default to 1000 and 100000. They run one after
    // another in this one process.
    for (int n : qvbench::sizes(argc, argv, {1000, 100000}))
        run(n);
    return 0;
}
