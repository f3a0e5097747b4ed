// Two operators on one database, at the level of the operations: an update
// carries the row as its operator read it and is refused when someone changed
// or deleted the row since; an order exchange told the orders its list shows
// is refused when the rows no longer hold them. The refusals say so in the
// program's words and in ErrCode, and write nothing.
#include "tests/sysmgmt/refdata/refdata_fixture.h"

#include "core/sql/dberror.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"
#include "sysmgmt/refdata/tables/sm_parameter.h"

#include <QDataStream>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <limits>
#include <optional>

using namespace rdtest;

namespace {

const QString kChanged = QStringLiteral(
    "按照主键进行[单位设置(客户/供应商)(ht_company)]表的记录更新时，记录已被别人修改，请刷新后再修改!");
const QString kGone = QStringLiteral(
    "按照主键进行[单位设置(客户/供应商)(ht_company)]表的记录更新时，未更新到记录，可能记录已被别人删除!");

// An update's values with the row as it was read.
QVariant withAsRead(std::initializer_list<std::pair<QString, QVariant>> values,
                    const QList<QPair<QString, QVariant>>& asRead) {
    TQvParameters b;
    for (const auto& [k, v] : values)
        b.SetParam(k, v);
    b.SetParam(QLatin1String(qv::kAsReadEntry), qv::packAsRead(asRead));
    return b.GetData();
}

// The unpacked values by column.
QHash<QString, QVariant> unpacked(const QVariant& packed) {
    QHash<QString, QVariant> byColumn;
    for (const auto& [column, value] : qv::unpackAsRead(packed))
        byColumn.insert(column, value);
    return byColumn;
}

} // namespace

class TwoOperatorsTest : public RefdataTest {
protected:
    void SetUp() override {
        RefdataTest::SetUp();
        if (IsSkipped()) return;
        Out o;
        ASSERT_EQ(qv::entity::Insert(testPartyTable(), env(),
                                     bag({{"hname", QStringLiteral("HT001")},
                                          {"credit", QVariant::fromValue(qv::Currency::fromRaw(500000000))},
                                          {"remark", QStringLiteral("")}}),
                                     o.code, o.msg, o.result),
                  1)
            << o.msg.toStdString();
    }
    int update(const QVariant& values, Out& o) {
        return qv::entity::Update(testPartyTable(), env(), 1, values, o.code, o.msg, o.result);
    }
    QString credit() {
        return scalar(QStringLiteral("select credit from ht_company where rid=1")).toString();
    }
    QString remark() {
        return scalar(QStringLiteral("select remark from ht_company where rid=1")).toString();
    }
    // Triggers on single columns that note each update writing them.
    void noteWrites(std::initializer_list<const char*> columns) {
        exec(QStringLiteral("create table written_cols (col varchar(20))"));
        if (isPg())
            exec(QStringLiteral("create function note_written() returns trigger language plpgsql as "
                                "'begin insert into written_cols values (TG_ARGV[0]); return new; end'"));
        for (const char* col : columns)
            exec((isPg()
                      ? QStringLiteral("create trigger written_%1 after update of %1 on ht_company for each "
                                       "row execute function note_written('%1')")
                      : QStringLiteral("create trigger written_%1 after update of %1 on ht_company begin "
                                       "insert into written_cols values ('%1'); end"))
                     .arg(QLatin1String(col)));
    }
    // The columns written since last asked, in order of their names.
    QString takeWritten() {
        QStringList cols;
        const qv::RecordSetPtr rs = query(QStringLiteral("select col from written_cols order by col"));
        for (rs->first(); !rs->eof(); rs->next())
            cols << rs->value(0).toString();
        exec(QStringLiteral("delete from written_cols"));
        return cols.join(QLatin1Char(' '));
    }
};
QVTEST_ON_BOTH_DATABASES(TwoOperatorsTest);

// admin read HT001 at 50000; 李四 saves 60000; admin's save of his remark
// (with the 50000 he read) is refused and leaves 李四's amount; a save on
// the row as it is goes through.
TEST_P(TwoOperatorsTest, AnUpdateOfARowChangedSinceItWasReadIsRefused) {
    const QList<QPair<QString, QVariant>> adminRead{
        {QStringLiteral("hname"), QStringLiteral("HT001")},
        {QStringLiteral("credit"), QVariant::fromValue(qv::Currency::fromRaw(500000000))},
        {QStringLiteral("remark"), QStringLiteral("")}};
    Out lisi;
    ASSERT_EQ(update(withAsRead({{"credit", QStringLiteral("60000")}}, adminRead), lisi), 1)
        << lisi.msg.toStdString();
    EXPECT_EQ(lisi.code, 7);

    Out admin;
    EXPECT_EQ(update(withAsRead({{"hname", QStringLiteral("HT001")},
                                 {"credit", QVariant::fromValue(qv::Currency::fromRaw(500000000))},
                                 {"remark", QStringLiteral("admin")}},
                                adminRead),
                     admin),
              0);
    EXPECT_EQ(admin.msg, kChanged);
    EXPECT_EQ(admin.code, qv::ErrRowChanged);
    EXPECT_FALSE(admin.result.isValid());
    EXPECT_EQ(qv::Currency::fromString(credit()), qv::Currency::fromRaw(600000000));
    EXPECT_EQ(remark(), QString());

    // Read again, the row as it is: the save goes through.
    Out again;
    EXPECT_EQ(update(withAsRead({{"remark", QStringLiteral("admin")}},
                                {{QStringLiteral("credit"), QStringLiteral("60000.0000")},
                                 {QStringLiteral("remark"), QStringLiteral("")}}),
                     again),
              1)
        << again.msg.toStdString();
    EXPECT_EQ(remark(), QStringLiteral("admin"));
    // Without what was read (an import), the update writes as before.
    Out plain;
    EXPECT_EQ(update(bag({{"remark", QStringLiteral("import")}}), plain), 1);
    EXPECT_EQ(remark(), QStringLiteral("import"));
}

// What the lists show is compared: a Null the list shows as empty text or 0
// is the same value; a row someone deleted is gone, not changed.
TEST_P(TwoOperatorsTest, NullReadsAsEmptyAndADeletedRowIsGone) {
    exec(QStringLiteral("update ht_company set remark = null, credit = null where rid = 1"));
    Out o;
    EXPECT_EQ(update(withAsRead({{"remark", QStringLiteral("x")}, {"credit", QStringLiteral("1")}},
                                {{QStringLiteral("remark"), QStringLiteral("")},
                                 {QStringLiteral("credit"), QVariant::fromValue(qv::Currency())}}),
                     o),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(remark(), QStringLiteral("x"));

    exec(QStringLiteral("delete from ht_company where rid = 1"));
    Out gone;
    EXPECT_EQ(update(withAsRead({{"remark", QStringLiteral("y")}},
                                {{QStringLiteral("remark"), QStringLiteral("x")}}),
                     gone),
              0);
    EXPECT_EQ(gone.msg, kGone);
    EXPECT_EQ(gone.code, qv::ErrRowGone);
    Out deleted;
    EXPECT_EQ(qv::entity::Delete(testPartyTable(), env(), 1, deleted.code, deleted.msg, deleted.result), 0);
    EXPECT_EQ(deleted.code, qv::ErrRowGone);
}

// A save saved as read keeps its own name without a duplicate test; a name
// changed to one another row holds is still refused. Every dictionary value a
// save writes counts once more, changed or not; a refused save counts none.
// Each save carries the row as it stands.
TEST_P(TwoOperatorsTest, ASaveTestsTheNameItChangesAndCountsEveryValue) {
    Out second;
    ASSERT_EQ(qv::entity::Insert(testPartyTable(), env(), bag({{"hname", QStringLiteral("HT002")}}), second.code,
                                 second.msg, second.result),
              1);
    exec(QStringLiteral("update ht_company set firstpy='h', comptype='客户' where rid=1"));
    exec(QStringLiteral("insert into sm_datadic_desc(rid,orderno,datadictype,name) values(1,5,'拼音','h')"));
    exec(QStringLiteral("insert into sm_datadic_desc(rid,orderno,datadictype,name) values(2,5,'单位类型','客户')"));
    const QString duplicate = QStringLiteral(
        "在记录[修改]时，[单位设置(客户/供应商)(ht_company)]的唯一关键字重复，不可以进行记录的[修改]!");
    const auto uses = [&](const char* category, const char* value) {
        const QVariant v = scalar(QStringLiteral("select orderno from sm_datadic_desc where datadictype='%1' and "
                                                 "name='%2'")
                                      .arg(QString::fromUtf8(category), QString::fromUtf8(value)));
        return v.isValid() ? v.toInt() : -1;
    };
    const struct {
        const char* hname;
        const char* comptype;
        const char* error; // empty: saved
        int pinyinH, kehu, gongying;
    } saves[] = {
        {"HT001", "客户", "", 6, 6, -1},            // as read: every value counted again
        {"HT002", "客户", "duplicate", 6, 6, -1},   // the other row's name
        {"HT003", "供应商", "", 7, 6, 0},           // a new name, a new value
        {"HT003", "客户", "", 8, 7, 0},
        {"HT002", "客户", "duplicate", 8, 7, 0},
        {"HT001", "客户", "", 9, 8, 0},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(std::string(save.hname) + " " + save.comptype);
        const QList<QPair<QString, QVariant>> read{
            {QStringLiteral("hname"), scalar(QStringLiteral("select hname from ht_company where rid=1"))},
            {QStringLiteral("firstpy"), QStringLiteral("h")},
            {QStringLiteral("comptype"), scalar(QStringLiteral("select comptype from ht_company where rid=1"))},
            {QStringLiteral("remark"), remark()}};
        const QString before = read.front().second.toString();
        Out o;
        const int r = update(withAsRead({{"hname", QString::fromUtf8(save.hname)},
                                         {"firstpy", QStringLiteral("h")},
                                         {"comptype", QString::fromUtf8(save.comptype)},
                                         {"remark", QString::fromUtf8(save.hname)}},
                                        read),
                             o);
        if (*save.error) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(o.msg, duplicate);
            EXPECT_EQ(scalar(QStringLiteral("select hname from ht_company where rid=1")).toString(), before);
        } else {
            EXPECT_EQ(r, 1) << o.msg.toStdString();
            EXPECT_EQ(scalar(QStringLiteral("select hname from ht_company where rid=1")).toString(),
                      QString::fromUtf8(save.hname));
        }
        EXPECT_EQ(uses("拼音", "h"), save.pinyinH);
        EXPECT_EQ(uses("单位类型", "客户"), save.kehu);
        EXPECT_EQ(uses("单位类型", "供应商"), save.gongying);
    }

    // Someone renamed the row since it was read: the unchanged name of the
    // save is the row's no more, and the save is refused as changed.
    const QList<QPair<QString, QVariant>> read{{QStringLiteral("hname"), QStringLiteral("HT001")},
                                               {QStringLiteral("comptype"), QStringLiteral("客户")}};
    exec(QStringLiteral("update ht_company set hname='HT009' where rid=1"));
    Out late;
    EXPECT_EQ(update(withAsRead({{"hname", QStringLiteral("HT001")}, {"comptype", QStringLiteral("客户")}}, read),
                     late),
              0);
    EXPECT_EQ(late.msg, kChanged);
    EXPECT_EQ(late.code, qv::ErrRowChanged);
    EXPECT_EQ(uses("单位类型", "客户"), 8);
}

// A save writes the columns it changes; one written as read is left alone
// (the row is written only while it still holds it), unless the save
// changes nothing at all. Triggers on single columns tell what was written.
TEST_P(TwoOperatorsTest, ASaveWritesOnlyTheColumnsItChanges) {
    noteWrites({"hname", "remark"});
    const struct {
        const char *hname, *remark;        // saved
        const char *readName, *readRemark; // as read
        bool saved;
        const char* written;
    } saves[] = {
        {"HT001", "a", "HT001", "", true, "remark"},
        {"HT005", "a", "HT001", "a", true, "hname"},
        {"HT005", "a", "HT005", "a", true, "hname remark"}, // nothing changed
        {"HT006", "b", "HT001", "a", false, ""},            // changed since read
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(std::string(save.hname) + " " + save.remark);
        Out o;
        const int r = update(
            withAsRead({{"hname", QString::fromUtf8(save.hname)}, {"remark", QString::fromUtf8(save.remark)}},
                       {{QStringLiteral("hname"), QString::fromUtf8(save.readName)},
                        {QStringLiteral("remark"), QString::fromUtf8(save.readRemark)}}),
            o);
        EXPECT_EQ(r, save.saved ? 1 : 0) << o.msg.toStdString();
        EXPECT_EQ(takeWritten(), QString::fromUtf8(save.written));
        if (save.saved) {
            EXPECT_EQ(scalar(QStringLiteral("select hname from ht_company where rid=1")).toString(),
                      QString::fromUtf8(save.hname));
            EXPECT_EQ(remark(), QString::fromUtf8(save.remark));
            // The row as it now stands comes back whole.
            EXPECT_EQ(rows(o.result)->recordCount(), 1);
        } else {
            EXPECT_EQ(o.msg, kChanged);
        }
    }
}

// Whether a column saved as it was read is left out of the update, and
// which value is refused, is what its value for writing and its value as
// read as bound tell, for text (compared where it lies) as for any other
// value: ASCII and Chinese text, empty, Null, numbers and money at their
// limits, text at and past the column's length (counted in characters, a
// pair of surrogates one), text the column cannot hold.
TEST_P(TwoOperatorsTest, AColumnSavedAsReadIsLeftOutAsItsBoundValuesTell) {
    noteWrites({"credit", "remark"});
    const qv::TableDesc& t = testPartyTable();
    const int size = t.column(t.columnIndex(QStringLiteral("remark"))).size;
    const QString cut(size, QChar(u'长')), past(size + 1, QChar(u'长'));
    QString pairs;
    for (int i = 0; i < size; ++i)
        pairs += QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString zero = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString most = QStringLiteral("922337203685477.5807");
    const struct {
        const char* column;
        QVariant read, saved;
    } cases[] = {
        {"remark", QStringLiteral("abc"), QStringLiteral("abc")},
        {"remark", QStringLiteral("abc"), QStringLiteral("abd")},
        {"remark", QStringLiteral("abc"), QStringLiteral("ab")},
        {"remark", QStringLiteral("甲乙"), QStringLiteral("甲乙")},
        {"remark", QStringLiteral("甲乙"), QStringLiteral("甲丙")},
        {"remark", QStringLiteral(""), QStringLiteral("")},
        {"remark", QString(), QStringLiteral("")},
        {"remark", qv::Null(), QStringLiteral("x")},
        {"remark", QStringLiteral(""), QStringLiteral("x")},
        {"remark", QStringLiteral("5"), 5},
        {"remark", qlonglong(std::numeric_limits<qint64>::max()), QStringLiteral("9223372036854775807")},
        {"remark", 1.5, QStringLiteral("1.5")},
        {"remark", QVariant::fromValue(qv::Currency::fromRaw(-std::numeric_limits<qint64>::max())),
         QString(QLatin1Char('-') + most)},
        {"remark", cut, cut},
        {"remark", past, past},
        {"remark", QStringLiteral("x"), past},
        {"remark", pairs, pairs},
        {"remark", zero, zero},
        {"remark", QStringLiteral("a"), zero},
        {"credit", QStringLiteral("0"), QStringLiteral("0")},
        {"credit", QStringLiteral("12.5"), QStringLiteral("12.5")},
        {"credit", QStringLiteral("12.5"), QStringLiteral("12.50")},
        {"credit", QStringLiteral(" 12.5"), QStringLiteral("12.5")},
        {"credit", QStringLiteral("12.5"), QStringLiteral("13")},
        {"credit", QStringLiteral("12.5"), QStringLiteral("13.5")},
        {"credit", QStringLiteral("1,000"), QStringLiteral("1,000")},
        {"credit", most, most},
        {"credit", QVariant::fromValue(qv::Currency::fromRaw(std::numeric_limits<qint64>::max())), most},
        {"credit", QString(QLatin1Char('-') + most), QString(QLatin1Char('-') + most)},
        {"credit", QStringLiteral("5"), 5},
        {"credit", qv::Null(), QStringLiteral("0")},
        {"credit", QStringLiteral("abc"), QStringLiteral("abc")},
        {"credit", QStringLiteral("1"), QStringLiteral("abc")},
        {"credit", QStringLiteral("922337203685478"), QStringLiteral("922337203685478")},
    };
    const auto general = [&](const qv::ColumnDesc& c, const QVariant& read, const QVariant& saved,
                             bool& written) -> QString {
        try {
            const QVariant empty = qv::isNumericColumn(c.kind) ? QVariant(0) : QVariant(QStringLiteral(""));
            const QVariant bound = qv::columnValueForBinding(c, qv::isEmptyValue(read) ? empty : read);
            written = qv::isEmptyValue(read) || qv::isEmptyValue(saved) ||
                      bound == qv::columnValueForBinding(c, empty) ||
                      !(qv::columnValueForWriting(c, saved) == bound);
            if (written) qv::columnValueForWriting(c, saved);
            return QString();
        } catch (const qv::DbError& e) {
            return e.message();
        }
    };
    int n = 0;
    for (const auto& [name, read, saved] : cases) {
        const QString column = QLatin1String(name);
        SCOPED_TRACE(column.toStdString() + ' ' + read.toString().left(8).toStdString() + " / " +
                     saved.toString().left(8).toStdString());
        const qv::ColumnDesc& c = t.column(t.columnIndex(column));
        // Another column changes each time, so that a column left out is not
        // written for the save changing nothing.
        const QString code = QStringLiteral("C%1").arg(++n);
        TQvParameters given;
        given.SetParam(column, saved);
        given.SetParam(QStringLiteral("hcode"), code);
        given.SetParam(QLatin1String(qv::kAsReadEntry),
                       qv::packAsRead({{column, read}, {QStringLiteral("hcode"), QString()}}));
        // The values as the save takes them from the bag.
        const QVariant asRead =
            qv::unpackAsRead(given.GetParam(QLatin1String(qv::kAsReadEntry))).value(0).second;
        const QVariant value = given.GetParam(column);
        ASSERT_TRUE(value.isValid());
        bool written = false;
        const QString refusal = general(c, asRead, value, written);
        if (refusal.isEmpty()) {
            exec(QStringLiteral("update ht_company set %1=:v where rid=1").arg(column),
                 {{QStringLiteral("v"), qv::isNull(asRead) ? asRead : qv::columnValueForBinding(c, asRead)}});
            takeWritten();
        }
        Out o;
        const int r = update(given.GetData(), o);
        if (!refusal.isEmpty()) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(o.msg, refusal);
            continue;
        }
        ASSERT_EQ(r, 1) << o.msg.toStdString();
        EXPECT_EQ(takeWritten(), written ? column : QString());
        if (written) {
            const qv::RecordSetPtr row = rows(o.result);
            row->first();
            EXPECT_EQ(row->value(column), qv::columnValueForWriting(c, value));
        }
        exec(QStringLiteral("update ht_company set hcode=null where rid=1"));
    }
}

// Saves one after the other on one row, each writing and comparing columns
// of its own (text, Chinese text, empty, Null, money at both ends of its
// range, text past the column's length; a column saved as read is compared
// but not written): each is written, or refused, by the columns it names,
// whatever the saves before it named.
TEST_P(TwoOperatorsTest, EachSaveWritesAndComparesItsOwnColumns) {
    const QVariant most = QVariant::fromValue(qv::Currency::fromRaw(std::numeric_limits<qint64>::max()));
    const QVariant least = QVariant::fromValue(qv::Currency::fromRaw(-std::numeric_limits<qint64>::max()));
    const QVariant start = QVariant::fromValue(qv::Currency::fromRaw(500000000));
    const QString longText(256, QChar(u'长'));
    using Values = QList<QPair<QString, QVariant>>;
    const struct {
        Values write, read;
        const char* refusal; // empty: saved; "changed", or the message
        const char *hcode, *remark;
        QVariant credit;
    } saves[] = {
        {{{"remark", QStringLiteral("甲乙")}}, {{"remark", QStringLiteral("")}}, "", "", "甲乙", start},
        {{{"hcode", QStringLiteral("C-1")}, {"remark", QStringLiteral("甲乙")}},
         {{"remark", QStringLiteral("甲乙")}},
         "",
         "C-1",
         "甲乙",
         start},
        {{{"credit", most}, {"hname", QStringLiteral("HT001")}},
         {{"credit", start}, {"hname", QStringLiteral("HT001")}},
         "",
         "C-1",
         "甲乙",
         most},
        {{{"remark", QStringLiteral("x")}, {"credit", most}}, {{"credit", most}}, "", "C-1", "x", most},
        {{{"remark", QStringLiteral("y")}, {"credit", most}},
         {{"credit", start}},
         "changed",
         "C-1",
         "x",
         most},
        {{{"hcode", QStringLiteral("")}}, {{"hcode", QStringLiteral("C-1")}}, "", "", "x", most},
        {{{"remark", longText}},
         {{"remark", QStringLiteral("x")}},
         "[备注]的值不能超过255个字符",
         "",
         "x",
         most},
        {{{"credit", least}, {"remark", QStringLiteral("乙")}},
         {{"credit", most}, {"remark", QStringLiteral("x")}},
         "",
         "",
         "乙",
         least},
        {{{"remark", QStringLiteral("z")}, {"hcode", QStringLiteral("")}},
         {{"hcode", QStringLiteral("C-1")}},
         "changed",
         "",
         "乙",
         least},
        {{{"remark", QStringLiteral("z")}, {"hcode", QStringLiteral("")}, {"credit", least}},
         {{"hcode", qv::Null()}, {"credit", least}},
         "",
         "",
         "z",
         least},
        {{{"remark", QStringLiteral("w")}}, {}, "", "", "w", least},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.write.front().first.toStdString() + " " +
                     save.write.front().second.toString().toStdString());
        TQvParameters values;
        for (const auto& [column, value] : save.write)
            values.SetParam(column, value);
        if (!save.read.isEmpty()) values.SetParam(QLatin1String(qv::kAsReadEntry), qv::packAsRead(save.read));
        Out o;
        const int r = update(values.GetData(), o);
        if (!*save.refusal) {
            EXPECT_EQ(r, 1) << o.msg.toStdString();
            if (r == 1) EXPECT_EQ(rows(o.result)->recordCount(), 1);
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(o.msg, *save.refusal == 'c' ? kChanged : QString::fromUtf8(save.refusal));
        }
        EXPECT_EQ(scalar(QStringLiteral("select hcode from ht_company where rid=1")).toString(),
                  QString::fromUtf8(save.hcode));
        EXPECT_EQ(remark(), QString::fromUtf8(save.remark));
        EXPECT_EQ(qv::Currency::fromString(credit()), save.credit.value<qv::Currency>());
    }
}

// The update's text follows its table's description when that changes
// between saves: a text column become a number compares as a number ("007"
// as 7), which the text's comparison would refuse as changed. Each save
// writes its value into its own row and column, and nothing else.
TEST(UpdateTexts, FollowAChangedDescription) {
    qvtest::TempDatabase db(Backend::Sqlite);
    static qv::TableDesc table = testPartyTable();
    Tdpo_connect c(db.connStr());
    for (const QString& sql : qv::createTableStatements(table, qv::SqlDialect::of(c.GetConnection())))
        qv::execSql(c.GetConnection(), sql);
    qv::execSql(c.GetConnection(),
                QStringLiteral("insert into ht_company(rid,orderno,hname,hcode,remark) values(1,1,'a','007','old')"));
    qv::execSql(c.GetConnection(),
                QStringLiteral("insert into ht_company(rid,orderno,hname,hcode,remark) values(2,2,'b','007','old')"));
    const auto row = [&](int rid) {
        const qv::RecordSetPtr r = qv::readSql(
            c.GetConnection(),
            QStringLiteral("select hname, hcode, remark from ht_company where rid=%1").arg(rid));
        return QStringList{r->value(0).toString(), r->value(1).toString(), r->value(2).toString()};
    };
    const int hcode = table.columnIndex(QStringLiteral("hcode"));
    for (const qv::ColumnKind kind : {qv::ColumnKind::Text, qv::ColumnKind::Integer}) {
        const QString remark = QStringLiteral("r%1").arg(int(kind));
        SCOPED_TRACE(remark.toStdString());
        table.columns[hcode].kind = kind;
        qv::EntityDpo dpo(table, c.GetConnection());
        dpo.Clear();
        dpo.Set(0, 1);
        dpo.Set(QStringLiteral("remark"), remark);
        dpo.SetAsRead(hcode, QStringLiteral("007"));
        ASSERT_NO_THROW(dpo.Update());
        EXPECT_EQ(dpo.GetRecordset()->recordCount(), 1);
        EXPECT_EQ(row(1), (QStringList{QStringLiteral("a"), QStringLiteral("007"), remark}));
        EXPECT_EQ(row(2), (QStringList{QStringLiteral("b"), QStringLiteral("007"), QStringLiteral("old")}));
    }
}

// One process on both databases (as the upgrade to the server is): each
// database's update is its own, the server's handing the row back itself.
TEST(UpdateTexts, EachDatabaseGetsItsOwn) {
    QVTEST_REQUIRE_PG();
    for (const Backend backend : {Backend::Sqlite, Backend::Postgres, Backend::Sqlite}) {
        SCOPED_TRACE(backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
        qvtest::TempDatabase db(backend);
        Tdpo_connect c(db.connStr());
        for (const QString& sql :
             qv::createTableStatements(testPartyTable(), qv::SqlDialect::of(c.GetConnection())))
            qv::execSql(c.GetConnection(), sql);
        qv::execSql(c.GetConnection(),
                    QStringLiteral("insert into ht_company(rid,orderno,hname,credit) values(1,1,'a',0)"));
        qv::EntityDpo dpo(testPartyTable(), c.GetConnection());
        dpo.Clear();
        dpo.Set(0, 1);
        dpo.Set(QStringLiteral("remark"), QStringLiteral("r"));
        dpo.SetAsRead(testPartyTable().columnIndex(QStringLiteral("credit")),
                      QVariant::fromValue(qv::Currency()));
        ASSERT_NO_THROW(dpo.Update());
        ASSERT_EQ(dpo.GetRecordset()->recordCount(), 1);
        EXPECT_EQ(dpo.sqlText().contains(QLatin1String(" returning ")), backend == Backend::Postgres);
    }
}

// The packed values come back as they went in; Null stays Null.
TEST(AsReadValues, RoundTrip) {
    const QList<QPair<QString, QVariant>> in{
        {QStringLiteral("Name"), QStringLiteral("甲'一")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("qty"), 0.1 + 0.2},
        {QStringLiteral("n"), qlonglong(1) << 40},
        {QStringLiteral("money"), QVariant::fromValue(qv::Currency::fromRaw(12345))},
        {QStringLiteral("none"), qv::Null()},
        {QStringLiteral("unset"), QVariant()}};
    const QHash<QString, QVariant> out = unpacked(qv::packAsRead(in));
    EXPECT_EQ(out.size(), 6);
    EXPECT_EQ(out.value(QStringLiteral("name")), QVariant(QStringLiteral("甲'一")));
    EXPECT_EQ(out.value(QStringLiteral("empty")).toString(), QString(QLatin1String("")));
    EXPECT_FALSE(out.value(QStringLiteral("empty")).toString().isNull());
    EXPECT_EQ(out.value(QStringLiteral("qty")).toDouble(), 0.1 + 0.2);
    EXPECT_EQ(out.value(QStringLiteral("n")).toLongLong(), qlonglong(1) << 40);
    EXPECT_EQ(out.value(QStringLiteral("money")).toString(), QStringLiteral("1.2345"));
    EXPECT_TRUE(qv::isNull(out.value(QStringLiteral("none"))));
    EXPECT_TRUE(unpacked(QVariant(QStringLiteral("text"))).isEmpty());
}

// The values keep the stream layout they always had (a stream writes the
// same bytes), and damaged bytes (cut anywhere, a text of an odd byte count,
// a length past the end, an unknown tag) give nothing rather than a guess.
TEST(AsReadValues, StreamLayoutAndDamagedBytes) {
    const QList<QPair<QString, QVariant>> in{{QStringLiteral("Name"), QStringLiteral("甲")},
                                             {QStringLiteral("n"), qlonglong(-2)},
                                             {QStringLiteral("f"), 1.5},
                                             {QStringLiteral("b"), QByteArray("\0x", 2)},
                                             {QStringLiteral("none"), qv::Null()}};
    QByteArray streamed;
    {
        QDataStream out(&streamed, QIODevice::WriteOnly);
        out << quint8(1) << QStringLiteral("name") << quint8(3) << QStringLiteral("甲") << QStringLiteral("n")
            << quint8(1) << qint64(-2) << QStringLiteral("f") << quint8(2) << 1.5 << QStringLiteral("b")
            << quint8(4) << QByteArray("\0x", 2) << QStringLiteral("none") << quint8(0);
    }
    const QByteArray packed = qv::packAsRead(in);
    EXPECT_EQ(packed.toHex(), streamed.toHex());
    const QHash<QString, QVariant> whole = unpacked(packed);
    ASSERT_EQ(whole.size(), 5);
    EXPECT_EQ(whole.value(QStringLiteral("b")), QVariant(QByteArray("\0x", 2)));
    EXPECT_EQ(whole.value(QStringLiteral("f")).toDouble(), 1.5);

    // Cut anywhere: what comes back is the whole entries before the cut, or nothing.
    for (qsizetype n = 0; n < packed.size(); ++n) {
        const QHash<QString, QVariant> part = unpacked(packed.left(n));
        EXPECT_LT(part.size(), whole.size()) << n;
        for (auto it = part.cbegin(); it != part.cend(); ++it)
            EXPECT_EQ(whole.value(it.key()), it.value()) << n;
    }
    QByteArray odd = packed;
    odd[4] = char(odd[4] + 1); // the first column name's byte count made odd
    EXPECT_TRUE(unpacked(odd).isEmpty());
    QByteArray far = packed;
    far[1] = char(0x7F); // a byte count far past the end
    EXPECT_TRUE(unpacked(far).isEmpty());
    QByteArray tag = packed;
    tag[1 + 4 + 8] = char(9);
    EXPECT_TRUE(unpacked(tag).isEmpty());
    EXPECT_TRUE(unpacked(QByteArray()).isEmpty());
}

// The save reads the values by column index, each name into the buffer the
// one before it used: it must give what the names give, looked up, for long
// and short names in either order, every kind of value, and damaged bytes.
TEST(AsReadValues, ByColumnIndexAsByName) {
    // Names of one length told apart by their last letter, one spelt with a
    // capital (found only ignoring case) and one not ASCII.
    const qv::TableDesc mixed = [] {
        qv::TableDesc d(QStringLiteral("t_mixed"), QStringLiteral("混合"));
        d.text(QStringLiteral("cannex"), QStringLiteral("甲"), 10)
            .text(QStringLiteral("canNew"), QStringLiteral("乙"), 10)
            .text(QStringLiteral("名称"), QStringLiteral("丙"), 10)
            .text(QStringLiteral("hname"), QStringLiteral("丁"), 10);
        return d;
    }();
    const QString longText(300, QChar(0x7532));
    const QList<QList<QPair<QString, QVariant>>> cases{
        {{QStringLiteral("comptype"), QStringLiteral("ascii")},
         {QStringLiteral("hname"), QStringLiteral("甲'一")},
         {QStringLiteral("REMARK"), longText},
         {QStringLiteral("rid"), qlonglong(std::numeric_limits<qint64>::max())}},
        {{QStringLiteral("rid"), qlonglong(std::numeric_limits<qint64>::min())},
         {QStringLiteral("firstpy"), QString()},
         {QStringLiteral("no_such_column_at_all"), qv::Null()},
         {QStringLiteral("hcode"), QStringLiteral("")},
         {QStringLiteral("credit"),
          QVariant::fromValue(qv::Currency::fromRaw(std::numeric_limits<qint64>::max()))},
         {QStringLiteral("x"), 1.5},
         {QStringLiteral("remark"), QByteArray("\0x", 2)}},
        {{QStringLiteral("中文列"), QStringLiteral("值")}, {QStringLiteral("hname"), QStringLiteral("")}},
        {{QStringLiteral("canNew"), QStringLiteral("新")},
         {QStringLiteral("名称"), QStringLiteral("名")},
         {QStringLiteral("cannex"), QStringLiteral("x")},
         {QStringLiteral("名"), QStringLiteral("短")},
         {QStringLiteral("cannew"), QStringLiteral("n")}},
        {}};
    for (const qv::TableDesc* table : {&testPartyTable(), &mixed}) {
        const qv::TableDesc& t = *table;
        for (const auto& in : cases) {
            const QByteArray packed = qv::packAsRead(in);
            for (qsizetype n = 0; n <= packed.size(); ++n) {
                const QVariant bytes(packed.left(n));
                const QList<QPair<QString, QVariant>> byName = qv::unpackAsRead(bytes);
                const QList<QPair<int, QVariant>> byIndex = qv::unpackAsRead(bytes, t);
                ASSERT_EQ(byIndex.size(), byName.size()) << n;
                for (qsizetype i = 0; i < byName.size(); ++i) {
                    EXPECT_EQ(byIndex[i].first, t.columnIndex(byName[i].first)) << n << ' ' << i;
                    EXPECT_EQ(byIndex[i].second, byName[i].second) << n << ' ' << i;
                    EXPECT_EQ(byIndex[i].second.toString().isNull(), byName[i].second.toString().isNull());
                }
            }
        }
    }
    EXPECT_TRUE(qv::unpackAsRead(QVariant(QStringLiteral("text")), testPartyTable()).isEmpty());
}

class StaleOrderTest : public RefdataTest {};
QVTEST_ON_BOTH_DATABASES(StaleOrderTest);

// Rows A(1) B(2) C(3). 李四 moves C above B; admin's list still shows
// A B C and he moves B down, meaning "B below C": told the orders his list
// shows, the exchange is refused and nothing moves. Told the current
// orders, it goes through and answers the new ones.
TEST_P(StaleOrderTest, AnExchangeInAListOutOfDateIsRefused) {
    for (int r = 1; r <= 3; ++r)
        exec(QStringLiteral("insert into sm_parameter(rid,orderno,name,hvalue) values(%1,%1,'p%1','')")
                 .arg(r));
    Out lisi;
    int a = 3, b = 2;
    ASSERT_EQ(sm_parameter_exchgordno(env(), 3, 2, a, b, lisi.code, lisi.msg, lisi.result), 1)
        << lisi.msg.toStdString();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);

    Out admin;
    int o1 = 2, o2 = 3; // B and C as admin's list shows them
    EXPECT_EQ(sm_parameter_exchgordno(env(), 2, 3, o1, o2, admin.code, admin.msg, admin.result), 0);
    EXPECT_EQ(admin.code, qv::ErrRowChanged);
    EXPECT_EQ(admin.msg,
              QStringLiteral(
                  "按照主键进行[参数设置(sm_parameter)]表的记录更新时，记录已被别人修改，请刷新后再修改!"));
    EXPECT_EQ(scalar(QStringLiteral("select orderno from sm_parameter where rid=2")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select orderno from sm_parameter where rid=3")).toInt(), 2);

    Out fresh;
    o1 = 3;
    o2 = 2;
    EXPECT_EQ(sm_parameter_exchgordno(env(), 2, 3, o1, o2, fresh.code, fresh.msg, fresh.result), 1);
    EXPECT_EQ(o1, 2);
    EXPECT_EQ(o2, 3);
    Out gone;
    exec(QStringLiteral("delete from sm_parameter where rid=1"));
    int g1 = 1, g2 = 2;
    EXPECT_EQ(sm_parameter_exchgordno(env(), 1, 2, g1, g2, gone.code, gone.msg, gone.result), 0);
    EXPECT_EQ(gone.code, qv::ErrRowGone);
}

// An embedded file of an earlier version whose money column holds doubles
// (and what another program put there): after the conversion each amount the
// column can hold is exact, one of more decimals rounded, every other value
// reads as empty — never as another amount — and the row it is in is saved
// like any other, by an update that compares the row as it was read.
TEST(LegacyMoneyRows, AmountsBeyondTheRangeReadAsEmptyAndTheirRowsSave) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.db"));
    struct Case {
        const char* stored;              // as the earlier version (or another program) wrote it
        std::optional<std::int64_t> raw; // as read after the conversion; nullopt: empty
    };
    const std::vector<Case> cases = {
        {"922337203685477.5807", std::nullopt}, // the range's limit: the double 922337203685477.625
        {"-922337203685477.5807", std::nullopt},
        {"1e15", std::nullopt},             // kept by the column as the integer 10^15
        {"-1e15", std::nullopt},
        {"1e300", std::nullopt},
        {"922337203685477.5", INT64_C(9223372036854775000)}, // just inside, exact as a double
        {"-922337203685477.5", -INT64_C(9223372036854775000)},
        {"12345678901.2345", INT64_C(123456789012345)},
        {"1234.5678", 12345678},
        {"12.34567", 123457},               // finer than a ten-thousandth: rounded
        {"'abc'", std::nullopt},            // text: kept as it stands
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "create table ht_company (rid integer not null, orderno integer, hname varchar(100), hcode varchar(40), "
            "firstpy varchar(40), comptype varchar(40), credit numeric(19,4), remark varchar(255), primary key (rid))")));
        for (std::size_t i = 0; i < cases.size(); ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("insert into ht_company (rid, orderno, hname, credit) values (%1, %1, "
                                              "'单位%1', %2)")
                                   .arg(i + 1)
                                   .arg(QLatin1String(cases[i].stored))));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    const QString connStr = QStringLiteral("Provider=QSQLITE;Data Source=") + file + QLatin1Char(';');
    const QVariant env = bag({{QStringLiteral("DBconnStr"), connStr}});
    {
        // The reference tables an update of the table may write to.
        Tdpo_connect c(connStr);
        for (const qv::TableDesc* t : refdataTables())
            for (const QString& sql : qv::createTableStatements(*t, qv::SqlDialect::of(c.GetConnection())))
                qv::execSql(c.GetConnection(), sql);
    }
    const auto read = [&](int rid) {
        Tdpo_connect c(connStr);
        const qv::RecordSetPtr r = qv::readSql(c.GetConnection(), QStringLiteral("select hname, credit from ht_company where rid = :r"),
                                               {{QStringLiteral(":r"), rid}});
        r->first();
        return std::pair(r->value(0), r->value(1));
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].stored);
        const int rid = int(i + 1);
        const auto [name, credit] = read(rid);
        if (cases[i].raw)
            EXPECT_EQ(credit.value<qv::Currency>().raw(), *cases[i].raw);
        else
            EXPECT_TRUE(qv::isEmptyValue(credit)) << credit.toString().toStdString();
        // Another name, the amount as read: saved.
        Out o;
        EXPECT_EQ(qv::entity::Update(testPartyTable(), env, rid,
                                     withAsRead({{QStringLiteral("hname"), QString(name.toString() + QStringLiteral("改"))}},
                                                {{QStringLiteral("hname"), name}, {QStringLiteral("credit"), credit}}),
                                     o.code, o.msg, o.result),
                  1)
            << o.msg.toStdString();
        EXPECT_EQ(read(rid).first.toString(), name.toString() + QStringLiteral("改"));
        // And an amount in place of it.
        EXPECT_EQ(qv::entity::Update(testPartyTable(), env, rid,
                                     withAsRead({{QStringLiteral("credit"), QStringLiteral("5.5")}},
                                                {{QStringLiteral("credit"), credit}}),
                                     o.code, o.msg, o.result),
                  1)
            << o.msg.toStdString();
        EXPECT_EQ(read(rid).second.value<qv::Currency>().raw(), 55000);
    }
    qv::closeIdleConnections();
}
