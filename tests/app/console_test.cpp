/*
 * Tests the console's table step and its database creation on SQLite and PostgreSQL. The table
 * step drops every table and runs the checked CreateSql scripts. The tests then compare the
 * described tables of both databases, check keys, text dates and exact money, match every table
 * descriptor's columns, and run each shipped grid sorted by each text column. TableStep cases run
 * once per database. The ConsoleCreateDatabase cases check that an empty name is refused, an
 * existing server database is kept and a missing one is created, while the scripted services
 * record the messages instead of showing them.
 */
#include "app/console_frm.h"
#include "app/step_frm.h"
#include "contract/arap/arap_tables.h"
#include "contract/master/master_tables.h"
#include "contract/pact/pact_tables.h"
#include "core/sql/connstr.h"
#include "core/sql/dbcreate.h"
#include "core/sql/dberror.h"
#include "core/sql/utl_sql.h"
#include "core/ui/services.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/office/office_tables.h"
#include "sysmgmt/refdata/tables/refdata_tables.h"
#include "sysmgmt/rights/rights_tables.h"
#include "tests/app/dbcreate_fixture.h"
#include "tests/support/dbfixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qvtest;

namespace {

// Server kind on the local test port, as postgres with an empty password; the folder argument is
// empty because a server database has no file.
QString pgConnStr(const QString& database) {
    return qv::makeConnectionString(qv::KindServer, QString(),
                                    QStringLiteral("127.0.0.1:") + QString::number(pgPort()),
                                    QStringLiteral("postgres"), QString(), database);
}

// The step window is made with the console as its parent and lives only for this call; Run
// performs the whole drop and create.
void runTableStep(Tfrm_console& console) {
    Tfrm_step step(&console);
    step.Run();
}

// A fresh connection is opened for the count, so the result does not depend on the console's own
// connection.
int countRows(const QString& connStr, const QString& sql) {
    Tdpo_connect conn(connStr);
    return qv::readSql(conn.GetConnection(), sql)->recordCount();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An ASSERT inside a void helper only leaves the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The same scripts give the same tables, columns, kinds and sizes on both
// databases.
TEST(TableCreation, SameTablesAndColumnsOnBothDatabases) {
    // Skips the test when no PostgreSQL server is available.
    QVTEST_REQUIRE_PG();
    qv::ScopedScriptedServices ui;
    TempDatabase lite(Backend::Sqlite);
    TempDatabase pg(Backend::Postgres);
    // Both databases get the same step from a new console, and any failures are printed one per
    // line.
    for (TempDatabase* db : {&lite, &pg}) {
        auto console = makeConsole(db->connStr());
        runTableStep(*console);
        EXPECT_TRUE(console->Failures().isEmpty())
            << console->Failures().join(QLatin1Char('\n')).toStdString();
    }
    const QMap<QString, QStringList> a = describeTables(lite.connStr());
    const QMap<QString, QStringList> b = describeTables(pg.connStr());
    // Each map holds a table's described columns as "name Kind size" texts, so equal keys and
    // equal values mean equal tables, columns, kinds and sizes.
    EXPECT_EQ(a.size(), 34);
    EXPECT_EQ(a.keys(), b.keys());
    for (auto it = a.begin(); it != a.end(); ++it)
        EXPECT_EQ(it.value(), b.value(it.key())) << it.key().toStdString();
    // Spot checks of the kinds the program relies on.
    EXPECT_TRUE(a.value(QStringLiteral("ht_pact")).contains(QStringLiteral("tmoney Currency 0")));
    EXPECT_TRUE(a.value(QStringLiteral("ht_pact")).contains(QStringLiteral("vocdate Text 20")));
    EXPECT_TRUE(a.value(QStringLiteral("ht_product")).contains(QStringLiteral("minqty Float 0")));
    EXPECT_TRUE(a.value(QStringLiteral("sm_document")).contains(QStringLiteral("content Memo 0")));
    // rid is expected as the first column that sm_opr lists.
    EXPECT_EQ(a.value(QStringLiteral("sm_opr")).first(), QStringLiteral("rid Integer 0"));
}

class TableStep : public DbTest {};

// Keys as the program needs them: rid unique, the login code unique whatever
// its letter case, no constraint on keys holding orderno, money exact.
TEST_P(TableStep, KeysAndMoneyBehaveAlikeOnBothDatabases) {
    qv::ScopedScriptedServices ui;
    auto console = makeConsole(db().connStr());
    runTableStep(*console);
    ASSERT_TRUE(console->Failures().isEmpty());

    Tdpo_connect conn(db().connStr());
    const QSqlDatabase c = conn.GetConnection();
    // 'Admin' goes in first, so the next insert, with 'aDMIN', differs only in letter case and
    // must be refused.
    qv::execSql(c, QStringLiteral("insert into sm_opr (rid, orderno, code) values (1, 1, 'Admin')"));
    EXPECT_THROW(
        qv::execSql(c, QStringLiteral("insert into sm_opr (rid, orderno, code) values (2, 2, 'aDMIN')")),
        qv::DbError);
    // A second row with rid 1 is refused whatever its code.
    EXPECT_THROW(qv::execSql(c, QStringLiteral("insert into sm_opr (rid, orderno, code) values (1, 3, 'x')")),
                 qv::DbError);
    // The order exchange passes through two rows sharing one orderno.
    qv::execSql(
        c, QStringLiteral("insert into ht_company (rid, orderno, hname) values (1, 1, 'a'), (2, 1, 'a')"));
    // Duplicate orderno values are accepted in this table too.
    qv::execSql(c, QStringLiteral("insert into ht_pactapar (rid, orderno) values (1, 5), (2, 5)"));
    // Unlike ht_company above, ht_person refuses a second row with the same hname even though its
    // rid and orderno differ.
    EXPECT_THROW(
        qv::execSql(c, QStringLiteral("insert into ht_person (rid, orderno, hname) values (1, 1, 'p'), "
                                      "(2, 2, 'p')")),
        qv::DbError);
    // Dates held as text take the empty text.
    qv::execSql(c,
                QStringLiteral("insert into ht_pact (rid, orderno, vocno, voctype, vocdate, tmoney) values "
                               "(1, 1, 'v', 't', '', :m)"),
                {{QStringLiteral(":m"), QVariant::fromValue(qv::Currency::fromRaw(1234567891234LL))}});
    // The money is bound through its raw value; reading back the same raw number shows that
    // nothing passed through a floating-point type.
    const qv::RecordSetPtr rows = qv::readSql(c, QStringLiteral("select vocdate, tmoney from ht_pact"));
    EXPECT_EQ(rows->value(0).toString(), QString());
    EXPECT_EQ(rows->fieldByName(QStringLiteral("tmoney")).asCurrency().raw(), 1234567891234LL);
}

// Every column the persistence objects know exists, of a kind that holds its
// values and, for text, at least as wide as the objects allow.
TEST_P(TableStep, EveryDescriptorColumnExists) {
    qv::ScopedScriptedServices ui;
    auto console = makeConsole(db().connStr());
    runTableStep(*console);
    const QMap<QString, QStringList> tables = describeTables(db().connStr());
    // The descriptors of all six modules are checked together.
    QList<const qv::TableDesc*> descriptors =
        refdataTables() + rightsTables() + officeTables() + masterTables() + pactTables() + arapTables();
    for (const qv::TableDesc* d : descriptors) {
        ASSERT_TRUE(tables.contains(d->table)) << d->table.toStdString();
        // Keyed by the first word of each description, with the whole split list of name, kind and
        // size as the value.
        QMap<QString, QStringList> columns;
        for (const QString& c : tables.value(d->table))
            columns.insert(c.section(QLatin1Char(' '), 0, 0), c.split(QLatin1Char(' ')));
        for (const qv::ColumnDesc& c : d->columns) {
            const QString where = d->table + QLatin1Char('.') + c.name;
            // Descriptor names are lower-cased for the lookup.
            ASSERT_TRUE(columns.contains(c.name.toLower())) << where.toStdString();
            const QStringList col = columns.value(c.name.toLower());
            switch (c.kind) {
            // For example, a descr of width 255 must be described as Text of at least 255, while a
            // text of size 0 must be Memo.
            case qv::ColumnKind::Text:
                // A text without a size holds any length.
                EXPECT_EQ(col[1], c.size == 0 ? QStringLiteral("Memo") : QStringLiteral("Text"))
                    << where.toStdString();
                EXPECT_GE(col[2].toInt(), c.size) << where.toStdString();
                break;
            case qv::ColumnKind::Money:
                EXPECT_EQ(col[1], QStringLiteral("Currency")) << where.toStdString();
                break;
            case qv::ColumnKind::Float:
                EXPECT_EQ(col[1], QStringLiteral("Float")) << where.toStdString();
                break;
            // Every other kind, references among them, must be described as Integer.
            default:
                EXPECT_EQ(col[1], QStringLiteral("Integer")) << where.toStdString();
            }
        }
    }
}

// Every shipped list, sorted by any one of its text columns (as the column
// menu lets the operator do, kept with the layout), composes a statement each
// database runs: a text order names only text.
TEST_P(TableStep, EveryShippedListSortsByEachTextColumn) {
    qv::ScopedScriptedServices ui;
    auto console = makeConsole(db().connStr());
    runTableStep(*console);
    ASSERT_TRUE(console->Failures().isEmpty());
    Tdpo_connect conn(db().connStr());
    // The grid definitions come from the source program folder.
    const QDir grids(sourceProgramFolder() + QStringLiteral("/Console/RunTimeData/grid"));
    const QStringList files = grids.entryList({QStringLiteral("grd_*.txt")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        QFile f(grids.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        TDBGridQvData grid;
        grid.LoadGridDefinition(QVariant(f.readAll()));
        TDBGridColumnsQv& columns = *grid.Columns();
        for (int k = 0; k < columns.Count(); ++k) {
            // Only string and memo columns are tried. For each one, column k alone gets the flag
            // value 2 and all others 0, so the composed order names just that column.
            if (columns[k]->DataType != ftString && columns[k]->DataType != ftMemo) continue;
            for (int i = 0; i < columns.Count(); ++i)
                columns[i]->OrderFlag = i == k ? 2 : 0;
            QString sql;
            grid.GetComposedSql(sql);
            if (!sql.contains(QStringLiteral("COLLATE"))) continue; // the template orders otherwise
            // The composed statement is translated to this connection's dialect before it runs.
            EXPECT_NO_THROW(qv::readSql(conn.GetConnection(), TranslateSql(sql, conn.dialect())))
                << file.toStdString() << ": " << sql.toStdString();
        }
    }
}

// Every table goes before the scripts run, also one the scripts do not know;
// running the step again gives the same tables.
TEST_P(TableStep, DropsEveryTableAndRunsAgain) {
    qv::ScopedScriptedServices ui;
    // This table is not made by the scripts, so its absence afterwards shows that the drop takes
    // every table.
    db().exec(QStringLiteral("create table old_table (x integer)"));
    auto console = makeConsole(db().connStr());
    runTableStep(*console);
    // The second run must first drop the tables the first run made.
    runTableStep(*console);
    EXPECT_TRUE(console->Failures().isEmpty());
    const QMap<QString, QStringList> tables = describeTables(db().connStr());
    EXPECT_FALSE(tables.contains(QStringLiteral("old_table")));
    EXPECT_EQ(tables.size(), 34);
    // After a complete run the status line shows the closing text and the progress bar is back at
    // 0.
    EXPECT_EQ(console->st_init_info->text(), QStringLiteral("删除并创建表完成."));
    EXPECT_EQ(console->ProgressBar1->value(), 0);
}

// A failing script is reported, the others still run, and the run ends as a
// failure instead of the closing success message.
TEST_P(TableStep, AFailingScriptIsReportedAndTheRunFails) {
    qv::ScopedScriptedServices ui;
    QTemporaryDir folder;
    const QString scripts = QStringLiteral("Console/InitData/Sql/CreateSql");
    // The console looks for scripts in this folder below the program folder it is given.
    QDir().mkpath(folder.path() + QLatin1Char('/') + scripts);
    // sql_a is valid and sql_b misspells a keyword. SQL_c.TXT holds a comment and two statements
    // without a final semicolon, and skipped.sql does not match the script pattern.
    writeFile(folder.path() + QLatin1Char('/') + scripts + QStringLiteral("/sql_a.txt"),
              "create table a (\n rid integer not null,\n primary key (rid)\n);");
    writeFile(folder.path() + QLatin1Char('/') + scripts + QStringLiteral("/sql_b.txt"),
              "create tabel b (rid integer);");
    writeFile(folder.path() + QLatin1Char('/') + scripts + QStringLiteral("/SQL_c.TXT"),
              "-- c\ncreate table c (rid integer);\ncreate table c2 (rid integer)");
    writeFile(folder.path() + QLatin1Char('/') + scripts + QStringLiteral("/skipped.sql"),
              "create table d (x integer)");

    auto console = makeConsole(db().connStr(), folder.path());
    Tfrm_step step(console.get());
    step.FillScriptList();
    // Three scripts are listed: the .sql file is left out, and the upper-case name still matches,
    // as the third entry.
    ASSERT_EQ(step.Chk_table->count(), 3);
    EXPECT_EQ(step.Chk_table->item(2)->text(), QStringLiteral("SQL_c.TXT"));
    // Unchecking the first entry, sql_a, keeps table a from being made.
    step.Chk_table->item(0)->setCheckState(Qt::Unchecked);
    step.CreateTables(db().backend() == Backend::Sqlite ? qv::KindEmbedded : qv::KindServer);

    ASSERT_EQ(console->Failures().size(), 1);
    // The one failure is sql_b's, prefixed with its file name.
    EXPECT_TRUE(console->Failures().first().startsWith(QStringLiteral("sql_b.txt: 创建表时发生错误:")));
    // Only c and c2 remain: a was unchecked, b failed, and both statements of the c script ran.
    EXPECT_EQ(describeTables(db().connStr()).keys(),
              (QStringList{QStringLiteral("c"), QStringLiteral("c2")}));

    // The whole initialisation with that folder ends in the failure message,
    // which names the failed script and the failed administrator step.
    ui->messages.clear();
    // The messages were cleared just before, so only those of Initialize are checked.
    EXPECT_FALSE(console->Initialize());
    ASSERT_FALSE(ui->messages.isEmpty());
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("sql_b.txt")));
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("创建系统管理员时发生错误")));
    // No message carries the closing success text.
    for (const auto& m : ui->messages)
        EXPECT_FALSE(m.text.contains(QStringLiteral("初始化完成")));
}

// Without a script nothing happens, not even the drop.
TEST_P(TableStep, AnEmptyScriptFolderLeavesTheTables) {
    qv::ScopedScriptedServices ui;
    db().exec(QStringLiteral("create table kept (x integer)"));
    QTemporaryDir folder;
    auto console = makeConsole(db().connStr(), folder.path());
    runTableStep(*console);
    // With no script the table made beforehand is still there, so nothing was dropped.
    EXPECT_TRUE(describeTables(db().connStr()).contains(QStringLiteral("kept")));
}

// Instantiates every TableStep test for both databases.
QVTEST_ON_BOTH_DATABASES(TableStep);

TEST(ConsoleCreateDatabase, EmbeddedNeedsNoStatementAndTheTableStepMakesTheFile) {
    qv::ScopedScriptedServices ui;
    QTemporaryDir folder;
    const QString connStr = qv::makeConnectionString(qv::KindEmbedded, folder.path(), QString(), QString(),
                                                     QString(), QStringLiteral("qvipact"));
    auto console = makeConsole(connStr);
    EXPECT_TRUE(console->CreateDatabase(QStringLiteral("qvipact")));
    // For the embedded kind CreateDatabase shows nothing and makes no file; the file exists only
    // after the table step.
    EXPECT_TRUE(ui->messages.isEmpty());
    const QString file = qv::embeddedDatabasePath(folder.path(), QStringLiteral("qvipact"));
    EXPECT_FALSE(QFileInfo::exists(file));
    runTableStep(*console);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(describeTables(connStr).size(), 34);
}

TEST(ConsoleCreateDatabase, AnEmptyNameIsRefused) {
    qv::ScopedScriptedServices ui;
    auto console = makeConsole(pgConnStr(QStringLiteral("x")));
    // An empty name is refused with a message.
    EXPECT_FALSE(console->CreateDatabase(QString()));
    EXPECT_EQ(ui->lastText(), QStringLiteral("数据库名不能为空,请重新输入"));
}

// An existing server database is never overwritten and keeps its tables.
TEST(ConsoleCreateDatabase, AnExistingServerDatabaseIsRefusedAndKept) {
    QVTEST_REQUIRE_PG();
    qv::ScopedScriptedServices ui;
    TempDatabase pg(Backend::Postgres);
    pg.exec(QStringLiteral("create table precious (x integer)"));
    auto console = makeConsole(pg.connStr());
    EXPECT_FALSE(console->CreateDatabase(pg.name()));
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("工作站数据库已经存在,不能覆盖现有数据库！"));
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("错误!"));
    // The existing table is still there, empty as it was made.
    EXPECT_EQ(countRows(pg.connStr(), QStringLiteral("select * from precious")), 0);
    EXPECT_TRUE(describeTables(pg.connStr()).contains(QStringLiteral("precious")));
}

TEST(ConsoleCreateDatabase, AMissingServerDatabaseIsCreated) {
    QVTEST_REQUIRE_PG();
    qv::ScopedScriptedServices ui;
    // The process id makes the name unique per test process, and any database of that name is
    // dropped first.
    const QString name = QStringLiteral("qvcreate_") + QString::number(QCoreApplication::applicationPid());
    dropPgDatabase(name);
    auto console = makeConsole(pgConnStr(name));
    EXPECT_FALSE(qv::serverDatabaseExists(pgConnStr(name), name));
    EXPECT_TRUE(console->CreateDatabase(name));
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(console->st_init_info->text(), QStringLiteral("数据库创建完成."));
    // The scripted services record a wait of 1000 ms during the creation.
    EXPECT_EQ(ui->waitedMs, 1000);
    EXPECT_TRUE(qv::serverDatabaseExists(pgConnStr(name), name));
    runTableStep(*console);
    EXPECT_EQ(describeTables(pgConnStr(name)).size(), 34);
    // The database is dropped again at the end.
    dropPgDatabase(name);
}
