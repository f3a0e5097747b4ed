/*
 * Drives a database's first set-up from a small progress window. Setup takes the parameter bag
 * that ConnStr and ProgramFolder read from. CreateDatabase is a separate check-and-create step.
 * Initialize then runs the table step, the data import and the administrator in that order. It
 * advances the total bar after each step and collects failures into one list, which decides the
 * closing message.
 */
#include "app/console_frm.h"

#include "app/initdata_frm.h"
#include "app/step_frm.h"
#include "core/sql/connstr.h"
#include "core/sql/dbcreate.h"
#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "core/sql/utl_sql.h"
#include "core/ui/services.h"
#include "core/utl_public.h"
#include "sysmgmt/rights/sm_opr.h"
#include "sysmgmt/rights/sm_opr_subsystem.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <memory>

Tfrm_console::Tfrm_console(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("QVIPACT-初始化"));
    for (const char* title : {"数据库设置", "系统初始化", "工具", "关于"})
        menuBar()->addMenu(QString::fromUtf8(title));

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    prg_total = new QProgressBar(body);
    prg_total->setObjectName(QStringLiteral("prg_total"));
    ProgressBar1 = new QProgressBar(body);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    st_init_info = new QLabel(body);
    st_init_info->setObjectName(QStringLiteral("st_init_info"));
    // Row 0 holds the total bar, row 1 the bar of the current task, and row 2 the status text
    // across both columns.
    grid->addWidget(new QLabel(QStringLiteral("初使化总进度:"), body), 0, 0);
    grid->addWidget(prg_total, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("单个任务进度:"), body), 1, 0);
    grid->addWidget(ProgressBar1, 1, 1);
    grid->addWidget(st_init_info, 2, 0, 1, 2);
    setCentralWidget(body);
    resize(460, 160);
}

Tfrm_console::~Tfrm_console() = default;

void Tfrm_console::Setup(const QVariant& GlobalParamstr) {
    params_.SetData(GlobalParamstr);
    work_.Clear();
}

void Tfrm_console::ShowStatus(const QString& Text) {
    st_init_info->setText(Text);
    // Running pending events repaints the label while the caller keeps working on the same thread.
    QApplication::processEvents();
}

QString Tfrm_console::ConnStr() const {
    return params_.GetParam(QStringLiteral("DBConnStr")).toString();
}

QString Tfrm_console::ProgramFolder() const {
    return ProgramFolderText(params_.GetParam(QStringLiteral("SvrPath")).toString());
}

bool Tfrm_console::CreateDatabase(const QString& Name) {
    if (Name.isEmpty()) {
        ShowInfo(QStringLiteral("数据库名不能为空,请重新输入"), MB_ICONINFORMATION);
        return false;
    }
    const QString exists = QStringLiteral("工作站数据库已经存在,不能覆盖现有数据库！");
    const qv::ConnectionParams target = qv::parseConnectionString(ConnStr());
    // For an embedded file nothing is made here; the file only has to be absent.
    if (target.isEmbedded()) {
        // The table step makes a missing file; an existing one would lose
        // every table to it.
        if (QFileInfo::exists(target.filePath)) {
            ApiMessageBox(exists, 1, qv::mbOK);
            return false;
        }
        return true;
    }
    ShowStatus(QStringLiteral("正在创建数据库..."));
    try {
        // Both calls can throw, and any exception becomes a message and false.
        if (qv::serverDatabaseExists(ConnStr(), Name)) {
            ApiMessageBox(exists, 1, qv::mbOK);
            return false;
        }
        qv::createServerDatabase(ConnStr(), Name);
    } catch (const std::exception& e) {
        ShowInfo(qv::exceptionText(e), MB_ICONINFORMATION);
        return false;
    }
    ShowStatus(QStringLiteral("数据库创建完成."));
    qv::services().wait(1000);
    return true;
}

bool Tfrm_console::Initialize() {
    // Cleared first, so Failures and the closing message cover only this run.
    failures_.clear();
    prg_total->setMaximum(5);
    prg_total->setValue(0);

    {
        // Each step lives in its own scope, so its window is destroyed when Run returns and before
        // the next step starts. The steps report failures through AddFailure, not through a return
        // value.
        auto step = std::make_unique<Tfrm_step>(this);
        step->raise();
        step->Run();
    }

    prg_total->setValue(prg_total->value() + 1);
    ShowStatus(QStringLiteral("正在导入功能定义,数据字典等..."));
    {
        auto import = std::make_unique<Tfrm_initdata>(this);
        import->Run();
    }

    prg_total->setValue(prg_total->value() + 1);
    ShowStatus(QStringLiteral("正在导入用户..."));
    // An exception here is kept as a failure, so the summary still appears.
    try {
        CreateAdministrator();
    } catch (const std::exception& e) {
        failures_.push_back(QStringLiteral("创建系统管理员时发生错误:") + qv::exceptionText(e));
    }

    prg_total->setValue(prg_total->value() + 1);
    // A single failure from any step makes the whole result false.
    if (!failures_.isEmpty()) {
        ApiMessageBox(QStringLiteral("初始化没有完成，发生了以下错误:\n") + failures_.join(QLatin1Char('\n')),
                      1, qv::mbOK);
        return false;
    }
    ApiMessageBox(QStringLiteral("初始化完成, 默认登录用户为: Admin, 密码为空 !"), 2, qv::mbOK);
    return true;
}

void Tfrm_console::CreateAdministrator() {
    Tdpo_connect conn(ConnStr());
    const QSqlDatabase db = conn.GetConnection();
    Tbfo_sm_opr opr(db);
    Tdpo_sm_opr_subsystem right(db);

    int errCode = 0;
    QString errMsg;
    QVariant result;
    TQvParameters bag;
    bag.SetParam(QStringLiteral("code"), QStringLiteral("admin"));
    // Looks up the operator with code admin. A null or empty record set means not found.
    opr.QueryMatchBy(QVariant(), bag.GetData(), errCode, errMsg, result);
    qv::RecordSetPtr admin = qv::recordSetFrom(result);
    // The same bag, still holding the code, gains the name, an empty password and the type. The
    // insert's result record then supplies the rid.
    if (!admin || admin->recordCount() == 0) {
        bag.SetParam(QStringLiteral("name"), QStringLiteral("系统管理员"));
        bag.SetParam(QStringLiteral("passwd"), QString(""));
        bag.SetParam(QStringLiteral("oprtype"), QStringLiteral("超级用户"));
        opr.Insert(QVariant(), bag.GetData(), errCode, errMsg, result);
        admin = qv::recordSetFrom(result);
    }
    admin->first();
    const QVariant adminRid = admin->value(QStringLiteral("rid"));

    // Every operator's existing rights are removed first, so afterwards the administrator's rows
    // are the only ones.
    qv::execSql(
        db, TranslateSql(QStringLiteral("delete sm_opr_subsystem from sm_opr_subsystem"), conn.dialect()));
    const qv::RecordSetPtr nodes =
        qv::readSql(db, QStringLiteral("select rid from sm_subsystem ORDER BY rid"));
    // Inserts one row per subsystem in rid order. Clear and FillEmpty keep each row from carrying
    // values over from the previous one.
    for (nodes->first(); !nodes->eof(); nodes->next()) {
        right.Clear();
        right.Set_opr(adminRid);
        right.Set_subsystemid(nodes->value(0));
        right.FillEmpty();
        right.Insert();
    }
}
