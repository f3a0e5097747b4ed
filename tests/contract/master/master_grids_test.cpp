// The shipped list definitions of the master windows and selection dialogs,
// run on both databases: only the table's own columns (so an exported list
// imports back onto its rows), every one a condition, keys and coded columns
// compared whole and free text anywhere, and typed text that stays data.
#include "master_fixture.h"

#include "core/files/ufo_QvDbGrid.h"
#include "core/records/variant.h"
#include "core/utl_public.h"
#include "grid/dbgridqvdata.h"
#include "tests/support/testenv.h"

#include <QFile>

using namespace mtest;

class MasterGridsTest : public MasterTest {
protected:
    // A grid with the shipped definition of `file` ("grd_ht_company_mtn.txt").
    std::unique_ptr<TDBGridQvData> grid(const QString& file) {
        QFile f(qvtest::sourceProgramFolder() + QStringLiteral("/Console/RunTimeData/grid/") + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        auto g = std::make_unique<TDBGridQvData>();
        QString error;
        QObject::connect(g.get(), &TDBGridQvData::OnXMLInitError, [&](const QString& m) { error = m; });
        g->LoadGridDefinition(QVariant(f.readAll()));
        EXPECT_EQ(error, QString()) << file.toStdString();
        return g;
    }

    // The values of one grid field ("ht_company_hname") over the rows the
    // grid lists after its composed query ran.
    QStringList listed(TDBGridQvData& g, const QString& field) {
        QString sql;
        g.GetComposedSql(sql);
        QVariant rows;
        EXPECT_TRUE(RunGridQuery(env(), sql, rows)) << sql.toStdString();
        g.ClearData();
        g.LoadRecordset(rows);
        QStringList out;
        const qv::RecordSetPtr rs = g.GetRecordset();
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->value(field).toString();
        return out;
    }
};
QVTEST_ON_BOTH_DATABASES(MasterGridsTest);

// Each file names exactly the table's columns, in table order, each with a
// condition; the import's rule (text after the last "_") gives back the column.
TEST_P(MasterGridsTest, FilesCarryTheTablesColumns) {
    for (const qv::TableDesc* t : masterTables()) {
        for (const char* kind : {"mtn", "sel"}) {
            const QString file = QStringLiteral("grd_%1_%2.txt").arg(t->table, QLatin1String(kind));
            SCOPED_TRACE(file.toStdString());
            const auto g = grid(file);
            ASSERT_EQ(g->Columns()->Count(), t->columns.size());
            for (int i = 0; i < t->columns.size(); ++i) {
                const TColumnQv* c = (*g->Columns())[i];
                EXPECT_EQ(c->FieldName(), (t->table + QLatin1Char('_') + t->columns.at(i).name).toLower());
                EXPECT_EQ(TextAfterLastUnderscore(c->FieldName()), t->columns.at(i).name.toLower());
                EXPECT_TRUE(c->QueryWhere.contains(QStringLiteral("$Columnparam"))) << c->FieldName().toStdString();
            }
        }
    }
}

// Keys and coded columns match whole, free text anywhere; a quote typed as a
// condition, a search text or the selection's kind is matched as itself; a
// key that is no number matches nothing; the list follows the display order.
TEST_P(MasterGridsTest, ConditionsOnBothDatabases) {
    const QString name = QStringLiteral("ht_company_hname");
    add(companyStack(), bag({{"hname", QStringLiteral("甲'乙")}, {"comptype", QStringLiteral("客户")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("甲丙")}, {"comptype", QStringLiteral("供应商")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("乙")}, {"comptype", QStringLiteral("客户")},
                             {"hstate", QStringLiteral("关闭")}}));
    exec(QStringLiteral("update ht_company set orderno=0 where rid=3"));

    const auto g = grid(QStringLiteral("grd_ht_company_mtn.txt"));
    EXPECT_EQ(listed(*g, name), (QStringList{QStringLiteral("乙"), QStringLiteral("甲'乙"), QStringLiteral("甲丙")}));
    struct Case {
        const char* column;
        QVariant value;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"hname", QStringLiteral("甲"), {QStringLiteral("甲'乙"), QStringLiteral("甲丙")}},
        {"hname", QStringLiteral("甲'乙"), {QStringLiteral("甲'乙")}},
        {"comptype", QStringLiteral("客户"), {QStringLiteral("乙"), QStringLiteral("甲'乙")}},
        {"comptype", QStringLiteral("客"), {}},
        {"rid", 2, {QStringLiteral("甲丙")}},
        {"rid", QStringLiteral("1 or 1=1"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        g->ClearConditions();
        g->SetColumnParam(QStringLiteral("ht_company_") + QLatin1String(c.column), c.value);
        EXPECT_EQ(listed(*g, name), c.expected);
    }

    // The selection's opening query: customers not closed, the typed text anywhere.
    const auto sel = grid(QStringLiteral("grd_ht_company_sel.txt"));
    sel->FixedWhere = QStringLiteral("ht_company.comptype='客户' AND ht_company.hstate<>'关闭'");
    sel->SetBlurText(QStringLiteral("'"));
    EXPECT_EQ(listed(*sel, name), QStringList{QStringLiteral("甲'乙")});
    sel->SetBlurText(QStringLiteral("丙"));
    EXPECT_EQ(listed(*sel, name), QStringList{});
}

// On every file of the three tables a name holding a quote is found by the
// name condition and by the search text.
TEST_P(MasterGridsTest, QuotedNamesOnEveryFile) {
    for (const Stack* s : {&companyStack(), &personStack(), &productStack()}) {
        const QString table = QString::fromLatin1(s->name);
        add(*s, bag({{"hname", QStringLiteral("O'Neil")}, {"hcode", QStringLiteral("C'1")}}));
        for (const char* kind : {"mtn", "sel"}) {
            SCOPED_TRACE(table.toStdString() + kind);
            const auto g = grid(QStringLiteral("grd_%1_%2.txt").arg(table, QLatin1String(kind)));
            g->SetColumnParam(table + QStringLiteral("_hname"), QStringLiteral("o'n"));
            EXPECT_EQ(listed(*g, table + QStringLiteral("_hname")), QStringList{QStringLiteral("O'Neil")});
            g->ClearConditions();
            g->SetBlurText(QStringLiteral("'nei"));
            EXPECT_EQ(listed(*g, table + QStringLiteral("_hname")), QStringList{QStringLiteral("O'Neil")});
        }
    }
}

// A list sorted by 名称 (the column menu's 升序 or 降序, kept with the
// layout) comes from either database in pinyin order, a missing name first,
// digits before Chinese, Latin letters without regard to case.
TEST_P(MasterGridsTest, NameOrderFromTheDatabaseIsPinyin) {
    for (const char* n : {"乙", "abc", "甲", "123", "ABD", "北京", "丙", "安徽", "张小", "章", "张三"})
        add(companyStack(), bag({{"hname", QString::fromUtf8(n)}}));
    exec(QStringLiteral("insert into ht_company (rid, orderno) values (100, 100)"));
    const QString name = QStringLiteral("ht_company_hname");
    const QStringList pinyin = {QString(),
                                QStringLiteral("123"),
                                QStringLiteral("安徽"),
                                QStringLiteral("北京"),
                                QStringLiteral("丙"),
                                QStringLiteral("甲"),
                                QStringLiteral("乙"),
                                QStringLiteral("张三"),
                                QStringLiteral("张小"),
                                QStringLiteral("章"),
                                QStringLiteral("abc"),
                                QStringLiteral("ABD")};
    const auto g = grid(QStringLiteral("grd_ht_company_mtn.txt"));
    for (const int flag : {2, 1}) {
        for (int i = 0; i < g->Columns()->Count(); ++i) {
            TColumnQv* c = (*g->Columns())[i];
            c->OrderFlag = c->FieldName() == name ? flag : 0;
        }
        QString sql;
        g->GetComposedSql(sql);
        QVariant result;
        ASSERT_TRUE(RunGridQuery(env(), sql, result)) << sql.toStdString();
        QStringList order;
        const qv::RecordSetPtr rows = qv::recordSetFrom(result);
        for (rows->first(); !rows->eof(); rows->next())
            order << (qv::isNull(rows->value(name)) ? QString() : rows->value(name).toString());
        EXPECT_EQ(order, flag == 2 ? pinyin : QStringList(pinyin.rbegin(), pinyin.rend()))
            << sql.toStdString();
    }
}
