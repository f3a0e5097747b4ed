// The schema-update step of the login, on both databases: a database made by
// the scripts of an earlier version gets what it lacks, once.
#include "core/records/variant.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/schemaupdate.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"
#include "core/sql/tablescript.h"
#include "core/sql/utl_sql.h"
#include "tests/support/dbfixture.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace qv;

namespace {

// Both the database built for a test and the update read this same folder, so each test's update
// compares a schema with the scripts that made it.
QString shippedScripts() {
    return qvtest::sourceProgramFolder() + QStringLiteral("/Console/") + QLatin1String(kCreateSqlFolder);
}

// The orderno indexes came with the schema-update step: the scripts before it
// are the shipped ones without them.
bool addedLater(const QString& statement) {
    // Only plain indexes match, since "create unique index" does not start with "create index ".
    // The third word is the index name: "create index ix_ht_company_orderno on ht_company
    // (orderno)" gives "ix_ht_company_orderno", which contains "_orderno".
    return statement.startsWith(QLatin1String("create index ")) &&
           statement.section(QLatin1Char(' '), 2, 2).contains(QLatin1String("_orderno"));
}

// Each helper opens its own Tdpo_connect from the fixture's connection string and drops it on
// return, so the helpers need no shared connection state.
class SchemaUpdateTest : public qvtest::DbTest {
protected:
    // Runs the scripts of a folder, leaving out the statements `skip` names
    // and running the others as `edit` makes them; the statements left out.
    QStringList makeDatabase(const QString& folder, const std::function<bool(const QString&)>& skip,
                             const std::function<QString(const QString&)>& edit = {}) {
        // The folder is joined to each file name with no separator between them, so it must end in
        // one, as the temporary folder of the third test does.
        Tdpo_connect c(db().connStr());
        QStringList skipped;
        for (const QString& name : listMatchingFiles(folder, QLatin1String(kCreateSqlPattern))) {
            QFile f(folder + name);
            // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions that
            // return void.
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            for (const QString& s : scriptStatements(QString::fromUtf8(f.readAll()))) {
                // The edit is applied only to statements that run, and before dialect translation,
                // so it works on the script's own text. Skipped statements are returned in script
                // order.
                if (skip(s))
                    skipped << s;
                else
                    execSql(c.GetConnection(), TranslateSql(edit ? edit(s) : s, c.dialect()));
            }
        }
        return skipped;
    }
    // Names are lowercased here and in indexName, so a server that reports names in another case
    // still matches.
    QSet<QString> indexNames() {
        Tdpo_connect c(db().connStr());
        QSet<QString> names;
        const RecordSetPtr rs = readSql(c.GetConnection(), c.dialect().indexNamesSql());
        for (rs->first(); !rs->eof(); rs->next())
            names.insert(rs->value(0).toString().toLower());
        return names;
    }
    // Callers read value() straight away, taking whatever row readSql leaves current.
    RecordSetPtr query(const QString& sql) {
        Tdpo_connect c(db().connStr());
        return readSql(c.GetConnection(), sql);
    }
    static QString indexName(const QString& statement) {
        // "create unique index ux_t_doc_hname on t_doc (hname)" starts with "create unique", so
        // the text from the fourth word on is taken. Its first word is "ux_t_doc_hname".
        return statement.section(QLatin1Char(' '), statement.startsWith(QLatin1String("create unique")) ? 3 : 2, -1)
            .section(QLatin1Char(' '), 0, 0)
            .toLower();
    }
};
// The tests switch on isPg() between PostgreSQL and SQLite statements, so this fixture runs on
// both kinds of database.
QVTEST_ON_BOTH_DATABASES(SchemaUpdateTest);

TEST_P(SchemaUpdateTest, ADatabaseOfEarlierScriptsGetsTheMissingIndexesOnce) {
    const QStringList missing = makeDatabase(shippedScripts(), addedLater);
    // Guards the filter itself: if the shipped index names stopped matching addedLater, nothing
    // would be missing and the test would prove nothing.
    ASSERT_GE(missing.size(), 30);
    // An existing row, checked again after the update, shows that adding indexes keeps the data.
    db().exec(QStringLiteral("insert into ht_company(rid,orderno,hname) values(1,1,'甲')"));
    for (const QString& s : missing)
        EXPECT_FALSE(indexNames().contains(indexName(s))) << s.toStdString();

    const SchemaUpdate first = updateSchema(db().connStr(), shippedScripts());
    EXPECT_EQ(first.failure, QString());
    // Compared as sets: the update may run its statements in another order than the scripts list
    // them.
    EXPECT_EQ(QSet<QString>(first.statements.begin(), first.statements.end()),
              QSet<QString>(missing.begin(), missing.end()));
    const QSet<QString> names = indexNames();
    for (const QString& s : missing)
        EXPECT_TRUE(names.contains(indexName(s))) << s.toStdString();
    EXPECT_EQ(query(QStringLiteral("select hname from ht_company"))->value(0).toString(), QStringLiteral("甲"));

    // Nothing missing: nothing to run, nothing written.
    const SchemaUpdate second = updateSchema(db().connStr(), shippedScripts());
    // On the second run every index already exists, so no statement is run or reported.
    EXPECT_EQ(second.failure, QString());
    EXPECT_EQ(second.statements, QStringList());
    EXPECT_EQ(indexNames(), names);
}

// The documents' category came with the document window: a document table
// without it gets the column; its documents have no category.
TEST_P(SchemaUpdateTest, ADocumentTableOfEarlierScriptsGetsItsCategory) {
    // Removes the category column, with its leading whitespace and trailing comma, from every
    // statement. The single alter expected below means only sm_document's script has it.
    const QRegularExpression column(QStringLiteral("\\s*hkind varchar\\(200\\),"));
    makeDatabase(shippedScripts(), [](const QString&) { return false; },
                 [&](const QString& s) { return QString(s).remove(column); });
    // A document that exists before the update, to show how existing rows receive the new column.
    db().exec(QStringLiteral("insert into sm_document(rid,orderno,fno,usedcnt) values(1,1,'WD1',0)"));

    const SchemaUpdate update = updateSchema(db().connStr(), shippedScripts());
    EXPECT_EQ(update.failure, QString());
    EXPECT_EQ(update.statements,
              QStringList{QStringLiteral("alter table sm_document add column hkind varchar(200)")});
    const RecordSetPtr row = query(QStringLiteral("select fno, hkind from sm_document"));
    ASSERT_EQ(row->recordCount(), 1);
    EXPECT_EQ(row->value(0).toString(), QStringLiteral("WD1"));
    // toString gives an empty string for null too, so this accepts a null or an empty category.
    // Contrast the third test, which rules out null.
    EXPECT_EQ(row->value(1).toString(), QString());
}

TEST_P(SchemaUpdateTest, MissingColumnsAreAddedWithTheirDefaultsAndMissingTablesLeftAlone) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // WriteOnly truncates, so the second write replaces the first script. ASSERT is allowed
    // because the lambda returns void.
    auto write = [&](const QString& name, const char* text) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("sql_t_doc.txt"), "create table t_doc (\n"
                                           "    rid integer not null,\n"
                                           "    orderno integer,\n"
                                           "    hname varchar(20),\n"
                                           "    primary key (rid)\n"
                                           ");\n"
                                           "create unique index ux_t_doc_hname on t_doc (hname);\n");
    write(QStringLiteral("sql_t_other.txt"), "create table t_other (\n"
                                             "    rid integer not null,\n"
                                             "    primary key (rid)\n"
                                             ");\n");
    // t_other is never created, so the update meets a table the database lacks.
    makeDatabase(folder, [](const QString& s) { return s.contains(QLatin1String("t_other")); });
    db().exec(QStringLiteral("insert into t_doc(rid,orderno,hname) values(1,1,'a')"));

    // The next version's script: two more columns and an index.
    write(QStringLiteral("sql_t_doc.txt"), "create table t_doc (\n"
                                           "    rid integer not null,\n"
                                           "    orderno integer,\n"
                                           "    hname varchar(20),\n"
                                           "    hkind varchar(200) default '',\n"
                                           "    credit numeric(19,4) default 0,\n"
                                           "    primary key (rid)\n"
                                           ");\n"
                                           "create unique index ux_t_doc_hname on t_doc (hname);\n"
                                           "create index ix_t_doc_orderno on t_doc (orderno);\n");
    const SchemaUpdate update = updateSchema(db().connStr(), folder);
    EXPECT_EQ(update.failure, QString());
    // Columns come in declaration order, then the new index. Each column definition is reused as
    // it stands after "add column". The unchanged unique index is not repeated.
    EXPECT_EQ(update.statements,
              (QStringList{QStringLiteral("alter table t_doc add column hkind varchar(200) default ''"),
                           QStringLiteral("alter table t_doc add column credit numeric(19,4) default 0"),
                           QStringLiteral("create index ix_t_doc_orderno on t_doc (orderno)")}));
    const RecordSetPtr row = query(QStringLiteral("select hname, hkind, credit from t_doc"));
    ASSERT_EQ(row->recordCount(), 1);
    EXPECT_EQ(row->value(1).toString(), QString());
    // The column's default fills the existing row: an empty text, not null, and a zero amount.
    EXPECT_FALSE(isNull(row->value(1)));
    EXPECT_EQ(row->value(2).toDouble(), 0.0);
    EXPECT_TRUE(indexNames().contains(QStringLiteral("ix_t_doc_orderno")));
    Tdpo_connect c(db().connStr());
    // A table missing altogether is not created by the update.
    EXPECT_FALSE(c.GetTableNames().contains(QStringLiteral("t_other"), Qt::CaseInsensitive));
    // A second update of the same database finds nothing left to add.
    EXPECT_EQ(updateSchema(db().connStr(), folder).statements, QStringList());
}

TEST_P(SchemaUpdateTest, ADatabaseThatCannotBeWrittenIsLeftAsItWasAndStillReads) {
    const QStringList missing = makeDatabase(shippedScripts(), addedLater);
    const QSet<QString> before = indexNames();
    {
        Tdpo_connect c(db().connStr());
        // As a read-only installation: every write of this connection is refused.
        execBatch(c.GetConnection(), isPg() ? QStringLiteral("SET default_transaction_read_only = on")
                                            : QStringLiteral("PRAGMA query_only = ON"));
        // The update gets the same connection, so the writes it tries are refused.
        const SchemaUpdate update = updateSchema(c, shippedScripts());
        EXPECT_FALSE(update.failure.isEmpty());
        // Even on failure, every missing index statement is listed as attempted.
        EXPECT_EQ(update.statements.size(), missing.size());
        // The failure leaves no transaction open, and the connection still reads afterwards.
        EXPECT_FALSE(c.InTransaction());
        EXPECT_EQ(readSql(c.GetConnection(), QStringLiteral("select count(*) from sm_opr"))->value(0).toInt(), 0);
        // Turns writing back on for this connection before it goes out of scope.
        execBatch(c.GetConnection(), isPg() ? QStringLiteral("RESET default_transaction_read_only")
                                            : QStringLiteral("PRAGMA query_only = OFF"));
    }
    // None of the refused indexes appear afterwards.
    EXPECT_EQ(indexNames(), before);
}

} // namespace
