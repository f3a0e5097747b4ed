// The import written a batch at a time against the same import written row
// by row: for each scenario two fresh databases get the same rows, one
// imports through the batches (falling back to the rows where a batch cannot
// stand for them), the other through the operation alone; every table the
// import touches, the outcome and the staged rows left must be the same.
#include "tests/sysmgmt/refdata/refdata_fixture.h"

#include "core/records/recordset.h"
#include "core/records/variant.h"
#include "core/sql/dbcause.h"
#include "core/sql/dbcreate.h"
#include "sysmgmt/refdata/entity/entity_ops.h"
#include "sysmgmt/refdata/entity/importbatch.h"
#include "sysmgmt/refdata/entity/importrows.h"
#include "sysmgmt/refdata/tables/sm_datadic.h"

#include <functional>

using namespace rdtest;

namespace {

// Keyed by orderno and name as the counterparties are, with dictionary
// columns and money.
const qv::TableDesc& firmTable() {
    static const qv::TableDesc t = [] {
        qv::TableDesc d(QStringLiteral("imp_firm"), QStringLiteral("导入单位"));
        d.text(QStringLiteral("hname"), QStringLiteral("名称"), 12)
            .text(QStringLiteral("kind"), QStringLiteral("类型"), 10)
            .text(QStringLiteral("area"), QStringLiteral("地域"), 10)
            .money(QStringLiteral("credit"), QStringLiteral("信用额度"))
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 300)
            .key({QStringLiteral("orderno"), QStringLiteral("hname")})
            .dictionary({{QStringLiteral("kind"), QStringLiteral("单位类型")},
                         {QStringLiteral("area"), QStringLiteral("地域")}});
        return d;
    }();
    return t;
}

// Keyed by a case-blind code and a name, orderno outside the key, a firm
// checked on every import.
const qv::TableDesc& contactTable() {
    static const qv::TableDesc t = [] {
        qv::TableDesc d(QStringLiteral("imp_contact"), QStringLiteral("导入联系人"));
        d.text(QStringLiteral("code"), QStringLiteral("编码"), 10)
            .text(QStringLiteral("hname"), QStringLiteral("名称"), 12)
            .reference(QStringLiteral("firm"), QStringLiteral("单位"))
            .text(QStringLiteral("duty"), QStringLiteral("职务"), 10)
            .key({QStringLiteral("code"), QStringLiteral("hname")})
            .caseBlind(QStringLiteral("code"))
            .dictionary({{QStringLiteral("duty"), QStringLiteral("职务")}});
        d.referenceChecks = {
            {QStringLiteral("firm"), QStringLiteral("imp_firm"), QStringLiteral("导入单位")}};
        return d;
    }();
    return t;
}

// Keyed by the orderno it is given, a firm checked only when one is named.
const qv::TableDesc& feeTable() {
    static const qv::TableDesc t = [] {
        qv::TableDesc d(QStringLiteral("imp_fee"), QStringLiteral("导入费用"));
        d.integer(QStringLiteral("vocno"), QStringLiteral("单号"))
            .text(QStringLiteral("feetype"), QStringLiteral("费用类型"), 10)
            .money(QStringLiteral("amount"), QStringLiteral("金额"))
            .key({QStringLiteral("orderno")});
        d.insertKeepsOrderno = true;
        d.dictImportColumns = {{QStringLiteral("feetype"), QStringLiteral("费用类型")}};
        d.referenceChecks = {
            {QStringLiteral("vocno"), QStringLiteral("imp_firm"), QStringLiteral("导入单位"), true}};
        return d;
    }();
    return t;
}

const QString kNull = QStringLiteral("∅"); // a staged cell without a value

struct Scenario {
    const char* name;
    const qv::TableDesc& (*table)();
    // Run on each database before the import (its env).
    std::function<void(const QVariant& env)> seed;
    QStringList fields; // the staged fields, after the table's name and "_"
    QList<QStringList> rows;
    int batch = 3;
    int rowByRow = 0; // rows the operation writes itself: those of the batches that cannot go whole
};

int call(int r, const QString& what) {
    if (r != 1) ADD_FAILURE() << "seed step failed: " << what.toStdString();
    return r;
}

void insert(const QVariant& env, const qv::TableDesc& t,
            std::initializer_list<std::pair<QString, QVariant>> v) {
    Out o;
    call(qv::entity::Insert(t, env, bag(v), o.code, o.msg, o.result), o.msg);
}

void sql(const QVariant& env, const QString& text) {
    Tdpo_connect c(TQvParameters(env).GetParam(QStringLiteral("DBconnStr")).toString());
    qv::execSql(c.GetConnection(), text);
}

// Four firms, the second and fourth exchanged, the fourth deleted: the
// highest orderno (4) sits below the highest rid (3) no more.
void exchangedFirms(const QVariant& env) {
    for (const char* n : {"甲", "乙", "丙", "丁"})
        insert(env, firmTable(), {{"hname", QString::fromUtf8(n)}, {"kind", "客户"}});
    Out o;
    int o1 = 0, o2 = 0;
    call(qv::entity::ExchgOrdNo(firmTable(), env, 2, 4, o1, o2, o.code, o.msg, o.result), o.msg);
    call(qv::entity::Delete(firmTable(), env, 4, o.code, o.msg, o.result), o.msg);
}

// Two firms to name and three contacts, the first and third exchanged and
// the third deleted: rid 1 holds the highest orderno.
void contacts(const QVariant& env) {
    insert(env, firmTable(), {{"hname", "甲"}});
    insert(env, firmTable(), {{"hname", "乙"}});
    for (const char* c : {"a1", "b2", "c3"})
        insert(env, contactTable(),
               {{"code", QString::fromUtf8(c)}, {"hname", "张"}, {"firm", 1}, {"duty", "经理"}});
    Out o;
    int o1 = 0, o2 = 0;
    call(qv::entity::ExchgOrdNo(contactTable(), env, 1, 3, o1, o2, o.code, o.msg, o.result), o.msg);
    call(qv::entity::Delete(contactTable(), env, 3, o.code, o.msg, o.result), o.msg);
}

const QString kLong = QStringLiteral("名称太长太长太长太长太长太长");

QList<Scenario> scenarios() {
    const QStringList firm{"hname", "kind", "area", "credit", "remark"};
    const QStringList contact{"code", "hname", "firm", "duty"};
    const QStringList fee{"orderno", "vocno", "feetype", "amount"};
    const auto known = [](const QVariant& env) {
        sql(env, QStringLiteral("insert into sm_datadic_desc (rid, orderno, datadictype, name) values "
                                "(3, 5, '地域', '北京'), (7, 0, '单位类型', '客户')"));
    };
    return {
        {"NewKeysAndDictionaryValues",
         firmTable,
         known,
         firm,
         {{"A", "客户", "北京", "100.5", ""},
          {"B", "供应商", "", "0.0001", kNull},
          {"C", "客户", "上海", kNull, "😀 and a remark"},
          {"D", "", "北京", "12345678901.2345", "x"},
          {"E", "客户", "上海", "-3", ""},
          {"F", kNull, "广州", "", ""},
          {"G", "个人", "广州", "1", QString(250, QLatin1Char('r'))}},
         3,
         0},
        {"KeysRepeatedInTheFileAndAcrossBatches",
         contactTable,
         contacts,
         contact,
         {{"x1", "王", "1", "经理"},
          {"X1", "王", "2", "主任"},
          {"y2", "李", "1", ""},
          {"x1", "王", "1", "职员"},
          {"z3", "赵", "2", "职员"},
          {"Y2", "李", "2", "经理"},
          {"q9", "孙", "1", kNull}},
         3,
         0},
        {"KeysInTheTableBecomeUpdates",
         contactTable,
         contacts,
         contact,
         // An update sets orderno to 0 (the file has none): the highest
         // orderno goes with it, and the next new row's follows.
         {{"A1", "张", "2", "主任"},
          {"n1", "新", "1", "经理"},
          {"B2", "张", "1", ""},
          {"n2", "新", "2", "经理"}},
         2,
         0},
        {"OrdersAfterExchangeAndDelete",
         firmTable,
         exchangedFirms,
         firm,
         {{"戊", "客户", "北京", "1", ""},
          {"戊", "客户", "北京", "2", ""},
          {"己", "客户", "北京", "2", ""},
          {"戊", "供应商", "", "3", ""}},
         2,
         0},
        {"FileWithOrdernos",
         firmTable,
         exchangedFirms,
         QStringList{"orderno"} + firm,
         // (4, 乙) and (3, 丙) are there; (9, 甲) is not and gets a new orderno.
         {{"4", "乙", "供应商", "上海", "5", ""},
          {"9", "甲", "客户", "", "6", ""},
          {"3", "丙", "", "北京", "7", ""},
          {"0", "庚", "客户", "北京", "8", ""}},
         3,
         0},
        {"RefusedFirstInABatch",
         firmTable,
         known,
         firm,
         {{"A", "客户", "北京", "1", ""}, {"B", "客户", "北京", "1", ""}, {kLong, "客户", "北京", "1", ""}},
         2,
         1},
        {"RefusedInTheMiddle",
         firmTable,
         known,
         firm,
         {{"A", "客户", "北京", "1", ""}, {kLong, "客户", "北京", "1", ""}, {"C", "客户", "北京", "1", ""}},
         3,
         2},
        {"RefusedLastInABatch",
         firmTable,
         known,
         firm,
         {{"A", "客户", "北京", "1", ""},
          {"B", "客户", "新区", "1", ""},
          {"C", "客户", "很长很长很长很长很长的地域", "1", ""}},
         3,
         3},
        {"RefusedInTheSecondBatch",
         firmTable,
         known,
         firm,
         {{"A", "客户", "北京", "1", ""},
          {"B", "客户", "北京", "1", ""},
          {"C", "客户", "北京", "1", ""},
          {"D", "客户", "新区", "1", ""},
          {"E", "客户", "上海", "1", "x"},
          {"F", "客户太长的类型名称再长", "北京", "1", ""}},
         3,
         3},
        {"ReferenceNotFound",
         contactTable,
         contacts,
         contact,
         {{"m1", "周", "1", "经理"}, {"m2", "吴", "5", "经理"}, {"m3", "郑", "2", "经理"}},
         3,
         2},
        {"ReferenceMissing",
         contactTable,
         contacts,
         contact,
         {{"m1", "周", "1", "经理"}, {"m2", "吴", kNull, "经理"}},
         3,
         2},
        {"OrdernoKeptAndImportOnlyReference",
         feeTable,
         [](const QVariant& env) {
             insert(env, firmTable(), {{"hname", "甲"}});
         },
         fee,
         {{"1", "0", "运费", "10.5"},
          {"2", "1", "运费", "20"},
          {"1", "1", "杂费", "30"},
          {"5", kNull, "", "1"},
          {"3", "7", "运费", "1"}},
         2,
         1},
        {"TwoHoldersOfOneKey",
         firmTable,
         [](const QVariant& env) {
             sql(env, QStringLiteral(
                          "insert into imp_firm (rid, orderno, hname, kind, area, credit, remark) values "
                          "(1, 0, '双', '', '', 0, ''), (2, 0, '双', '', '', 0, '')"));
         },
         QStringList{"orderno"} + firm,
         {{"0", "单", "客户", "", "1", ""}, {"0", "双", "客户", "", "1", ""}},
         2,
         2},
        {"LettersWithCaseBeyondAscii",
         contactTable,
         contacts,
         contact,
         {{"É1", "周", "1", "经理"}, {"é1", "周", "2", "经理"}, {"ｍ1", "吴", "1", "经理"}},
         3,
         3},
        {"BadNumberInAReference",
         contactTable,
         contacts,
         contact,
         {{"m1", "周", "1", "经理"}, {"m2", "吴", "x", "经理"}},
         2,
         2},
    };
}

QStringList dumpRows(const qv::RecordSet& rs) {
    QStringList out;
    const qv::RecordSetPtr copy = rs.copy();
    for (copy->first(); !copy->eof(); copy->next()) {
        QStringList cells;
        for (int f = 0; f < copy->fieldCount(); ++f) {
            const QVariant v = copy->value(f);
            cells << (qv::isEmptyValue(v) && !(v.typeId() == QMetaType::QString) ? kNull : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class ImportBatchTest : public qvtest::DbTest {
protected:
    void SetUp() override {
        qvtest::DbTest::SetUp();
        if (IsSkipped()) return;
        rowDb_ = std::make_unique<qvtest::TempDatabase>(GetParam());
        for (const QString& cs : {db().connStr(), rowDb_->connStr()}) {
            Tdpo_connect c(cs);
            QList<const qv::TableDesc*> tables = refdataTables();
            tables << &firmTable() << &contactTable() << &feeTable();
            for (const qv::TableDesc* t : tables)
                for (const QString& s : qv::createTableStatements(*t, qv::SqlDialect::of(c.GetConnection())))
                    qv::execSql(c.GetConnection(), s);
        }
    }

    static QVariant envOf(const QString& cs) { return bag({{QStringLiteral("DBconnStr"), cs}}); }

    static QStringList dump(const QString& cs, const QString& table) {
        Tdpo_connect c(cs);
        return dumpRows(*qv::readSql(c.GetConnection(), QStringLiteral("select * from ") + table +
                                                            QStringLiteral(" order by rid")));
    }

    struct Run {
        TImportOutcome outcome;
        QStringList left;
        int rowByRow = 0;
    };

    Run import(const Scenario& s, const QString& cs, bool batches) {
        const qv::TableDesc& t = s.table();
        qv::FieldDefs defs;
        for (const QString& f : s.fields) {
            const qv::ColumnDesc* c = t.findColumn(f);
            // Money as the grids stage it, anything else as the file's text.
            const qv::FieldKind kind =
                c && c->kind == qv::ColumnKind::Money ? qv::FieldKind::Currency : qv::FieldKind::Text;
            defs.push_back(
                qv::FieldDef(t.table + QLatin1Char('_') + f, kind, kind == qv::FieldKind::Text ? 400 : 0));
        }
        const qv::RecordSetPtr staged = qv::RecordSet::create(defs);
        for (const QStringList& r : s.rows) {
            staged->append();
            for (int f = 0; f < r.size(); ++f)
                if (r.at(f) != kNull) {
                    // A cell the staged list cannot hold as a number stays as the file had it: empty.
                    try {
                        staged->setValue(f, r.at(f));
                    } catch (...) {
                    }
                }
            staged->post();
        }
        Run run;
        const qv::ImportRowFn row = [&t, &run](const QVariant& e, const QVariant& v, int& c, QString& m,
                                               QVariant& res) {
            ++run.rowByRow;
            return qv::entity::LoadExcel(t, e, v, c, m, res);
        };
        TQvParameters values;
        int code = 0;
        QString msg;
        QVariant result;
        const QVariant env = envOf(cs);
        run.outcome = batches
                          ? qv::WriteStagedRows(*staged, env, qv::TableImport{&t, row},
                                                {values, code, msg, result}, {}, s.batch)
                          : qv::WriteStagedRows(*staged, env, row, {values, code, msg, result}, {}, s.batch);
        run.left = dumpRows(*staged);
        return run;
    }

    std::unique_ptr<qvtest::TempDatabase> rowDb_;
};
QVTEST_ON_BOTH_DATABASES(ImportBatchTest);

// Each scenario leaves the same tables, outcome and staged rows either way;
// the batches go whole where nothing in them is refused.
TEST_P(ImportBatchTest, BatchesLeaveWhatTheRowsLeave) {
    const QStringList tables{QStringLiteral("imp_firm"), QStringLiteral("imp_contact"),
                             QStringLiteral("imp_fee"), QStringLiteral("sm_datadic_desc")};
    // The import's connection goes back to the pool as it was (the batches
    // keep the embedded database's page copies in memory meanwhile).
    const auto tempStore = [this] {
        Tdpo_connect c(db().connStr());
        if (!qv::entityWritersSerialised(c.GetConnection())) return -1;
        const qv::RecordSetPtr r = qv::readSql(c.GetConnection(), QStringLiteral("PRAGMA temp_store"));
        r->first();
        return r->value(0).toInt();
    };
    const int tempStoreBefore = tempStore();
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.name);
        for (const QString& cs : {db().connStr(), rowDb_->connStr()}) {
            for (const QString& t : tables)
                sql(envOf(cs), QStringLiteral("delete from ") + t);
            if (s.seed) s.seed(envOf(cs));
        }
        const Run batched = import(s, db().connStr(), true);
        EXPECT_EQ(tempStore(), tempStoreBefore);
        const Run single = import(s, rowDb_->connStr(), false);
        EXPECT_EQ(batched.rowByRow, s.rowByRow);
        EXPECT_EQ(single.rowByRow, single.outcome.stored + (single.outcome.firstRefusedRow ? 1 : 0));
        EXPECT_EQ(batched.outcome.stored, single.outcome.stored);
        EXPECT_EQ(batched.outcome.left, single.outcome.left);
        EXPECT_EQ(batched.outcome.firstRefusedRow, single.outcome.firstRefusedRow);
        EXPECT_EQ(batched.outcome.firstRefusal, single.outcome.firstRefusal);
        EXPECT_EQ(batched.left, single.left);
        for (const QString& t : tables)
            EXPECT_EQ(dump(db().connStr(), t), dump(rowDb_->connStr(), t)) << t.toStdString();
    }
}

// The server ends the import's connection (another session terminates it)
// at many points, in a batch written whole and row by row: the import ends
// with its own summary, never an exception or the server's English. What it
// says was stored is what the table holds, the rest stays staged, and the
// first row not stored is named with the cause in the program's words.
TEST_P(ImportBatchTest, AConnectionTheServerEndsEndsInTheImportsOwnSummary) {
    if (!isPg()) GTEST_SKIP() << "a server's session";
    constexpr int kRows = 10;
    constexpr int kBatch = 4;
    const QString cs = db().connStr();
    for (const bool batches : {true, false}) {
        for (const int at : {1, 3, 4, 5, 8, 10}) {
            SCOPED_TRACE((batches ? "whole batches, ended at row " : "row by row, ended at row ") + std::to_string(at));
            sql(envOf(cs), QStringLiteral("delete from imp_firm"));
            qv::closeIdleConnections();
            const qv::RecordSetPtr staged = qv::RecordSet::create(
                {qv::FieldDef(QStringLiteral("imp_firm_hname"), qv::FieldKind::Text, 40),
                 qv::FieldDef(QStringLiteral("imp_firm_kind"), qv::FieldKind::Text, 40)});
            for (int i = 1; i <= kRows; ++i) {
                staged->append();
                staged->setValue(0, QStringLiteral("单位%1").arg(i));
                staged->setValue(1, QStringLiteral("客户"));
                staged->post();
            }
            const qv::TableDesc& t = firmTable();
            int rowCalls = 0;
            const qv::ImportRowFn row = [&t, &rowCalls](const QVariant& e, const QVariant& v, int& c, QString& m,
                                                         QVariant& res) {
                ++rowCalls;
                return qv::entity::LoadExcel(t, e, v, c, m, res);
            };
            bool ended = false;
            const auto progress = [&](int, int current) {
                if (ended || current != at) return;
                ended = true;
                Tdpo_connect other(qv::maintenanceConnStr(cs));
                qv::readSql(other.GetConnection(),
                            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = :d"),
                            {{QStringLiteral(":d"), db().name()}});
            };
            TQvParameters values;
            int code = 0;
            QString msg;
            QVariant result;
            TImportOutcome outcome;
            EXPECT_NO_THROW(outcome = batches ? qv::WriteStagedRows(*staged, envOf(cs), qv::TableImport{&t, row},
                                                                    {values, code, msg, result}, progress, kBatch)
                                              : qv::WriteStagedRows(*staged, envOf(cs), row,
                                                                    {values, code, msg, result}, progress, kBatch));
            EXPECT_TRUE(ended);
            // A batch that meets the failure reports it: its rows are not
            // tried again one by one on the broken connection.
            if (batches) EXPECT_EQ(rowCalls, 0);
            qv::closeIdleConnections();
            Tdpo_connect c(cs);
            const qv::RecordSetPtr n = qv::readSql(c.GetConnection(), QStringLiteral("select count(*) from imp_firm"));
            n->first();
            EXPECT_EQ(outcome.stored, n->value(0).toInt());
            EXPECT_EQ(outcome.stored + outcome.left, kRows);
            EXPECT_EQ(staged->recordCount(), outcome.left);
            EXPECT_EQ(outcome.firstRefusedRow, outcome.stored + 1);
            EXPECT_LE(outcome.stored, (at - 1) / kBatch * kBatch) << "only whole committed batches";
            EXPECT_TRUE(outcome.firstRefusal.startsWith(qv::causeText(qv::DbCause::ConnectionLost)) ||
                        outcome.firstRefusal.startsWith(qv::causeText(qv::DbCause::ServerShutdown)))
                << outcome.firstRefusal.toStdString();
            EXPECT_TRUE(outcome.Text().startsWith(QStringLiteral("数据导入未完成\n存入%1条, 留下%2条.\n第%3条: ")
                                                      .arg(outcome.stored)
                                                      .arg(outcome.left)
                                                      .arg(outcome.stored + 1)))
                << outcome.Text().toStdString();
        }
    }
}

// What a staged row hands the batch is what its bag hands the operation,
// whatever the cell holds.
TEST(ImportBatchValues, AsTheBagHandsThem) {
    const QList<QVariant> cells{
        QVariant(),
        qv::Null(),
        QVariant(QString()),
        QVariant(QStringLiteral("")),
        QVariant(QStringLiteral("文本")),
        QVariant(QString(300, QChar(0x4E2D))),
        QVariant(QStringLiteral("😀")),
        QVariant(42),
        QVariant(qlonglong(-7)),
        QVariant(qlonglong(1) << 40),
        QVariant(1.5),
        QVariant(1e20),
        QVariant::fromValue(*qv::Currency::fromString(QStringLiteral("12.3456"))),
        QVariant::fromValue(*qv::Currency::fromString(QStringLiteral("123456789012345.6789"))),
        QVariant(QDate(2024, 1, 31)),
        QVariant(true),
        QVariant(QByteArray("\x01\x02", 2))};
    QStringList names;
    for (int i = 0; i < cells.size(); ++i)
        names << QStringLiteral("c%1").arg(i);
    qv::TableDesc t(QStringLiteral("imp_values"), QStringLiteral("值"));
    for (const QString& n : names)
        t.text(n, n, 400);
    const qv::ImportBatchWriter w(t, names);
    const std::vector<QVariant> got = w.rowValues(std::vector<QVariant>(cells.begin(), cells.end()));
    TQvParameters b;
    for (int i = 0; i < cells.size(); ++i)
        b.SetParam(names.at(i), cells.at(i));
    const TQvParameters handed(b.GetData());
    for (int i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariant want = handed.GetParam(names.at(i));
        // The row's values: rid, orderno, then the columns in order.
        const QVariant have = got.at(size_t(i) + 2);
        EXPECT_EQ(have.isValid(), want.isValid());
        EXPECT_EQ(have.typeId(), want.typeId());
        EXPECT_EQ(have, want);
    }
}
