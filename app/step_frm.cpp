/*
 * Fills the initialisation's table window with the table scripts found in the console's script
 * folder, each one checked. It then runs the checked scripts against the console's connection,
 * after dropping the database's user tables. Run does both in that order and takes the kind from
 * the connection string. Status texts, the progress bar and per-script failures go to the console
 * given at construction, which must exist whenever these methods run.
 */
#include "app/step_frm.h"

#include "app/console_frm.h"
#include "core/sql/connstr.h"
#include "core/sql/dbcreate.h"
#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/dpo_execsql.h"
#include "core/sql/tablescript.h"

#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>

Tfrm_step::Tfrm_step(Tfrm_console* console, QWidget* parent) : QMainWindow(parent), console_(console) {
    setWindowTitle(QStringLiteral("初始化表"));
    Chk_table = new QListWidget(this);
    Chk_table->setObjectName(QStringLiteral("Chk_table"));
    setCentralWidget(Chk_table);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&F文件"));
    QAction* quit = file->addAction(QStringLiteral("&X退出"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    QMenu* select = menuBar()->addMenu(QStringLiteral("&S选中"));
    QAction* all = select->addAction(QStringLiteral("全部选中"));
    connect(all, &QAction::triggered, this, &Tfrm_step::CheckAll);
    select->addAction(QStringLiteral("全部反选"));
    for (const char* title : {"&A自动", "&C创建表", "&M手动", "&E删除表", "&H帮助"})
        menuBar()->addMenu(QString::fromUtf8(title));
    resize(420, 360);
}

QString Tfrm_step::ScriptFolder() const {
    return console_->ProgramFolder() + QStringLiteral("Console/") + QLatin1String(qv::kCreateSqlFolder);
}

bool Tfrm_step::Run() {
    // Lets the window paint before the script list and the table work keep the event loop busy.
    QApplication::processEvents();
    FillScriptList();
    CreateTables(qv::isEmbeddedConnStr(console_->ConnStr()) ? qv::KindEmbedded : qv::KindServer);
    return true;
}

void Tfrm_step::FillScriptList() {
    Chk_table->clear();
    for (const QString& name : qv::listMatchingFiles(ScriptFolder(), QLatin1String(qv::kCreateSqlPattern))) {
        auto* item = new QListWidgetItem(name, Chk_table);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

void Tfrm_step::CheckAll() {
    for (int i = 0; i < Chk_table->count(); ++i)
        Chk_table->item(i)->setCheckState(Qt::Checked);
}

void Tfrm_step::CreateTables(int Kind) {
    if (Chk_table->count() == 0) return;
    console_->ShowStatus(QStringLiteral("正在创建表..."));
    QProgressBar* bar = console_->ProgressBar1;
    // The maximum counts every listed entry, but only checked scripts that succeed advance the
    // bar: 5 entries with one unchecked reach 4 of 5 before the reset to 0.
    bar->setMaximum(Chk_table->count());
    bar->setValue(0);

    // Only this step creates the embedded database file.
    qv::ensureEmbeddedDatabase(console_->ConnStr());
    Tdpo_connect conn(console_->ConnStr());
    // Every table goes before any script runs, so a script that fails leaves its table missing.
    qv::dropUserTables(conn);
    Tdpo_execsql query(conn.GetConnection());

    for (int i = 0; i < Chk_table->count(); ++i) {
        QListWidgetItem* item = Chk_table->item(i);
        if (item->checkState() != Qt::Checked) continue;
        Chk_table->setCurrentItem(item);
        QApplication::processEvents();
        // A failing load or run is reported and the loop goes on; only the connect, the drop and
        // the query setup above can throw out of the method.
        try {
            QString script;
            query.LoadSQLFromFile(ScriptFolder() + item->text(), script);
            // For any other kind no script runs, yet the entry still advances the bar.
            if (Kind == qv::KindServer || Kind == qv::KindEmbedded) qv::runTableScript(conn, script);
            bar->setValue(bar->value() + 1);
        } catch (const std::exception& e) {
            const QString text = QStringLiteral("创建表时发生错误:") + qv::exceptionText(e);
            console_->ShowStatus(text);
            console_->AddFailure(item->text() + QStringLiteral(": ") + text);
        }
    }
    bar->setValue(0);
    console_->ShowStatus(QStringLiteral("删除并创建表完成."));
}
