/*
 * Tests Tloaddata loading each kind of init data file into a database that already has every
 * table, and the import window and console built on it. The Loader fixture makes the tables in
 * SetUp. writeData and writeXml put files under the temporary folder's Console/InitData/<kind>,
 * load runs one kind, and rows reads results back as "|"-joined strings. Most tests write files,
 * load, change rows by SQL and load again, which shows what a reload keeps and what it overwrites.
 * Initialisation runs the whole console initialisation on the shipped files and compares every
 * table before and after a second import.
 */
#include "app/console_frm.h"
#include "app/initdata_frm.h"
#include "app/loaddata.h"
#include "app/step_frm.h"
#include "core/text/gbk.h"
#include "core/ui/services.h"
#include "tests/app/dbcreate_fixture.h"
#include "tests/support/dbfixture.h"

#include <QCheckBox>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qvtest;
using qv::InitDataKind;

namespace {

// Turns the UTF-8 literals of the tests, most of them Chinese, into QString so they compare equal
// to the texts read from the database.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A database with every table, and a program folder of its own whose data
// files each test writes.
class Loader : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // When DbTest::SetUp skipped the test for this database, gtest's IsSkipped is true and no
        // tables must be made.
        if (IsSkipped()) return;
        // Running the step window on a console over this database makes the tables; a console
        // failure here would leave every later load without its tables, so it stops the test at
        // once.
        auto console = makeConsole(db().connStr());
        Tfrm_step step(console.get());
        step.Run();
        ASSERT_TRUE(console->Failures().isEmpty());
    }

    // Ends in a slash, because writeData appends "InitData/" to it directly.
    QString consoleFolder() const { return folder.path() + QStringLiteral("/Console/"); }

    // Creates the kind's folder when it is missing and writes the bytes unchanged, so a test can
    // supply GBK bytes or a truncated file. The ASSERT returns from this helper only.
    void writeData(const QString& kind, const QString& name, const QByteArray& bytes) {
        const QString dir = consoleFolder() + QStringLiteral("InitData/") + kind;
        QDir().mkpath(dir);
        QFile f(dir + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every XML file gets a UTF-8 declaration. Only the GB2312 test writes its own through
    // writeData.
    void writeXml(const QString& kind, const QString& name, const char* body) {
        writeData(kind, name, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body);
    }

    // A fresh Tloaddata for each call, so nothing passes between two loads except what is in the
    // database. The bar is handed on for the progress test.
    void load(InitDataKind kind, QProgressBar* bar = nullptr) {
        Tloaddata loader(db().connStr(), consoleFolder());
        loader.Load(kind, bar);
    }

    // The rows of a select, each as its fields' texts joined by "|".
    QStringList rows(const QString& sql) {
        // Opens its own connection for each call, independent of the loaders.
        Tdpo_connect conn(db().connStr());
        const qv::RecordSetPtr rs = qv::readSql(conn.GetConnection(), sql);
        QStringList out;
        for (rs->first(); !rs->eof(); rs->next()) {
            QStringList fields;
            for (int i = 0; i < rs->fieldCount(); ++i)
                fields << rs->field(i).asString();
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
    // Lets a test change rows between two loads, so a reload can be seen to keep or overwrite
    // them.
    void exec(const QString& sql) { db().exec(sql); }

    // Each test gets a new, empty folder, so only the data files that test writes are found.
    QTemporaryDir folder;
};

} // namespace

// Categories and values are kept: a value that exists keeps its usage count,
// a new one comes in with count 0.
TEST_P(Loader, DataDictionaryKeepsWhatExists) {
    writeXml(QStringLiteral("DataDic"), u("数据字典_1.txt"), R"(
<d><c name="单位类型" cannew="否" descr="x"><i><v>客户</v><v>供应商</v></i></c>
   <c name="结算货币" cannew="是"><i><v>人民币</v></i></c></d>)");
    load(InitDataKind::DataDic);
    // A new value comes in with orderno 0, whatever its position in the file.
    EXPECT_EQ(rows(QStringLiteral("select name, canNew, descr from sm_datadic order by rid")),
              (QStringList{u("单位类型|否|"), u("结算货币|是|")}));
    EXPECT_EQ(rows(QStringLiteral("select datadictype, name, orderno from sm_datadic_desc order by rid")),
              (QStringList{u("单位类型|客户|0"), u("单位类型|供应商|0"), u("结算货币|人民币|0")}));

    // Values no file holds are written over the loaded ones, so the reload below can be shown to
    // keep them.
    exec(QStringLiteral("update sm_datadic_desc set orderno = 7 where rid = 1"));
    exec(QStringLiteral("update sm_datadic set canNew = 'x' where rid = 1"));
    // The first file stays in the folder, so this load reads _1 again as well as _2.
    writeXml(QStringLiteral("DataDic"), u("数据字典_2.txt"), R"(
<d><c name="单位类型" cannew="是"><i><v>客户</v><v>个人</v></i></c></d>)");
    load(InitDataKind::DataDic);
    // canNew stays "x" even though file _2 says 是: an existing category is not rewritten.
    EXPECT_EQ(rows(QStringLiteral("select name, canNew from sm_datadic order by rid")),
              (QStringList{u("单位类型|x"), u("结算货币|是")}));
    // 客户 keeps orderno 7. Only 个人 is added, at the end, with 0; 供应商 and 人民币 are found again in _1
    // and not duplicated.
    EXPECT_EQ(rows(QStringLiteral("select datadictype, name, orderno from sm_datadic_desc order by rid")),
              (QStringList{u("单位类型|客户|7"), u("单位类型|供应商|0"), u("结算货币|人民币|0"),
                           u("单位类型|个人|0")}));
}

TEST_P(Loader, GlossaryEntriesComeUnselected) {
    // The apostrophe in O'Brien checks that a quote inside a value reaches the table intact.
    writeXml(QStringLiteral("Glossary"), u("常用词汇_1.txt"),
             R"(<g><t name="爱好" descr="d"><i><v>读书</v><v>O'Brien的书</v></i></t></g>)");
    // Loading twice must still give one type row and each value once.
    load(InitDataKind::Glossary);
    load(InitDataKind::Glossary);
    EXPECT_EQ(rows(QStringLiteral("select name, descr from sm_glossary")), QStringList{u("爱好|")});
    EXPECT_EQ(rows(QStringLiteral("select glossarytype, name, selected from sm_glossary_desc order by rid")),
              (QStringList{u("爱好|读书|未选中"), u("爱好|O'Brien的书|未选中")}));
}

TEST_P(Loader, SystemControlsAndParametersAreKept) {
    writeXml(QStringLiteral("SysCtrl"), u("系统控制_1.txt"), R"(
<s><c name="纸张" descr="打印纸张" ctype="单选">
  <o><name>A4</name><deftag>缺省</deftag></o><o><name>B5</name><deftag/></o>
</c></s>)");
    writeXml(QStringLiteral("Parameter"), u("系统参数_1.txt"),
             R"(<p><r><name>公司名称</name><hvalue>甲</hvalue></r><r><name>空</name><hvalue/></r></p>)");
    // SysCtrl and Parameter are loaded, edited, then loaded again.
    load(InitDataKind::SysCtrl);
    load(InitDataKind::Parameter);
    exec(QStringLiteral("update sm_parameter set hvalue = 'changed' where rid = 1"));
    exec(QStringLiteral("update sm_sysctrl_desc set deftag = '' where rid = 1"));
    load(InitDataKind::SysCtrl);
    load(InitDataKind::Parameter);
    // The option's deftag stays empty after the reload, although the file gives 缺省 for A4, and the
    // parameter keeps "changed": existing rows are kept. Options are numbered 1 and 2 in file
    // order; an empty hvalue element gives an empty value.
    EXPECT_EQ(rows(QStringLiteral("select name, descr, ctype from sm_sysctrl")),
              QStringList{u("纸张|打印纸张|单选")});
    EXPECT_EQ(
        rows(QStringLiteral("select sysctrltype, name, deftag, orderno from sm_sysctrl_desc order by rid")),
        (QStringList{u("纸张|A4||1"), u("纸张|B5||2")}));
    EXPECT_EQ(rows(QStringLiteral("select name, hvalue from sm_parameter order by rid")),
              (QStringList{u("公司名称|changed"), u("空|")}));
}

// The segment stays, its parts follow the file: values and positions.
TEST_P(Loader, SegmentPartsAreUpdated) {
    writeXml(QStringLiteral("Segment"), u("分段_1.txt"), R"(
<s><g name="账龄"><p><lab>a</lab><hhigh>30</hhigh><hlow>0</hlow><radix>1</radix></p>
                  <p><lab>b</lab><hhigh>60</hhigh><hlow>31</hlow><radix>1</radix></p></g></s>)");
    load(InitDataKind::Segment);
    EXPECT_EQ(rows(QStringLiteral(
                  "select name, lab, hlow, hhigh, radix, orderno from sm_segment_desc order by rid")),
              (QStringList{u("账龄|a|0|30|1|1"), u("账龄|b|31|60|1|2")}));
    // The same file name is rewritten, so this load sees only b and c.
    writeXml(QStringLiteral("Segment"), u("分段_1.txt"), R"(
<s><g name="账龄"><p><lab>b</lab><hhigh>90</hhigh><hlow>31</hlow><radix>2</radix></p>
                  <p><lab>c</lab><hhigh/><hlow/><radix/></p></g></s>)");
    load(InitDataKind::Segment);
    EXPECT_EQ(rows(QStringLiteral("select name from sm_segment")), QStringList{u("账龄")});
    // a, absent from the new file, stays as it was. b is updated to 90 and radix 2, with orderno
    // 0. c is inserted with empty values and orderno 3, which is its rid.
    EXPECT_EQ(
        rows(QStringLiteral("select lab, hlow, hhigh, radix, orderno from sm_segment_desc order by rid")),
        (QStringList{u("a|0|30|1|1"), u("b|31|90|2|0"), u("c||||3")}));
}

// Sequences, voucher kinds and references are written again with the file's
// values; a sequence's "seqlen" is its seqnolen.
TEST_P(Loader, SequencesAndVouchersAreUpdated) {
    writeXml(QStringLiteral("SequenceNo"), u("流水号_1.txt"), R"(
<q><r><name>文档编号</name><codetype>c</codetype><seqtype>单据流水号</seqtype><subsystem>s</subsystem>
 <prefixlen>6</prefixlen><prefixstr>WD</prefixstr><seqlen>10</seqlen><seqno>0</seqno><remark/></r></q>)");
    writeXml(QStringLiteral("Voucher_Def"), u("业务单据_1.txt"), R"(
<v><r><name>文档</name><code>sm_document</code><trxtype>t</trxtype><hlpdll/><seqname>文档编号</seqname>
 <cancreate>是</cancreate><canimport>否</canimport><canref>否</canref><canreverse>否</canreverse><remark/></r></v>)");
    writeXml(
        QStringLiteral("Voucher_Ref"), u("单据参考_1.txt"),
        R"(<v><r><name>甲</name><refname>乙</refname><loadmode>m</loadmode><refmode>r</refmode></r></v>)");
    for (InitDataKind k : {InitDataKind::SequenceNo, InitDataKind::Voucher_Def, InitDataKind::Voucher_Ref})
        load(k);
    // Every column, the running seqno included, is changed so the reload can be seen to restore
    // the file's values.
    exec(QStringLiteral("update sm_seqno set seqno = 41, prefixstr = 'X'"));
    exec(QStringLiteral("update sm_voucher_def set trxtype = 'other'"));
    exec(QStringLiteral("update sm_voucher_ref set refmode = 'other'"));
    for (InitDataKind k : {InitDataKind::SequenceNo, InitDataKind::Voucher_Def, InitDataKind::Voucher_Ref})
        load(k);
    // The seqno is back to 0 and the prefix back to WD: the file's values overwrite these rows,
    // unlike the data dictionary's.
    EXPECT_EQ(
        rows(QStringLiteral("select name, seqtype, prefixlen, prefixstr, seqnolen, seqno from sm_seqno")),
        QStringList{u("文档编号|单据流水号|6|WD|10|0")});
    EXPECT_EQ(rows(QStringLiteral("select name, trxtype, seqname, cancreate from sm_voucher_def")),
              QStringList{u("文档|t|文档编号|是")});
    EXPECT_EQ(rows(QStringLiteral("select name, refname, loadmode, refmode from sm_voucher_ref")),
              QStringList{u("甲|乙|m|r")});
}

// Only the first "option" counts; an updated event's display order becomes 0.
TEST_P(Loader, EventsTakeTheFirstOptionAndAreUpdated) {
    writeXml(QStringLiteral("Events"), u("事件订阅_1.txt"), R"(
<e><option><name>一</name><types>t</types><subject>s</subject><execpro>p</execpro><parameter>a=1</parameter></option>
   <option><name>二</name></option><option><name>三</name></option></e>)");
    load(InitDataKind::Events);
    // Only 一 is stored; its orderno is 1, the rid it was inserted with.
    EXPECT_EQ(rows(QStringLiteral("select name, types, subject, execpro, parameter, orderno from sm_events")),
              QStringList{u("一|t|s|p|a=1|1")});
    exec(QStringLiteral("update sm_events set subject = 'x'"));
    load(InitDataKind::Events);
    // The reload puts back subject "s" and sets orderno to 0, as an update does.
    EXPECT_EQ(rows(QStringLiteral("select name, subject, orderno from sm_events")), QStringList{u("一|s|0")});
}

// Windows writers declare GB2312 and write characters only GBK has.
TEST_P(Loader, Gb2312FilesLoadGbkCharacters) {
    // The bytes are GBK-encoded under a GB2312 declaration; the loader must still read 镕
    // correctly.
    writeData(QStringLiteral("Parameter"), u("系统参数_1.txt"),
              qv::toGbk(u("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                          "<p><r><name>总理</name><hvalue>朱镕基</hvalue></r></p>")));
    load(InitDataKind::Parameter);
    EXPECT_EQ(rows(QStringLiteral("select name, hvalue from sm_parameter")), QStringList{u("总理|朱镕基")});
}

// Files come in name order; a broken file stops the kind, the files before it
// stay written, and the bar counts the files.
TEST_P(Loader, ABrokenFileStopsAfterTheFilesBefore) {
    // The files are written out of name order, and _3 is cut off in the middle of a record.
    writeXml(QStringLiteral("Parameter"), u("系统参数_2.txt"), R"(<p><r><name>b</name><hvalue/></r></p>)");
    writeXml(QStringLiteral("Parameter"), u("系统参数_1.txt"), R"(<p><r><name>a</name><hvalue/></r></p>)");
    writeXml(QStringLiteral("Parameter"), u("系统参数_3.txt"), R"(<p><r><name>c</name>)");
    QProgressBar bar;
    // FAIL makes a missing exception fail the test; the catch checks that the message ends with
    // the broken file's name.
    try {
        load(InitDataKind::Parameter, &bar);
        FAIL() << "no failure";
    } catch (const qv::InitDataError& e) {
        EXPECT_TRUE(e.message().endsWith(u("系统参数_3.txt数据文件格式有错"))) << e.message().toStdString();
    }
    // Files are read in name order, so _1 and _2 are written before _3 stops the load.
    EXPECT_EQ(rows(QStringLiteral("select name from sm_parameter order by rid")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The maximum is the three files found; the value counts the two finished before the failure.
    EXPECT_EQ(bar.maximum(), 3);
    EXPECT_EQ(bar.value(), 2);
}

// The import window: every checked kind in list order; the first failure is
// shown, stops the import and is the console's failure.
TEST_P(Loader, ImportWindowLoadsCheckedKindsAndReportsTheFirstFailure) {
    // The scripted services record messages instead of showing them, so the test can count them.
    qv::ScopedScriptedServices ui;
    writeXml(QStringLiteral("Parameter"), u("系统参数_1.txt"), R"(<p><r><name>a</name><hvalue/></r></p>)");
    writeXml(QStringLiteral("Glossary"), u("常用词汇_1.txt"), R"(<g><t name="爱好"><i><v>x</v></i></t></g>)");
    // The console gets the test's folder, so it reads the files written above.
    auto console = makeConsole(db().connStr(), folder.path());
    {
        Tfrm_initdata window(console.get());
        // Row 1 alone checked: importing it succeeds, moves no bar and writes no parameters.
        window.data_list->item(1)->setCheckState(Qt::Checked); // Navigator: nothing
        EXPECT_TRUE(window.btn_importClick());
        EXPECT_EQ(console->ProgressBar1->value(), 0);
        EXPECT_TRUE(rows(QStringLiteral("select name from sm_parameter")).isEmpty());
        // Selecting row 6 fills the file list with that kind's files; one file was written for it.
        window.data_list->setCurrentRow(6);
        window.data_listClick();
        EXPECT_EQ(window.Chk_FileList->count(), 1);
        // Run loads both kinds written above and shows no message. The block ends the window
        // before the checks.
        EXPECT_TRUE(window.Run());
    }
    EXPECT_EQ(rows(QStringLiteral("select name from sm_parameter")), QStringList{QStringLiteral("a")});
    EXPECT_EQ(rows(QStringLiteral("select name from sm_glossary_desc")), QStringList{QStringLiteral("x")});
    EXPECT_TRUE(ui->messages.isEmpty());

    // The t element has no name attribute, which the loader reports by file and line.
    writeXml(QStringLiteral("Glossary"), u("常用词汇_2.txt"), R"(<g><t><i><v>y</v></i></t></g>)");
    writeXml(QStringLiteral("Parameter"), u("系统参数_2.txt"), R"(<p><r><name>b</name><hvalue/></r></p>)");
    Tfrm_initdata window(console.get());
    // A new window over the same console: Run fails with exactly one message, and the console's
    // Failures holds that same text.
    EXPECT_FALSE(window.Run());
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->lastText().contains(u("常用词汇_2.txt文件第1行缺少name")));
    EXPECT_EQ(console->Failures(), QStringList{ui->lastText()});
    // Glossary comes before Parameter in the list: the parameter file after the failure is not loaded.
    EXPECT_EQ(rows(QStringLiteral("select name from sm_parameter")), QStringList{QStringLiteral("a")});
}

// The program tree: a node per group and per program, the program itself and
// one link; a job name met again updates its program and links it to the node
// of its new group; loading twice adds nothing.
TEST_P(Loader, ProgramTreeIsWrittenOnceAndRelinked) {
    writeXml(QStringLiteral("Function"), u("业务功能_1.txt"), R"(
<f><g><name>甲组</name><descr>d</descr><code/><helpfile>h</helpfile><programs>
  <p><gbname>O'Brien窗口</gbname><jobname>frm_a</jobname><code/><dllname>x.dll</dllname><relpath>r</relpath>
     <helpfile>f</helpfile><version>1</version><descr>pa</descr></p>
  <p><gbname>乙窗口</gbname><jobname>frm_b</jobname><code>2</code><dllname/><relpath/><helpfile/><version/><descr/></p>
</programs></g></f>)");
    // Loading twice must add no node, program or link.
    load(InitDataKind::Function);
    load(InitDataKind::Function);
    // The group node is rid 1 under pid 0; each program node hangs under it with pid 1.
    EXPECT_EQ(
        rows(QStringLiteral("select rid, pid, name, code, helpfile, descr from sm_subsystem order by rid")),
        (QStringList{u("1|0|甲组||h|d"), u("2|1|O'Brien窗口||1|pa"), u("3|1|乙窗口|2|1|")}));
    EXPECT_EQ(rows(QStringLiteral(
                  "select rid, gbname, jobname, code, dllname, relpath, version from sm_pgm order by rid")),
              (QStringList{u("1|O'Brien窗口|frm_a||x.dll|Dlls\\Program\\|1"),
                           u("2|乙窗口|frm_b|2||Dlls\\Program\\|")}));
    // Each program node is linked to its own program: node 2 to program 1, node 3 to program 2.
    EXPECT_EQ(rows(QStringLiteral("select subsystemid, pgmid from sm_subsystem_pgm order by rid")),
              (QStringList{QStringLiteral("2|1"), QStringLiteral("3|2")}));

    // frm_a now comes under a new group 丙组 with a new name and version.
    writeXml(QStringLiteral("Function"), u("业务功能_2.txt"), R"(
<f><g><name>丙组</name><descr/><code/><helpfile/><programs>
  <p><gbname>甲二</gbname><jobname>frm_a</jobname><code/><dllname/><relpath/><helpfile/><version>2</version><descr/></p>
</programs></g></f>)");
    load(InitDataKind::Function);
    load(InitDataKind::Function);
    // Program 1 is updated in place; no second row is made for frm_a.
    EXPECT_EQ(rows(QStringLiteral("select rid, gbname, version from sm_pgm order by rid")),
              (QStringList{u("1|甲二|2"), u("2|乙窗口|")}));
    // The new group becomes node 4, and the program takes node 5 under it.
    EXPECT_EQ(rows(QStringLiteral("select rid, pid, name from sm_subsystem where rid > 3 order by rid")),
              (QStringList{u("4|0|丙组"), u("5|4|甲二")}));
    // Link 5|1 is added for the new node; the old 2|1 link stays.
    EXPECT_EQ(rows(QStringLiteral("select subsystemid, pgmid from sm_subsystem_pgm order by rid")),
              (QStringList{QStringLiteral("2|1"), QStringLiteral("3|2"), QStringLiteral("5|1")}));
}

// "admin" is found ignoring letter case or made, and ends with exactly one
// right per node; every other operator's rights are gone.
TEST_P(Loader, AdministratorHoldsARightOnEveryNode) {
    qv::ScopedScriptedServices ui;
    writeXml(QStringLiteral("Function"), u("业务功能_1.txt"), R"(
<f><g><name>组</name><descr/><code/><helpfile/><programs>
  <p><gbname>甲</gbname><jobname>frm_a</jobname><code/><dllname/><relpath/><helpfile/><version/><descr/></p>
  <p><gbname>乙</gbname><jobname>frm_b</jobname><code/><dllname/><relpath/><helpfile/><version/><descr/></p>
</programs></g></f>)");
    // The tree gives three nodes: the group and its two programs.
    load(InitDataKind::Function);
    auto console = makeConsole(db().connStr(), folder.path());
    console->CreateAdministrator();
    EXPECT_EQ(rows(QStringLiteral("select rid, code, name, passwd, oprtype from sm_opr")),
              QStringList{u("1|admin|系统管理员||超级用户")});
    // Operator 1 holds one right on each of nodes 1 to 3.
    const QStringList all{QStringLiteral("1|1"), QStringLiteral("1|2"), QStringLiteral("1|3")};
    EXPECT_EQ(rows(QStringLiteral("select opr, subsystemid from sm_opr_subsystem order by subsystemid")),
              all);

    // The code is upper-cased to show the lookup ignores letter case. A second operator gets a
    // right on node 1, which the next call must remove.
    exec(QStringLiteral("update sm_opr set code = 'ADMIN'"));
    exec(QStringLiteral("insert into sm_opr (rid, orderno, code, name, passwd, oprtype) values (2, 2, "
                        "'zhang', 'z', '', '')"));
    exec(QStringLiteral("insert into sm_opr_subsystem (rid, orderno, opr, subsystemid) values (9, 9, 2, 1)"));
    // No new operator is made and zhang is kept; only his right is gone, and admin's rights are
    // again exactly the three.
    console->CreateAdministrator();
    EXPECT_EQ(rows(QStringLiteral("select rid, code from sm_opr order by rid")),
              (QStringList{QStringLiteral("1|ADMIN"), QStringLiteral("2|zhang")}));
    EXPECT_EQ(rows(QStringLiteral("select opr, subsystemid from sm_opr_subsystem order by subsystemid")),
              all);
}

// Runs every Loader test on each of the two databases.
QVTEST_ON_BOTH_DATABASES(Loader);

namespace {

// Every row of every table, for comparing a database before and after.
QMap<QString, QStringList> snapshot(const QString& connStr) {
    // Every table ordered by rid, with each field written as name=value so a mismatch shows its
    // column.
    Tdpo_connect conn(connStr);
    QMap<QString, QStringList> out;
    for (const QString& t : conn.GetTableNames()) {
        const qv::RecordSetPtr rs = qv::readSql(conn.GetConnection(), QStringLiteral("select * from ") + t +
                                                                          QStringLiteral(" order by rid"));
        for (rs->first(); !rs->eof(); rs->next()) {
            QStringList fields;
            for (int i = 0; i < rs->fieldCount(); ++i)
                fields << rs->fieldDef(i).name + QLatin1Char('=') + rs->field(i).asString();
            out[t] << fields.join(QLatin1Char('|'));
        }
    }
    return out;
}

} // namespace

// Unlike Loader, no tables are made in SetUp; the test starts from what DbTest gives.
class Initialisation : public DbTest {};

// The whole run on the shipped files: every window of the launcher reachable
// from the tree, "admin" with a right on every node, and a second load of the
// same files changing nothing but the display order of updated rows.
TEST_P(Initialisation, ShippedFilesGiveAWorkingDatabase) {
    qv::ScopedScriptedServices ui;
    auto console = makeConsole(db().connStr());
    // Initialize runs on the shipped files. On failure, the console's failures are printed.
    ASSERT_TRUE(console->Initialize()) << console->Failures().join(QLatin1Char('\n')).toStdString();
    // Only the completion message is shown; any other message would raise the count above 1.
    EXPECT_EQ(ui->lastText(), u("初始化完成, 默认登录用户为: Admin, 密码为空 !"));
    EXPECT_EQ(ui->messages.size(), 1);

    Tdpo_connect conn(db().connStr());
    // Returns the first field of the first row as an integer; each query below is a single count.
    const auto count = [&](const char* sql) {
        return qv::readSql(conn.GetConnection(), QString::fromUtf8(sql))->field(0).asInteger();
    };
    EXPECT_EQ(count("select count(*) from sm_pgm"), 31);
    // Counts the jobnames reachable through a link, its program node and that node's parent group
    // at the top level (pid 0); all 31 must be.
    EXPECT_EQ(
        count("select count(distinct p.jobname) from sm_pgm p join sm_subsystem_pgm l on l.pgmid = p.rid "
              "join sm_subsystem s on s.rid = l.subsystemid join sm_subsystem g on g.rid = s.pid "
              "where g.pid = 0"),
        31);
    // There are as many rights as nodes, and every node has one held by admin. So each node has
    // exactly one right, and every right is admin's.
    EXPECT_EQ(count("select count(*) from sm_subsystem"), count("select count(*) from sm_opr_subsystem"));
    EXPECT_EQ(count("select count(*) from sm_subsystem s where not exists (select 1 from sm_opr_subsystem r "
                    "join sm_opr o on o.rid = r.opr where r.subsystemid = s.rid and o.code = 'admin')"),
              0);
    // Each listed category exists exactly once.
    for (const char* category : {"单位类型", "客户分类", "结算货币", "逻辑标志", "选中标志", "应收应付",
                                 "已收已付", "事件处理标志", "拼音", "合同状态"})
        EXPECT_EQ(
            count((std::string("select count(*) from sm_datadic where name = '") + category + "'").c_str()),
            1)
            << category;
    EXPECT_EQ(count("select count(*) from sm_datadic_desc where datadictype = '单位状态' and name = '关闭'"),
              1);
    EXPECT_EQ(
        count("select count(*) from sm_glossary where name in ('管辖范围', '性格', '爱好', '商业机会')"), 4);
    EXPECT_EQ(count("select count(*) from sm_seqno where seqtype = '单据流水号' and name in ('文档编号', "
                    "'事件提醒序号')"),
              2);

    // The second import runs through a new window over the same console, between the two
    // snapshots.
    QMap<QString, QStringList> before = snapshot(db().connStr());
    {
        Tfrm_initdata again(console.get());
        EXPECT_TRUE(again.Run());
    }
    QMap<QString, QStringList> after = snapshot(db().connStr());
    // Updated events and segment parts take their display order anew: an
    // update writes the order of the defaults or of the file, an insert the rid.
    for (QStringList* updated :
         {&before[QStringLiteral("sm_events")], &after[QStringLiteral("sm_events")],
          &before[QStringLiteral("sm_segment_desc")], &after[QStringLiteral("sm_segment_desc")]})
        for (QString& row : *updated)
            row.replace(QRegularExpression(QStringLiteral("orderno=\\d+")), QStringLiteral("orderno=?"));
    EXPECT_EQ(before.keys(), after.keys());
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QStringList& now = after.value(it.key());
        // Runs to the longer list. QStringList::value gives an empty string past the end, so a
        // missing or extra row shows as a mismatch instead of reading out of range.
        for (qsizetype i = 0; i < std::max(it.value().size(), now.size()); ++i)
            EXPECT_EQ(it.value().value(i).toStdString(), now.value(i).toStdString())
                << it.key().toStdString();
    }
}

// Runs the Initialisation test on each of the two databases.
QVTEST_ON_BOTH_DATABASES(Initialisation);

// The window's own commands: the check-all box, the kind's folder opened in
// the shell, a missing folder named in a message.
TEST(ImportWindow, CheckAllAndOpenTheKindsFolder) {
    qv::ScopedScriptedServices ui;
    QTemporaryDir folder;
    // A connection string naming no real database: only the window's list and folder commands are
    // used here.
    auto console = makeConsole(QStringLiteral("Provider=QSQLITE;Data Source=none;"), folder.path());
    Tfrm_initdata window(console.get());
    // The window lists 11 kinds, Navigator at row 1.
    ASSERT_EQ(window.data_list->count(), 11);
    EXPECT_EQ(window.data_list->item(1)->text(), QStringLiteral("Navigator"));
    // The handler is called directly after the box is set, as a click would do.
    window.chk_all->setChecked(true);
    window.chk_allClick();
    for (int i = 0; i < window.data_list->count(); ++i)
        EXPECT_EQ(window.data_list->item(i)->checkState(), Qt::Checked);
    window.chk_all->setChecked(false);
    window.chk_allClick();
    EXPECT_EQ(window.data_list->item(4)->checkState(), Qt::Unchecked);

    // Row 4 is the Glossary kind, whose folder under the test's Console/InitData does not exist
    // yet.
    window.data_list->setCurrentRow(4);
    const QString glossary = folder.path() + QStringLiteral("/Console/InitData/Glossary");
    // A missing folder gives the message "<path>不存在" and opens nothing.
    window.N1Click();
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->lastText(), glossary + u("不存在"));
    EXPECT_TRUE(ui->openedUrls.isEmpty());
    QDir().mkpath(glossary);
    // Once the folder exists, the same command opens it as a local-file URL.
    window.N1Click();
    EXPECT_EQ(ui->openedUrls, QList<QUrl>{QUrl::fromLocalFile(glossary)});
}
