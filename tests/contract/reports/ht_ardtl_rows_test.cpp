// The two receivable detail lists on both databases: what each listed
// contract has outstanding up to a date, by type group, and its invoices.
#include "contract/reports/ht_ardtl_rows.h"
#include "rows_fixture.h"

#include "core/sql/dberror.h"

using namespace rptest;

class ArdtlRowsTest : public RowsTest {};
QVTEST_ON_BOTH_DATABASES(ArdtlRowsTest);

namespace {
// Computed columns of ht_ardtl_rows. The first three are what is due and not received by the date
// in the equipment, installation and other groups; armoney is their sum, varmoney the receivables
// dated after the date, and armoneysum both. The voc columns split the fifth receipt field into
// equipment and the other typed rows. Each v column is the group's receivable less that split,
// whatever the dates: in the second case 6 = 5 + 1 counts a receipt after the date.
const QStringList kArdtl = {"ht_pact_productmoney",      "ht_pact_mountmoney",
                            "ht_pact_othermoney",        "ht_pact_armoney",
                            "ht_pact_varmoney",          "ht_pact_armoneysum",
                            "ht_pactfeeinc_eproductvoc", "ht_pactfeeinc_vproductvoc",
                            "ht_pactfeeinc_esetupvoc",   "ht_pactfeeinc_vsetupvoc"};
// Columns of ht_arapdtl_rows. armoney and apmoney are what is due less what was received or paid
// by the date, and validmoney is their difference. The voc columns work as in kArdtl but on
// payables, and the two sum columns also count what is not yet due. Traced on the second arap
// case: payables due 800 less 306 paid gives 494, and 800 − 494 = 306; all payables, 860, less 306
// gives 554.
const QStringList kArapdtl = {
    "ht_pact_armoney",           "ht_pact_apmoney",           "ht_pact_validmoney",
    "ht_pactfeeinc_eproductvoc", "ht_pactfeeinc_vproductvoc", "ht_pactfeeinc_esetupvoc",
    "ht_pactfeeinc_vsetupvoc",   "ht_pact_sumarmoney",        "ht_pact_sumapmoney"};
} // namespace

TEST_P(ArdtlRowsTest, Amounts) {
    using List =
        qv::RecordSetPtr (*)(const QVariant&, const QList<int>&, const QString&, const ReportProgress&);
    // list is one of the two report functions; it also picks the column set below.
    struct Case {
        const char* what;
        List list;
        std::vector<Row> rows;
        QString date;
        QStringList expected; // the computed columns of the first contract, in the list's order
    };
    // First case traced: 1000 of equipment is due, 400 received, leaving 600. Installation is
    // dated after the date, so it is the 500 not yet due, 1100 in all. The receipt's fifth field
    // of 300 leaves 700 of equipment.
    const std::vector<Case> cases = {
        {"equipment due and received, installation not yet due",
         ht_ardtl_rows,
         {{'R', "设备费", "1000", "2007-01-10"},
          {'R', "安装费", "500", "2007-03-01"},
          {'r', "设备费", "400", "2007-01-20", "300"}},
         "2007-02-01",
         {"600", "0", "0", "600", "500", "1100", "300", "700", "0", "500"}},
        {"设备安装 is equipment, 安装 installation, anything else other; a receipt after the date is not "
         "counted",
         ht_ardtl_rows,
         {{'R', "设备安装", "100", "2007-01-01"},
          {'R', "安装调试", "20", "2007-01-01"},
          {'R', "培训", "3", "2007-01-01"},
          {'r', "安装调试", "5", "2007-01-31", "5"},
          {'r', "培训", "1", "2007-03-01", "1"},
          {'R', "设备费", "1000", "2007-01-10", "0", 1}},
         "2007-02-01",
         {"100", "15", "3", "118", "0", "118", "0", "100", "6", "17"}},
        {"a receivable without a type is in no type group, only in the part not yet due",
         ht_ardtl_rows,
         {{'R', nullptr, "70", "2007-05-01"},
          {'R', nullptr, "9", "2007-01-01"},
          {'r', nullptr, "4", "2007-01-01"}},
         "2007-02-01",
         {"0", "0", "0", "0", "70", "70", "0", "0", "0", "0"}},
        {"a contract without rows", ht_ardtl_rows, {}, "2007-02-01", QStringList(10, "0")},
        // Each due column is the signed difference of its type group: a type
        // paid beyond what was due shows negative, nothing moves between the
        // groups or into what is not yet due.
        {"an overpaid type with nothing not yet due: negative due, nothing not yet due",
         ht_ardtl_rows,
         {{'R', "设备费", "500", "2007-01-10"}, {'r', "设备费", "600", "2007-01-20"}},
         "2007-02-01",
         {"-100", "0", "0", "-100", "0", "-100", "0", "500", "0", "0"}},
        {"a receipt before its receivable falls due: negative due, the receivable not yet due in full",
         ht_ardtl_rows,
         {{'R', "设备费", "1000", "2017-01-10"}, {'r', "设备费", "600", "2007-01-20"}},
         "2007-02-01",
         {"-600", "0", "0", "-600", "1000", "400", "0", "1000", "0", "0"}},
        {"an installation paid ahead does not settle equipment that is due",
         ht_ardtl_rows,
         {{'R', "设备费", "500", "2007-01-10"},
          {'R', "安装费", "1000", "2017-01-01"},
          {'r', "安装费", "300", "2007-01-20"}},
         "2007-02-01",
         {"500", "-300", "0", "200", "1000", "1200", "0", "500", "0", "1000"}},
        {"nothing received: all that is due, and what is not yet due beside it",
         ht_ardtl_rows,
         {{'R', "设备费", "1000", "2007-01-10"}, {'R', "培训", "30", "2007-01-31"}, {'R', "安装费", "200", "2007-05-01"}},
         "2007-02-01",
         {"1000", "0", "30", "1030", "200", "1230", "0", "1000", "0", "230"}},
        {"a cleared date: only undated rows are due, every dated one is after it",
         ht_ardtl_rows,
         {{'R', "设备费", "1000", "2007-01-10"}, {'R', "设备费", "7", ""}},
         "",
         {"7", "0", "0", "7", "1000", "1007", "0", "1007", "0", "0"}},
        {"receivables 1000 (200 received), equipment payables 800 (300 paid by the date)",
         ht_arapdtl_rows,
         {{'P', "设备款", "800", "2007-01-01"},
          {'p', "设备款", "300", "2007-01-15"},
          {'R', "货款", "1000", "2007-01-01"},
          {'r', "货款", "200", "2007-01-20"}},
         "2007-02-01",
         {"800", "500", "300", "0", "800", "0", "0", "800", "500"}},
        {"payables and receivables up to the date, invoices of both payable groups",
         ht_arapdtl_rows,
         {{'P', "设备款", "800", "2007-01-01"},
          {'p', "设备款", "300", "2007-01-15", "250"},
          {'p', "设备款", "99", "2007-06-01", "0"},
          {'R', "货款", "1000", "2007-01-01"},
          {'r', "货款", "200", "2007-01-20"},
          {'P', "运费", "60", "2007-09-01"},
          {'p', "运费", "6", "2007-01-02", "6"}},
         "2007-02-01",
         {"800", "494", "306", "250", "550", "6", "54", "800", "554"}},
        {"a contract without rows", ht_arapdtl_rows, {}, "2007-02-01", QStringList(9, "0")},
        {"receipts and payments ahead of what is due: negative on both sides, the balance their difference",
         ht_arapdtl_rows,
         {{'R', "货款", "1000", "2017-01-10"},
          {'r', "货款", "600", "2007-01-20"},
          {'P', "设备款", "800", "2017-01-01"},
          {'p', "设备款", "300", "2007-01-15"}},
         "2007-02-01",
         {"-600", "-300", "-300", "0", "800", "0", "0", "400", "500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearRows();
        write(c.rows);
        // Only the fixture's contract is listed, and no progress callback is given.
        const qv::RecordSetPtr got = c.list(env(), {pact}, c.date, {});
        // Function pointers are compared to choose the columns, so a case must name one of the two
        // functions directly.
        const std::vector<QStringList> rows = texts(got, c.list == ht_ardtl_rows ? kArdtl : kArapdtl);
        // One listed contract gives exactly one record; ASSERT stops the case before rows[0] is
        // read from an empty list.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], c.expected);
    }
}

// Every listed contract gets its row, in the list's order, across the slices
// the contracts are read in; the progress counts them.
TEST_P(ArdtlRowsTest, ManyContracts) {
    // 1203 ids from 2000 on, none with rows written, then the fixture's contract last, 1204 in
    // all.
    QList<int> rids;
    for (int i = 0; i < 1203; ++i)
        rids << 2000 + i;
    rids << pact;
    // A single receivable, written only for the fixture's contract, sets the last record apart
    // from the empty ones.
    write({{'R', "设备费", "5", "2007-01-01"}});
    QList<int> progress;
    // The callback keeps each count it is given; its calls are checked below.
    const qv::RecordSetPtr got =
        ht_ardtl_rows(env(), rids, QStringLiteral("2008-01-01"), [&](int done) { progress << done; });
    ASSERT_EQ(got->recordCount(), rids.size());
    // The first record is the first id, even though it has no rows, and its amounts are 0.
    EXPECT_EQ(cell(got, 1, "ht_pact_rid"), QStringLiteral("2000"));
    EXPECT_EQ(cell(got, int(rids.size()), "ht_pact_rid"), QString::number(pact));
    EXPECT_EQ(cell(got, int(rids.size()), "ht_pact_productmoney"), QStringLiteral("5"));
    EXPECT_EQ(cell(got, 1, "ht_pact_productmoney"), QStringLiteral("0"));
    // One call per contract, counting from 1 up to 1204.
    ASSERT_EQ(progress.size(), rids.size());
    EXPECT_EQ(progress.first(), 1);
    EXPECT_EQ(progress.last(), int(rids.size()));
}

TEST_P(ArdtlRowsTest, ConnectionFailureRaises) {
    // The connection string in this settings bag cannot be reached; the report must throw DbError
    // rather than return an empty list.
    const QVariant bad = artest::bag({{QStringLiteral("DBconnStr"), db().unreachableConnStr()}});
    EXPECT_THROW(ht_arapdtl_rows(bad, {pact}, QStringLiteral("2007-01-01")), qv::DbError);
}
