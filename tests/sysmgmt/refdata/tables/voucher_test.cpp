// Voucher numbers on both databases: the number format, take and peek, and
// takes made inside an operation that is already writing.
#include "tests/sysmgmt/refdata/refdata_fixture.h"

#include "core/sql/dberror.h"
#include "core/ui/services.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"
#include "sysmgmt/refdata/tables/BFO_Vno.h"
#include "sysmgmt/refdata/tables/sm_post.h"
#include "sysmgmt/refdata/tables/sm_seqno.h"
#include "sysmgmt/refdata/tables/ufo_voucher.h"

#include <stdexcept>

using namespace rdtest;

TEST(VoucherFormat, PrefixZerosAndCounter) {
    const struct {
        const char* prefix;
        qint64 n;
        const char* expected;
    } cases[] = {
        {"WD", 1, "WD0000000001"},
        {"WD", 10, "WD0000000010"},
        {"", 5, "000000000005"},
        {"ABCDEFGHIJ", 123, "ABCDEFGHIJ123"},
        {"ABCDEFGHIJK", 1, "ABCDEFGHIJK1"},
        {"ABCDEFGHIJK", 10, "ABCDEFGHIJK10"},
        {"HT  ", 7, "HT00000007"}, // zeros counted against the prefix as stored
        {"WD", -5, "WD00000000-5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatVoucherNo(QString::fromUtf8(c.prefix), c.n), QString::fromUtf8(c.expected))
            << c.prefix << c.n;
}

class VoucherTest : public RefdataTest {
protected:
    void SetUp() override {
        RefdataTest::SetUp();
        if (IsSkipped()) return;
        exec(QStringLiteral(
            "insert into sm_seqno(rid,orderno,name,codetype,prefixlen,prefixstr,seqnolen,seqno,"
            "seqtype,subsystem,remark) values(1,1,'文档编号','',2,'WD',12,0,'单据流水号','','')"));
    }
    int counter() { return scalar(QStringLiteral("select seqno from sm_seqno where rid=1")).toInt(); }
};
QVTEST_ON_BOTH_DATABASES(VoucherTest);

// A take stores the advanced counter and gives its number; a peek gives the
// next one without writing; names without a row fail or give nothing.
TEST_P(VoucherTest, TakeAndPeek) {
    qv::ScopedScriptedServices ui;
    const QString name = QStringLiteral("文档编号");
    QString vno;
    int code = 3;
    QString msg;
    QVariant result;
    ASSERT_EQ(TakeNextVoucherNo(env(), name, vno, code, msg, result), 1) << msg.toStdString();
    EXPECT_EQ(vno, QStringLiteral("WD0000000001"));
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(code, 3);

    ASSERT_TRUE(GetVoucherNo(env(), name, vno, code, msg, result));
    EXPECT_EQ(vno, QStringLiteral("WD0000000002"));
    EXPECT_EQ(counter(), 1);

    EXPECT_EQ(TakeNextVoucherNo(env(), QStringLiteral("事件提醒序号"), vno, code, msg, result), 0);
    EXPECT_TRUE(vno.isEmpty());
    EXPECT_EQ(
        msg,
        QStringLiteral(
            "按唯一关键字进行[流水号控制表(sm_seqno)]的记录定位时，未定位到记录，可能记录已被别人删除!"));
    EXPECT_TRUE(GetVoucherNo(env(), QStringLiteral("事件提醒序号"), vno, code, msg, result));
    EXPECT_TRUE(vno.isEmpty());
    EXPECT_THROW(PeekNextVoucherNo(env(), QStringLiteral("事件提醒序号"), vno, code, msg, result),
                 qv::DbError);

    exec(QStringLiteral("update sm_seqno set seqno=2147483647 where rid=1"));
    EXPECT_EQ(TakeNextVoucherNo(env(), name, vno, code, msg, result), 0);
    EXPECT_EQ(msg, QStringLiteral("Integer overflow"));
    EXPECT_EQ(counter(), 2147483647);
    EXPECT_TRUE(ui->messages.isEmpty());
}

// An operation that has already written takes a number and commits; one that
// takes a number and then fails leaves the number skipped where the take has
// its own connection, and free again where it shares the caller's.
TEST_P(VoucherTest, TakeInsideAnOpenOperation) {
    const QString name = QStringLiteral("文档编号");
    const auto operation = [&](bool fail, QString& vno) {
        QString msg;
        QVariant result;
        return qv::entity::runWriting(env(), msg, result, [&](Tdpo_connect& c) {
            Tdpo_sm_post post(c.GetConnection());
            post.Set_province(QStringLiteral("省%1").arg(counter()));
            post.FillEmpty();
            post.Insert();
            int code = 0;
            QString takeMsg;
            QVariant row;
            if (TakeNextVoucherNo(c, env(), name, vno, code, takeMsg, row) != 1)
                throw std::runtime_error(takeMsg.toStdString());
            if (fail) throw std::runtime_error("after the take");
        });
    };

    QString first, failed, next;
    ASSERT_EQ(operation(false, first), 1);
    EXPECT_EQ(first, QStringLiteral("WD0000000001"));
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(count(QStringLiteral("sm_post")), 1);

    EXPECT_EQ(operation(true, failed), 0);
    EXPECT_EQ(failed, QStringLiteral("WD0000000002"));
    EXPECT_EQ(count(QStringLiteral("sm_post")), 1);

    ASSERT_EQ(operation(false, next), 1);
    if (GetParam() == Backend::Postgres)
        EXPECT_EQ(next, QStringLiteral("WD0000000003")); // the failed operation's number stays taken
    else
        EXPECT_EQ(next, QStringLiteral("WD0000000002")); // rolled back with the caller, so never used
    EXPECT_NE(next, first);
}
