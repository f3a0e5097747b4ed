/*
 * Tests readInitDataFile, which parses an XML data file of a given InitDataKind into rows of named
 * values, each row possibly holding nested item rows, and throws InitDataError for a file it
 * cannot use. The fixture writes every case into its own temporary directory, usually behind a
 * UTF-8 declaration, and turns a thrown error into its message so the cases can compare text. Most
 * messages are the file's path followed by a suffix fixed for the failure. The tests cover the
 * program tree, missing values per kind, categories, events, declared encodings, the shipped data
 * folder and deep nesting.
 */
#include "core/files/initdata.h"
#include "core/sql/tablescript.h"
#include "core/text/gbk.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

class InitDataFile : public ::testing::Test {
protected:
    // Returns the full path even when the open fails; that failure is recorded as a non-fatal
    // expectation. The file closes when f leaves scope, so the bytes are on disk before the caller
    // reads the path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = tmp.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The declaration is followed by a newline and then the body as given, so an empty body leaves
    // a file holding only the declaration.
    QString writeUtf8(const QString& name, const char* xml) {
        return write(name, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + xml);
    }
    // Gives an empty string when the read succeeds, so comparing it with a path plus a suffix
    // fails rather than passing. Exceptions of any other type are not caught and still propagate.
    QString failure(InitDataKind kind, const QString& path) {
        try {
            readInitDataFile(kind, path);
        } catch (const InitDataError& e) {
            return e.message();
        }
        return QString();
    }
    // Each test gets a fresh fixture, so each test gets its own directory, and the directory is
    // removed with its files when the fixture is destroyed.
    QTemporaryDir tmp;
};

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Keeps the items' order, so a comparison with a list also checks the order in which the reader
// produced them.
QStringList itemNames(const InitDataRow& row) {
    QStringList names;
    for (const InitDataRow& i : row.items)
        names << i.value(QStringLiteral("name"));
    return names;
}

} // namespace

TEST_F(InitDataFile, ReadsTheProgramTree) {
    // Empty elements such as code still count as present. The second group's empty programs
    // element must give a group with no items rather than a failure.
    const QString path = writeUtf8(QStringLiteral("业务功能_1.txt"), R"(
<a><!-- any names for root and rows -->
  <g><name>合同</name><descr>d</descr><code>C1</code><helpfile>h</helpfile>
    <programs>
      <p><gbname>合同设置</gbname><jobname>frm_ht_pact_mtn</jobname><code/><dllname>x</dllname>
         <relpath>r</relpath><helpfile>f</helpfile><version>1</version><descr>&lt;d&gt;</descr></p>
      <p><gbname>费用</gbname><jobname>frm_ht_pactfee_mtn</jobname><code>2</code><dllname/><relpath/>
         <helpfile/><version/><descr/></p>
    </programs>
  </g>
  <g><name>空</name><descr/><code/><helpfile/><programs/></g>
</a>)");
    // For this kind a top-level row takes name, descr, code and helpfile, and each child of its
    // programs element becomes an item row.
    const QList<InitDataRow> rows = readInitDataFile(InitDataKind::Function, path);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("name")), u("合同"));
    EXPECT_EQ(rows[0].value(QStringLiteral("code")), QStringLiteral("C1"));
    ASSERT_EQ(rows[0].items.size(), 2);
    EXPECT_EQ(rows[0].items[0].value(QStringLiteral("jobname")), QStringLiteral("frm_ht_pact_mtn"));
    // The entities in the file are decoded before the value is stored.
    EXPECT_EQ(rows[0].items[0].value(QStringLiteral("descr")), QStringLiteral("<d>"));
    EXPECT_EQ(rows[0].items[1].value(QStringLiteral("code")), QStringLiteral("2"));
    EXPECT_TRUE(rows[1].items.isEmpty());
}

TEST_F(InitDataFile, MissingValuesAndBrokenFilesNameTheFile) {
    struct Case {
        InitDataKind kind;
        const char* xml;
        const char* suffix; // what follows the file name in the message
    };
    // Group rows lacking helpfile or programs fail with the root-node message. The program case's
    // second row gives 1 in its message, where the parameter case's second row gives 2. The
    // glossary's crossed tags and the segment file with no root element both fail as format
    // errors.
    const Case cases[] = {
        {InitDataKind::Function, "<a><g><name>x</name><descr/><code/><programs/></g></a>",
         "数据文件根节点数据缺少属性"},
        {InitDataKind::Function, "<a><g><name>x</name><descr/><code/><helpfile/></g></a>",
         "数据文件根节点数据缺少属性"},
        {InitDataKind::Function,
         "<a><g><name>x</name><descr/><code/><helpfile/><programs><p><gbname/><jobname/><code/><dllname/>"
         "<relpath/><helpfile/><version/><descr/></p><p><gbname/></p></programs></g></a>",
         "文件第1行有误"},
        {InitDataKind::Parameter, "<a><r><name>x</name><hvalue/></r><r><name>y</name></r></a>",
         "文件第2行缺少hvalue"},
        {InitDataKind::DataDic, "<a><d cannew=\"是\"><i><v>x</v></i></d></a>", "文件第1行缺少name"},
        {InitDataKind::SysCtrl, "<a><c name=\"n\"><o><name>x</name></o></c></a>", "文件第1行缺少deftag"},
        {InitDataKind::SequenceNo, "<a><r><name>x</name></r></a>", "文件第1行缺少codetype"},
        {InitDataKind::Glossary, "<a><g name=\"x\"><i><v>a</i></g></a>", "数据文件格式有错"},
        {InitDataKind::Segment, "", "数据文件格式有错"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // n++ gives every case its own file (f0.txt, f1.txt, ...), so no case reads a file another
        // case wrote.
        const QString path = writeUtf8(QStringLiteral("f%1.txt").arg(n++), c.xml);
        // Streaming c.xml names the failing case in the output.
        EXPECT_EQ(failure(c.kind, path), path + u(c.suffix)) << c.xml;
    }
    const QString missing = tmp.path() + QStringLiteral("/none.txt");
    // A file that does not exist fails with the same message as a malformed one.
    EXPECT_EQ(failure(InitDataKind::DataDic, missing), missing + u("数据文件格式有错"));
    const QString noName = writeUtf8(QStringLiteral("e.txt"), "<a><option><types>t</types></option></a>");
    // An events file whose option lacks a name gives a message without the path in front.
    EXPECT_EQ(failure(InitDataKind::Events, noName), u("name没有描述"));
}

TEST_F(InitDataFile, CategoriesTakeEveryGrandchildAndOptionalAttributesDefaultToEmpty) {
    const QString dic = writeUtf8(QStringLiteral("d.txt"), R"(
<dics>
  <dic name="单位类型" cannew="否" descr="x"><items><i>客户</i><i>供应商</i></items><more><i>其他</i></more></dic>
  <dic name="空"/>
</dics>)");
    // Both the items and more children feed the first dic's items, in document order. The second
    // dic has no cannew attribute, so its cannew reads as an empty string, and it has no children,
    // so it has no items.
    const QList<InitDataRow> rows = readInitDataFile(InitDataKind::DataDic, dic);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("cannew")), u("否"));
    EXPECT_EQ(itemNames(rows[0]), (QStringList{u("客户"), u("供应商"), u("其他")}));
    EXPECT_EQ(rows[1].value(QStringLiteral("cannew")), QString());
    EXPECT_TRUE(rows[1].items.isEmpty());

    const QString seg = writeUtf8(QStringLiteral("s.txt"), R"(
<segs><seg name="账龄">
  <p><lab>a</lab><hhigh>30</hhigh><hlow>0</hlow><radix>1</radix></p>
  <p><lab>b</lab><hhigh/><hlow/><radix/></p>
</seg></segs>)");
    const QList<InitDataRow> segs = readInitDataFile(InitDataKind::Segment, seg);
    ASSERT_EQ(segs.size(), 1);
    ASSERT_EQ(segs[0].items.size(), 2);
    EXPECT_EQ(segs[0].items[0].value(QStringLiteral("hhigh")), QStringLiteral("30"));
    EXPECT_EQ(segs[0].items[1].value(QStringLiteral("lab")), QStringLiteral("b"));
    // An empty radix element reads as an empty string, the same as the missing attribute above.
    EXPECT_EQ(segs[0].items[1].value(QStringLiteral("radix")), QString());
}

TEST_F(InitDataFile, EventsLoadOnlyTheFirstOption) {
    const QString path = writeUtf8(QStringLiteral("e.txt"), R"(
<events>
  <other><name>no</name></other>
  <option><name>一</name><subject>s</subject></option>
  <option><name>二</name></option>
  <option><name>三</name></option>
</events>)");
    // The other element is skipped, and only the first option becomes a row; the second and third
    // give nothing.
    const QList<InitDataRow> rows = readInitDataFile(InitDataKind::Events, path);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("name")), u("一"));
    EXPECT_EQ(rows[0].value(QStringLiteral("subject")), QStringLiteral("s"));
    // execpro never appears in the file, yet the row still has a value under that key.
    EXPECT_TRUE(rows[0].values.contains(QStringLiteral("execpro")));
}

// Windows writers declare GB2312 and write characters only GBK has (镕 is one).
TEST_F(InitDataFile, Gb2312DeclarationsAreReadAsGbk) {
    // The bytes are written as GBK whatever the declaration says. Every declared name must read
    // back the same text, so a GB2312 declaration is read with GBK's wider character set.
    for (const char* declared : {"GB2312", "gbk", "GB18030"}) {
        const QString xml =
            u("<?xml version=\"1.0\" encoding=\"%1\"?>\n<p><r><name>朱镕基</name><hvalue/></r></p>")
                .arg(QString::fromLatin1(declared));
        const QString path =
            write(QStringLiteral("gbk_%1.txt").arg(QString::fromLatin1(declared)), toGbk(xml));
        const QList<InitDataRow> rows = readInitDataFile(InitDataKind::Parameter, path);
        ASSERT_EQ(rows.size(), 1) << declared;
        EXPECT_EQ(rows[0].value(QStringLiteral("name")), u("朱镕基")) << declared;
    }
    // Without a declaration the file is UTF-8, with or without a byte-order mark.
    const QString bom =
        write(QStringLiteral("bom.txt"), "\xEF\xBB\xBF<p><r><name>\xE9\x95\x95</name><hvalue/></r></p>");
    // The name's bytes are the UTF-8 form of the expected character, behind a UTF-8 byte-order
    // mark.
    EXPECT_EQ(readInitDataFile(InitDataKind::Parameter, bom)[0].value(QStringLiteral("name")), u("镕"));
}

// The shipped files of every kind read cleanly, and the program tree holds every
// window of the launcher under a unique caption in its group.
TEST(ShippedInitData, EveryKindReadsAndTheTreeHoldsEveryWindow) {
    const QString folder =
        qvtest::sourceProgramFolder() + QStringLiteral("/Console/") + QLatin1String(kInitDataFolder);
    QSet<QString> jobs;
    QMap<InitDataKind, int> rowsPerKind;
    for (const InitDataKindInfo& k : initDataKinds()) {
        // Kinds with an empty pattern have no files to look for, so they are skipped here and in
        // the row count below.
        if (k.pattern.isEmpty()) continue;
        const QStringList files = listMatchingFiles(folder + k.name, k.pattern);
        EXPECT_FALSE(files.isEmpty()) << k.name.toStdString();
        for (const QString& f : files) {
            const QList<InitDataRow> rows = readInitDataFile(k.kind, folder + k.name + QLatin1Char('/') + f);
            rowsPerKind[k.kind] += rows.size();
            // Only the program tree is checked for windows and captions; rows of the other kinds
            // are only counted.
            if (k.kind != InitDataKind::Function) continue;
            for (const InitDataRow& group : rows) {
                // Captions must be unique within a group, while job names must be unique across
                // all groups and all files, which is why jobs lives outside the loops.
                QSet<QString> captions;
                for (const InitDataRow& p : group.items) {
                    const QString job = p.value(QStringLiteral("jobname"));
                    EXPECT_FALSE(jobs.contains(job)) << job.toStdString();
                    jobs.insert(job);
                    const QString caption = p.value(QStringLiteral("gbname"));
                    EXPECT_FALSE(captions.contains(caption)) << caption.toStdString();
                    // A menu entry opens its window with the caption up to its first "(".
                    EXPECT_FALSE(caption.contains(QLatin1Char('(')) || caption.contains(QLatin1Char('\\')))
                        << caption.toStdString();
                    captions.insert(caption);
                }
            }
        }
    }
    for (const InitDataKindInfo& k : initDataKinds())
        if (!k.pattern.isEmpty()) {
            EXPECT_GT(rowsPerKind[k.kind], 0) << k.name.toStdString();
        }

    const QStringList launcherWindows = {
        "frm_sm_datadic_desc_mtn", "frm_sm_document_mtn",      "frm_sm_glossary_desc_mtn",
        "frm_sm_opr_mtn",          "frm_sm_opr_subsystem_mtn", "frm_sm_password_mtn",
        "frm_sm_backup_mtn",       "frm_sm_restore_mtn",       "frm_sm_parameter_mtn",
        "frm_sm_partaker_mtn",     "frm_sm_post_mtn",          "frm_sm_sendmsg_mtn",
        "frm_sm_seqno_mtn",        "frm_sm_sysctrl_desc_mtn",  "frm_sm_sysctrl_mtn",
        "frm_sm_stationset_mtn",   "frm_ht_person_mtn",        "frm_ht_product_mtn",
        "frm_ht_company_mtn",      "frm_ht_pact_mtn",          "frm_ht_pactfeeinc_mtn",
        "frm_ht_pactapar_mtn",     "frm_ht_pactproduct_mtn",   "frm_ht_pactfee_mtn",
        "frm_ht_ardtl_rpt",        "frm_ht_arapdtl_rpt",       "frm_ht_exchange_rpt",
        "frm_ht_araplist_rpt",     "frm_ht_billandar_rpt",     "frm_chgdb",
        "frm_eventnotify_mtn"};
    // Set equality fails both for a launcher window missing from the tree and for a job in the
    // tree that is not in this list.
    EXPECT_EQ(jobs, QSet<QString>(launcherWindows.begin(), launcherWindows.end()));
}

// A file nested a hundred thousand deep is refused by the reader instead of
// running its recursion off the stack.
TEST_F(InitDataFile, PathologicalNestingIsRefused) {
    // The file name follows the DataDic kind used in the read below. The file holds 100000 nested
    // g elements inside the root.
    const QString path = write(QStringLiteral("数据字典_deep.txt"),
                               QByteArray("<a>") + QByteArray("<g>").repeated(100000) +
                                   QByteArray("</g>").repeated(100000) + QByteArray("</a>"));
    // The depth is refused with a message naming the file, rather than the read overflowing the
    // stack.
    EXPECT_EQ(failure(InitDataKind::DataDic, path), path + u("数据文件的元素嵌套超过200层"));
}
