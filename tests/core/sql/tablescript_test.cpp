/*
 * Checks the text helpers that turn table-creation scripts into statements and the listing that
 * finds those scripts, then holds every shipped script to the form those helpers rely on.
 * CleanAccessStatement strips "--" comments, joins lines with nothing between them, trims, and
 * removes every "dbo." owner prefix. ReplaceAll repeats a replacement without looping forever.
 * scriptStatements splits at semicolons and cleans each piece. listMatchingFiles picks files by a
 * case-blind wildcard, in upper-cased name order, and the last test reads the real scripts from
 * the source tree through it.
 */
#include "core/sql/tablescript.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Cleans a copy in place and returns it, so table rows can compare input and output directly.
QString cleaned(const char* text) {
    QString s = QString::fromUtf8(text);
    CleanAccessStatement(s);
    return s;
}

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

QString scriptFolder() {
    return qvtest::sourceProgramFolder() + QStringLiteral("/Console/") + QLatin1String(qv::kCreateSqlFolder);
}

} // namespace

TEST(CleanAccessStatement, StripsCommentsJoinsLinesAndDropsOwners) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Everything from the first "--" to the end of its line goes, and lines join with nothing
    // between them: "a--b--c\nd" keeps "a" and "d", giving "ad".
    const Case cases[] = {
        // Two lines, the first ending in a comment: joined without a separator.
        {"create table dbo.t (a integer, -- first column\n b varchar(10))",
         "create table  t (a integer,  b varchar(10))"},
        {"\r\n  select 1 -- one\r\n", "select 1"},
        {"-- only a comment\n-- and another", ""},
        {"a--b--c\nd", "ad"},
        {"\t\n x \t", "x"},
        // Every owner prefix goes, nested or not.
        {"insert into dbo.dbo.t values(1)", "insert into   t values(1)"},
        // Type names are the dialect's business, not the cleaner's.
        {"create table t (rid integer identity)", "create table t (rid integer identity)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleaned(c.in), QString::fromUtf8(c.out)) << c.in;
}

TEST(CleanAccessStatement, ReplaceAllRepeatsUntilNoneIsLeftAndAlwaysEnds) {
    // Replacing runs again on its own result until the pattern is gone: "xaaaay" becomes "xaay",
    // then "xay". A replacement that contains its own pattern is applied once, an empty pattern
    // changes nothing, and matching is case-sensitive, so "Dbo." survives.
    QString s = QStringLiteral("xaaaay");
    ReplaceAll(s, QStringLiteral("aa"), QStringLiteral("a"));
    EXPECT_EQ(s, QStringLiteral("xay"));

    s = QStringLiteral("a.b");
    ReplaceAll(s, QStringLiteral("a"), QStringLiteral("aa")); // would never end if repeated
    EXPECT_EQ(s, QStringLiteral("aa.b"));

    s = QStringLiteral("abc");
    ReplaceAll(s, QString(), QStringLiteral("x"));
    EXPECT_EQ(s, QStringLiteral("abc"));

    s = QStringLiteral("Dbo.t dbo.u");
    ReplaceAll(s, QStringLiteral("dbo."), QStringLiteral(" "));
    EXPECT_EQ(s, QStringLiteral("Dbo.t  u"));
}

TEST(ScriptStatements, SplitsAtSemicolonsAndSkipsEmptyPieces) {
    const QString script =
        QStringLiteral("-- header\ncreate table a (\n  x integer\n);\n\n;create index i on a (x);\n");
    // The header comment goes, the table's lines join with their indentation kept, and the empty
    // piece between the two semicolons is dropped.
    EXPECT_EQ(qv::scriptStatements(script), (QStringList{QStringLiteral("create table a (  x integer)"),
                                                         QStringLiteral("create index i on a (x)")}));
    // A script made only of blanks, comments and semicolons yields no statements.
    EXPECT_TRUE(qv::scriptStatements(QStringLiteral(" ; -- nothing\n;")).isEmpty());
    EXPECT_TRUE(qv::scriptStatements(QString()).isEmpty());
}

TEST(ListMatchingFiles, MatchesIgnoringCaseInAFixedOrder) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString d = tmp.path() + QLatin1Char('/');
    for (const char* name :
         {"sql_b.txt", "SQL_a.TXT", "sqlc.txt", "other.txt", "sql_d.sql", ".sql_hidden.txt"})
        touch(d + QString::fromUtf8(name));
    // Only files count: the folder named like a match, the hidden file and the ".sql" file are all
    // left out.
    QDir(d).mkdir(QStringLiteral("sql_dir.txt"));
    // Upper-cased order puts "SQLC" before "SQL_", as the original's listings did.
    EXPECT_EQ(
        qv::listMatchingFiles(d, QStringLiteral("sql*.txt")),
        (QStringList{QStringLiteral("sqlc.txt"), QStringLiteral("SQL_a.TXT"), QStringLiteral("sql_b.txt")}));
    EXPECT_TRUE(qv::listMatchingFiles(d + QStringLiteral("missing"), QStringLiteral("*")).isEmpty());

    // These are created out of order, so the result cannot depend on creation order; non-ASCII
    // names match as well.
    touch(d + QStringLiteral("业务功能_02.txt"));
    touch(d + QStringLiteral("业务功能_01.txt"));
    EXPECT_EQ(qv::listMatchingFiles(d, QStringLiteral("业务功能_*.txt")),
              (QStringList{QStringLiteral("业务功能_01.txt"), QStringLiteral("业务功能_02.txt")}));
}

// Every shipped script keeps to the rules the joining of lines imposes, and
// creates exactly one table, with its primary key on rid.
TEST(ShippedTableScripts, KeepTheJoiningRulesAndCreateOneTableEach) {
    const QStringList names = qv::listMatchingFiles(scriptFolder(), QLatin1String(qv::kCreateSqlPattern));
    // A floor on the count keeps an empty or wrong folder from passing every later check with
    // nothing to check.
    ASSERT_GE(names.size(), 30);
    // Captures the table name and the body between the outer parentheses of a cleaned statement.
    static const QRegularExpression createTable(QStringLiteral("^create table (\\w+) \\((.*)\\)$"),
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression wordEnd(QStringLiteral("\\w$"));
    static const QRegularExpression wordStart(QStringLiteral("^\\w"));
    QStringList tables;
    for (const QString& name : names) {
        QFile f(scriptFolder() + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_FALSE(text.contains(QLatin1Char('\''))) << "literals in " << name.toStdString();
        // No line ends in a word whose statement goes on with a word on the next line.
        for (const QString& piece : text.split(QLatin1Char(';'))) {
            QStringList lines = piece.split(QLatin1Char('\n'));
            for (QString& l : lines)
                l = l.left(l.indexOf(QLatin1String("--")) < 0 ? l.size() : l.indexOf(QLatin1String("--")))
                        .trimmed();
            lines.removeAll(QString());
            for (int i = 0; i + 1 < lines.size(); ++i)
                EXPECT_FALSE(wordEnd.match(lines[i]).hasMatch() && wordStart.match(lines[i + 1]).hasMatch())
                    << name.toStdString() << ": " << lines[i].toStdString();
        }
        const QStringList statements = qv::scriptStatements(text);
        int creates = 0;
        for (const QString& s : statements) {
            const QRegularExpressionMatch m = createTable.match(s);
            if (!m.hasMatch()) {
                EXPECT_TRUE(s.startsWith(QLatin1String("create unique index ")) ||
                            s.startsWith(QLatin1String("create index ")))
                    << s.toStdString();
                continue;
            }
            ++creates;
            tables << m.captured(1);
            EXPECT_EQ(name, QStringLiteral("sql_") + m.captured(1) + QStringLiteral(".txt"));
            // Joining keeps indentation, so the body begins with the rid line exactly as the
            // script indents it.
            EXPECT_TRUE(m.captured(2).startsWith(QLatin1String("    rid integer not null,")))
                << s.toStdString();
            EXPECT_TRUE(m.captured(2).endsWith(QLatin1String("primary key (rid)"))) << s.toStdString();
        }
        EXPECT_EQ(creates, 1) << name.toStdString();
    }
    // Each file holds one table, so equal counts after removing duplicates mean no two files
    // create the same table.
    tables.removeDuplicates();
    EXPECT_EQ(tables.size(), names.size());
}
