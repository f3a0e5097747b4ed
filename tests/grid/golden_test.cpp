// Golden files: each case of tests/data/grid/golden.json composes the SQL of a
// shipped-style definition with its conditions and compares it with
// <name>.sql. Set QVTEST_UPDATE_GOLDEN=1 to write the files anew.
#include "tests/grid/goldencases.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(GoldenSql, ComposedTextsMatchTheirFiles) {
    const bool update = qEnvironmentVariableIntValue("QVTEST_UPDATE_GOLDEN") == 1;
    const QList<gridtest::GoldenCase> cases = gridtest::goldenCases();
    ASSERT_FALSE(cases.isEmpty());
    for (const gridtest::GoldenCase& c : cases) {
        auto grid = gridtest::goldenGrid(c);
        const QString sql = grid->ComposeSql();
        const QString path = gridtest::goldenFolder() + u'/' + c.name + QStringLiteral(".sql");
        if (update) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(sql.toUtf8() + '\n');
            continue;
        }
        const QString expected = QString::fromUtf8(gridtest::readFile(path)).chopped(1);
        EXPECT_EQ(sql, expected) << c.name.toStdString();
    }
}
