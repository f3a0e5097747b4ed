// Operators working at once, on both databases: several connections that
// insert, register one new dictionary value, or take voucher numbers at the
// same moment lose nothing and hand nothing out twice.
#include "tests/sysmgmt/refdata/refdata_fixture.h"

#include "sysmgmt/refdata/entity/entity_ops.h"
#include "sysmgmt/refdata/tables/BFO_Vno.h"
#include "sysmgmt/refdata/tables/sm_parameter.h"
#include "sysmgmt/refdata/tables/sm_post.h"

#include <QSet>
#include <atomic>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

using namespace rdtest;

namespace {

// The default thread count for together(). The expected totals below are products of it, such as 4
// × 15 = 60 inserted rows.
constexpr int kThreads = 4;

// Runs body(thread index) on `threads` threads released together. A bag is
// not shared between threads (record sets are not thread-safe): each thread
// makes its own environment, as each window hands an operation its own copy.
template <class Body> void together(Body body, int count = kThreads) {
    // Each thread blocks in arrive_and_wait until all count threads have arrived, so the bodies
    // start together instead of the first threads finishing before the last are created.
    std::latch start(count);
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            body(t);
        });
    // Joining every thread before returning means the checks after together() see every write of
    // every body.
    for (std::thread& th : threads)
        th.join();
}

} // namespace

class ConcurrencyTest : public RefdataTest {};
QVTEST_ON_BOTH_DATABASES(ConcurrencyTest);

TEST_P(ConcurrencyTest, InsertsFromSeveralConnectionsLoseNone) {
    constexpr int kEach = 15;
    // Only the string is shared. Each thread builds its own bag from it inside the body, since
    // bags are not shared between threads.
    const QString cs = connStr();
    std::atomic<int> failures{0};
    std::mutex m;
    // errors is a plain list, so appends go under m. failures is atomic and needs no lock.
    QStringList errors;
    together([&](int t) {
        const QVariant e = bag({{"DBconnStr", cs}});
        for (int i = 0; i < kEach; ++i) {
            int code = 0;
            QString msg;
            QVariant result;
            if (sm_post_insert(e, bag({{"province", QStringLiteral("P%1-%2").arg(t).arg(i)}}), code, msg,
                               result) != 1) {
                ++failures;
                std::lock_guard lock(m);
                errors << msg;
            }
        }
    });
    EXPECT_EQ(failures.load(), 0) << errors.join(QLatin1Char('\n')).toStdString();
    // 60 rows, 60 distinct rids and a largest rid of 60 mean the rids are exactly 1 to 60: no key
    // was handed out twice and none was skipped.
    EXPECT_EQ(count(QStringLiteral("sm_post")), kThreads * kEach);
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct rid) from sm_post")).toInt(), kThreads * kEach);
    EXPECT_EQ(scalar(QStringLiteral("select max(rid) from sm_post")).toInt(), kThreads * kEach);
}

TEST_P(ConcurrencyTest, OperatorsRegisterOneNewValueAtOnce) {
    // Every operator writes rows that register the same new values in the same
    // order, so the registrations of one value meet.
    constexpr int kValues = 8;
    const QString cs = connStr();
    std::atomic<int> ok{0};
    together([&](int t) {
        const QVariant e = bag({{"DBconnStr", cs}});
        for (int v = 0; v < kValues; ++v) {
            int code = 0;
            QString msg;
            QVariant result;
            if (qv::entity::Insert(testPartyTable(), e,
                                   bag({{"hname", QStringLiteral("单位%1-%2").arg(t).arg(v)},
                                        {"comptype", QStringLiteral("新类型%1").arg(v)}}),
                                   code, msg, result) == 1)
                ++ok;
        }
    });
    // Every insert must succeed even while other connections register the same dictionary value at
    // the same time.
    EXPECT_EQ(ok.load(), kThreads * kValues);
    const qv::RecordSetPtr rs = query(QStringLiteral(
        "select name, count(*) as n, max(orderno) as uses from sm_datadic_desc group by name order by name"));
    // Grouping by name gives one row per registered value, so 8 rows means the four threads
    // created no duplicate values.
    ASSERT_EQ(rs->recordCount(), kValues);
    for (rs->first(); !rs->eof(); rs->next()) {
        EXPECT_EQ(rs->value(QStringLiteral("n")).toInt(), 1) << rs->value(0).toString().toStdString();
        // The orderno of a dictionary value counts its uses. The first registration stores 0 and
        // each further use adds 1, so four threads give 3.
        EXPECT_EQ(rs->value(QStringLiteral("uses")).toInt(), kThreads - 1)
            << rs->value(0).toString().toStdString();
    }
}

TEST_P(ConcurrencyTest, EightClientsInsertRegisteringOneNewValueAtOnce) {
    // Each client's one insert registers the same two new values: every row
    // lands once, each value is stored once and counts every use.
    constexpr int kClients = 8;
    const QString cs = connStr();
    std::mutex m;
    QStringList errors;
    // Eight threads here instead of kThreads, each making one insert.
    together(
        [&](int t) {
            const QVariant e = bag({{"DBconnStr", cs}});
            int code = 0;
            QString msg;
            QVariant result;
            if (qv::entity::Insert(testPartyTable(), e,
                                   bag({{"hname", QStringLiteral("客户%1").arg(t)},
                                        {"firstpy", QStringLiteral("KH")},
                                        {"comptype", QStringLiteral("同一新类型")}}),
                                   code, msg, result) != 1) {
                std::lock_guard lock(m);
                errors << msg;
            }
        },
        kClients);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(QStringLiteral("ht_company")), kClients);
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct rid) from ht_company")).toInt(), kClients);
    // Eight distinct order numbers show that the concurrent inserts did not share one.
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct orderno) from ht_company")).toInt(), kClients);
    const qv::RecordSetPtr rs = query(QStringLiteral(
        "select datadictype, count(*) as n, max(orderno) as uses from sm_datadic_desc group by datadictype"));
    // Two dictionary rows in all, one for each value the clients give (firstpy and comptype), each
    // stored once.
    ASSERT_EQ(rs->recordCount(), 2);
    for (rs->first(); !rs->eof(); rs->next()) {
        EXPECT_EQ(rs->value(QStringLiteral("n")).toInt(), 1) << rs->value(0).toString().toStdString();
        // Eight clients using one value give a count of 7, because the first use stores 0.
        EXPECT_EQ(rs->value(QStringLiteral("uses")).toInt(), kClients - 1) << rs->value(0).toString().toStdString();
    }
}

TEST_P(ConcurrencyTest, VoucherTakesAreNeverHandedOutTwice) {
    // One sequence row whose counter starts at 0. The takes below find it by its name.
    exec(QStringLiteral("insert into sm_seqno(rid,orderno,name,codetype,prefixlen,prefixstr,seqnolen,seqno,"
                        "seqtype,subsystem,remark) values(1,1,'事件提醒序号','',2,'SX',12,0,'','','')"));
    constexpr int kEach = 10;
    const QString cs = connStr();
    const QString name = QStringLiteral("事件提醒序号");
    std::mutex m;
    QStringList numbers;
    together([&](int t) {
        const QVariant e = bag({{"DBconnStr", cs}});
        for (int i = 0; i < kEach; ++i) {
            QString vno;
            // Half the takes stand alone, half run inside a writing operation.
            if (t % 2 == 0) {
                int code = 0;
                QString msg;
                QVariant result;
                // A take on its own, given only the environment.
                TakeNextVoucherNo(e, name, vno, code, msg, result);
            } else {
                QString msg;
                QVariant result;
                qv::entity::runWriting(e, msg, result, [&](Tdpo_connect& c) {
                    Tdpo_sm_post post(c.GetConnection());
                    post.Set_province(QStringLiteral("P%1-%2").arg(t).arg(i));
                    post.FillEmpty();
                    post.Insert();
                    int code = 0;
                    QString takeMsg;
                    QVariant row;
                    // This take uses c, the writing operation's connection, so it runs in the same
                    // transaction as the sm_post insert above.
                    TakeNextVoucherNo(c, e, name, vno, code, takeMsg, row);
                });
            }
            // vno is recorded even when a take fails, so a failure shows up as an empty number in
            // the check below.
            std::lock_guard lock(m);
            numbers << vno;
        }
    });
    EXPECT_FALSE(numbers.contains(QString()));
    // 40 distinct numbers from 40 takes: no number was handed out twice.
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), kThreads * kEach);
    // The counter ends at 40, so each take advanced it exactly once, whether inside a transaction
    // or not.
    EXPECT_EQ(scalar(QStringLiteral("select seqno from sm_seqno where rid=1")).toInt(), kThreads * kEach);
}

TEST_P(ConcurrencyTest, OrderExchangesAtOnceKeepEveryOrder) {
    constexpr int kRows = 5;
    constexpr int kEach = 12;
    // Five rows whose rid and orderno are both 1 to 5.
    for (int r = 1; r <= kRows; ++r)
        exec(QStringLiteral("insert into sm_parameter(rid,orderno,name,hvalue) values(%1,%1,'p%1','')")
                 .arg(r));
    const QString cs = connStr();
    std::atomic<int> failures{0};
    together([&](int t) {
        const QVariant e = bag({{"DBconnStr", cs}});
        for (int i = 0; i < kEach; ++i) {
            // Neighbouring pairs that overlap between the threads.
            const int a = 1 + (t + i) % (kRows - 1);
            int o1 = 0, o2 = 0, code = 0;
            QString msg;
            QVariant result;
            // a runs over 1 to 4, so each pair a, a+1 lies within the five rids. For thread 2 at i
            // = 3, a = 1 + 5 % 4 = 2, and rids 2 and 3 swap.
            if (sm_parameter_exchgordno(e, a, a + 1, o1, o2, code, msg, result) != 1) ++failures;
        }
    });
    EXPECT_EQ(failures.load(), 0);
    // Five distinct positive order numbers that sum to 15 can only be 1 to 5 again. Concurrent
    // swaps reorder rows but never lose or duplicate an order number.
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct orderno) from sm_parameter")).toInt(), kRows);
    EXPECT_EQ(scalar(QStringLiteral("select sum(orderno) from sm_parameter")).toInt(),
              kRows * (kRows + 1) / 2);
}
