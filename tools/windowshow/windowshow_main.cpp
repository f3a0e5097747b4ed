// Shows one program window, as the launcher opens it, over a database file.
//
//   windowshow CLASS DBFILE [--caption TEXT] [--nav KEY=VALUE] [--rows N] [--text SEARCH] [--search LABEL]
//              [--row N] [--press CAPTION] [--grab PNGFILE]
//
// CLASS is a registered window class (Tfrm_ht_company_mtn, Tfrm_sm_opr_mtn, Tfrm_sm_post_mtn, …);
// DBFILE an SQLite database with the program's tables (the build's
// program/Console/inidb/qvipact.db, copied first: the window writes to it);
// --rows adds N counterparties, salespersons and products before the window
// opens; --nav hands the window a navigation-bag entry. A CLASS that names a
// selection dialog (ht_company_sel, …) opens it with the search text of
// --text and the --nav entries as its filter bag. --search gives a master
// window (Tfrm_ht_company_mtn, …) the search strip with that label. Once
// the window has shown, --row makes its Nth row current and --press clicks
// the button of that caption (增加, 修改, 查询), to look at its dialogs.
// --grab saves the screen to a PNG file two seconds after start and ends.
#include "contract/arap/arap_windows.h"
#include "contract/master/master_windows.h"
#include "contract/master/ufo_lookup.h"
#include "contract/pact/pact_window.h"
#include "contract/reports/report_windows.h"
#include "core/records/QvParameters.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "core/ui/QvForm.h"
#include "core/ui/pgmregistry.h"
#include "grid/dbgridqv.h"
#include "report/report_export.h"
#include "sysmgmt/refdata/tables/refdata_windows.h"
#include "sysmgmt/rights/rights_windows.h"

#include <QApplication>
#include <QFont>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

void addRows(const QString& connStr, int rows) {
    Tdpo_connect c(connStr);
    QSqlDatabase db = c.GetConnection();
    qv::execSql(db, QStringLiteral("BEGIN"));
    const QStringList kinds = {QStringLiteral("客户"), QStringLiteral("供应商")};
    for (int i = 1; i <= rows; ++i) {
        const qv::SqlParams p = {{QStringLiteral("r"), 100000 + i},
                                 {QStringLiteral("n"), QStringLiteral("北京第%1机械有限公司").arg(i)},
                                 {QStringLiteral("k"), kinds.at(i % 2)},
                                 {QStringLiteral("c"), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))},
                                 {QStringLiteral("m"), QVariant::fromValue(qv::Currency::fromRaw(500000000))}};
        qv::execSql(db,
                    QStringLiteral("insert into ht_company (rid, orderno, hname, hcode, firstpy, comptype, hkind, harea, "
                                   "htrade, addr, pstlcd, relman, tel, fax, email, http, bank, accounts, taxno, setmode, "
                                   "setmoney, credit, hstate, remark) values (:r, :r, :n, :c, 'BJ', :k, '', '北京', "
                                   "'机械', '朝阳区建国路88号', '100020', '王经理', '010-65001234', '', '', '', "
                                   "'工商银行', '', '', '', '人民币', :m, '', '')"),
                    p);
        qv::execSql(db,
                    QStringLiteral("insert into ht_person (rid, orderno, hname, hsex, hkind, dept, duty, offtel, pritel, "
                                   "mobile, email, MSN, homeaddr, remark, custom1, custom2, custom3, custom4) values "
                                   "(:r, :r, :n, '男', '', '销售部', '经理', '', '', '13900000000', '', '', '', '', '', "
                                   "'', '', '')"),
                    {{QStringLiteral("r"), 100000 + i}, {QStringLiteral("n"), QStringLiteral("张%1").arg(i)}});
        qv::execSql(db,
                    QStringLiteral("insert into ht_product (rid, orderno, hcode, hname, hspec, htype, firstpy, hkind, "
                                   "uom, minqty, maxqty, warehouse, warepos, remark, custom1, custom2, custom3, "
                                   "custom4) values (:r, :r, :c, '离心泵', 'IS80-65', 'A', 'LXB', '泵', '台', 1, "
                                   "100, '一号库', 'A-01', '', '', '', '', '')"),
                    {{QStringLiteral("r"), 100000 + i}, {QStringLiteral("c"), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))}});
    }
    qv::execSql(db, QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "windowshow CLASS DBFILE [--caption TEXT] [--nav KEY=VALUE] [--rows N]\n");
        return 2;
    }
    const QString connStr =
        QStringLiteral("Provider=QSQLITE;Data Source=%1;Persist Security Info=False;").arg(args.at(2));
    TQvParameters env;
    env.SetParam(QStringLiteral("DBconnStr"), connStr);
    env.SetParam(QStringLiteral("SvrPath"), QStringLiteral(QV_SOURCE_DIR "/program"));
    env.SetParam(QStringLiteral("ClientPath"), QStringLiteral(QV_SOURCE_DIR "/program"));
    env.SetParam(QStringLiteral("Opr"), 1);
    TQvParameters nav;
    nav.SetParam(QStringLiteral("JobCode"), QStringLiteral(""));
    QString caption, text, search, press;
    int row = 0;
    for (int i = 3; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--caption")) caption = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--nav"))
            nav.SetParam(args.at(i + 1).section(QLatin1Char('='), 0, 0), args.at(i + 1).section(QLatin1Char('='), 1));
        else if (args.at(i) == QLatin1String("--rows")) addRows(connStr, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--text")) text = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--search")) search = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--row"))
            row = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--press"))
            press = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--grab")) {
            // Fires inside whatever modal loop is running by then.
            const QString file = args.at(i + 1);
            QTimer::singleShot(2000, &app, [file] {
                QGuiApplication::primaryScreen()->grabWindow(0).save(file);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
    }
    RegisterRefdataWindows();
    RegisterMasterWindows();
    RegisterRightsWindows();
    RegisterPactWindows();
    RegisterArapWindows();
    RegisterReportWindows();
    qv::report::RegisterReportExports();
    if (args.at(1).endsWith(QLatin1String("_sel"))) {
        QVariant result;
        const int ret = qv::CallSelection(args.at(1), env.GetData(), text, nav.GetData(), result);
        TQvParameters answer;
        answer.SetData(result);
        std::printf("%d rid=%d\n", ret, answer.GetParam(QStringLiteral("rid")).toInt());
        return 0;
    }
    TQvForm* w = nullptr;
    if (!search.isEmpty()) {
        ListWindowDesc desc = masterWindowDesc(args.at(1).section(QLatin1Char('_'), 1, 2));
        desc.SearchLabel = search;
        w = new TQvListWindow(nullptr, desc);
    } else {
        w = qv::CreateProgramWindow(args.at(1), nullptr);
    }
    if (!w) {
        std::fprintf(stderr, "no window class %s\n", qPrintable(args.at(1)));
        return 2;
    }
    w->SetGlobalParamstr(env.GetData());
    w->SetNavParamstr(nav.GetData());
    if (!caption.isEmpty()) w->setWindowTitle(caption);
    w->Init();
    w->show();
    // As the launcher does for the windows that ask for it.
    QTimer::singleShot(0, w, [w, row, press] {
        w->AfterShow();
        if (auto* list = qobject_cast<TQvListWindow*>(w); list && row > 0) {
            list->GridWidget()->GotoRecord(row);
            list->GridWidget()->SetViewEmpty(false);
            list->GridWidget()->DoDataScroll();
        }
        if (press.isEmpty()) return;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == press && b->isEnabled()) {
                b->click();
                return;
            }
    });
    return app.exec();
}
