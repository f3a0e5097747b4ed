// The reference tables' own rules on both databases: system-control
// defaults, glossary lists, parameter values, sequences and the definition
// tables the initial-data loader fills.
#include "tests/sysmgmt/refdata/refdata_fixture.h"

#include "core/sql/dberror.h"
#include "core/ui/services.h"
#include "sysmgmt/refdata/entity/entity_ops.h"
#include "sysmgmt/refdata/tables/sm_definitions.h"
#include "sysmgmt/refdata/tables/sm_glossary.h"
#include "sysmgmt/refdata/tables/sm_parameter.h"
#include "sysmgmt/refdata/tables/sm_seqno.h"
#include "sysmgmt/refdata/tables/sm_sysctrl.h"
#include "sysmgmt/refdata/tables/ufo_glossary.h"

using namespace rdtest;

namespace {

// Reads the named column from each row of a result, in the record set's own order, as text; a
// result with no rows gives an empty list.
QStringList column(const QVariant& result, const QString& name) {
    QStringList out;
    const qv::RecordSetPtr rs = rows(result);
    for (rs->first(); !rs->eof(); rs->next())
        out << rs->value(name).toString();
    return out;
}

} // namespace

// The fixture adds nothing to RefdataTest; each TEST_P below runs once for each database
// parameter.
class RefTablesTest : public RefdataTest {};
QVTEST_ON_BOTH_DATABASES(RefTablesTest);

// Setting a default clears every mark of the named control (its name trimmed)
// and marks the option of the rid, all or nothing.
TEST_P(RefTablesTest, SystemControlDefault) {
    Out o;
    const QVariant e = env();
    // The later calls rely on these rows getting rids 1 to 4 in this order: rid 2 is B under 打印
    // and rid 4 is X under 其他.
    for (const auto& [control, option, tag] :
         {std::tuple{"打印", "A", "缺省"}, std::tuple{"打印", "B", ""}, std::tuple{"打印", "C", "缺省"},
          std::tuple{"其他", "X", "缺省"}})
        ASSERT_EQ(sm_sysctrl_desc_insert(e,
                                         bag({{"sysctrltype", control}, {"name", option}, {"deftag", tag}}),
                                         o.code, o.msg, o.result),
                  1);
    // Collects the marked options across all controls, sorted by name so the expected lists do not
    // depend on storage order.
    const auto marked = [&] {
        return column(qv::toVariant(query(QStringLiteral(
                          "select name from sm_sysctrl_desc where deftag='缺省' order by name"))),
                      QStringLiteral("name"));
    };
    EXPECT_EQ(marked(), (QStringList{"A", "C", "X"}));

    // The padded " 打印 " still matches 打印 after trimming, so A and C lose their mark and B gains
    // one; X belongs to 其他 and keeps its mark.
    ASSERT_EQ(
        sm_sysctrl_setdefaultitem(e, bag({{"sysctrltype", " 打印 "}, {"rid", 2}}), o.code, o.msg, o.result),
        1);
    EXPECT_EQ(marked(), (QStringList{"B", "X"}));
    // The call's result holds only the row it marked.
    EXPECT_EQ(column(o.result, QStringLiteral("name")), QStringList{"B"});

    // Repeating the same rid leaves the marks as they were.
    ASSERT_EQ(
        sm_sysctrl_setdefaultitem(e, bag({{"sysctrltype", "打印"}, {"rid", 2}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(marked(), (QStringList{"B", "X"}));

    // rid 99 does not exist, so the call returns 0 with the message below.
    EXPECT_EQ(
        sm_sysctrl_setdefaultitem(e, bag({{"sysctrltype", "打印"}, {"rid", 99}}), o.code, o.msg, o.result),
        0);
    EXPECT_EQ(o.msg, QStringLiteral("按照主键进行[系统控制说明(sm_sysctrl_desc)]"
                                    "表的记录更新时，未更新到记录，可能记录已被别人删除!"));
    // The marks on A and C were already cleared earlier, and B keeps its mark: a failed call
    // clears nothing.
    EXPECT_EQ(marked(), (QStringList{"B", "X"}));

    // A rid of another control's option: that option marked, the named control left without one.
    ASSERT_EQ(
        sm_sysctrl_setdefaultitem(e, bag({{"sysctrltype", "打印"}, {"rid", 4}}), o.code, o.msg, o.result), 1);
    // B is cleared as an option of 打印, and X was already marked, so {B, X} becomes {X}.
    EXPECT_EQ(marked(), QStringList{"X"});
}

TEST_P(RefTablesTest, SystemControlsListAndLocate) {
    Out o;
    // orderno runs opposite to rid here, so the checks below tell ordering by orderno apart from
    // lookup by rid.
    exec(QStringLiteral("insert into sm_sysctrl(rid,orderno,name,ctype,descr) values(1,2,'乙','',''),"
                        "(2,1,'甲','','')"));
    // An empty name matches both rows, listed by orderno: 甲 (orderno 1) comes before 乙 (orderno
    // 2).
    ASSERT_EQ(sm_sysctrl_querymatchby(env(), bag({{"name", ""}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(column(o.result, QStringLiteral("name")), (QStringList{"甲", "乙"}));
    ASSERT_EQ(sm_sysctrl_locate(env(), 1, o.code, o.msg, o.result), 1);
    EXPECT_EQ(column(o.result, QStringLiteral("name")), QStringList{"乙"});
    // A missing rid makes locate throw qv::DbError rather than return 0; ADD_FAILURE is reached
    // only if nothing is thrown.
    try {
        sm_sysctrl_locate(env(), 7, o.code, o.msg, o.result);
        ADD_FAILURE() << "no exception";
    } catch (const qv::DbError& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral(
                "按照主键进行[系统控制分类(sm_sysctrl)]的记录定位时，未定位到记录，可能记录已被别人删除!"));
    }
}

// A glossary type's entries by orderno, its name trimmed; an empty type in
// the match query matches every entry.
TEST_P(RefTablesTest, GlossaryLists) {
    qv::ScopedScriptedServices ui;
    Out o;
    const QVariant e = env();
    // These inserts get rids 1 to 3 in order: 钓鱼, 开朗, 读书.
    for (const auto& [type, word] :
         {std::pair{"爱好", "钓鱼"}, std::pair{"性格", "开朗"}, std::pair{"爱好", "读书"}})
        ASSERT_EQ(
            sm_glossary_desc_insert(e, bag({{"glossarytype", type}, {"name", word}, {"selected", "未选中"}}),
                                    o.code, o.msg, o.result),
            1);
    int n1 = 0, n2 = 0;
    // Exchanging the order numbers of rids 1 and 3 puts 读书 ahead of 钓鱼 within 爱好.
    ASSERT_EQ(sm_glossary_desc_exchgordno(e, 1, 3, n1, n2, o.code, o.msg, o.result), 1);

    QVariant items;
    // The padded type is trimmed before matching.
    ASSERT_TRUE(GetGlossaryItems(e, QStringLiteral("  爱好 "), items));
    EXPECT_EQ(column(items, QStringLiteral("name")), (QStringList{"读书", "钓鱼"}));
    // A type with no entries still succeeds, with an empty record set.
    ASSERT_TRUE(GetGlossaryItems(e, QStringLiteral("商业机会"), items));
    EXPECT_EQ(rows(items)->recordCount(), 0);

    // An empty type matches all three entries of both types.
    ASSERT_EQ(sm_glossary_desc_querymatchby(e, bag({{"glossarytype", ""}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(rows(o.result)->recordCount(), 3);
    ASSERT_EQ(sm_glossary_desc_querymatchby(e, bag({{"glossarytype", "性格"}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(column(o.result, QStringLiteral("name")), QStringList{"开朗"});

    // Set values are written as they come: an empty selection flag stays empty.
    ASSERT_EQ(sm_glossary_desc_update(e, 2, bag({{"selected", ""}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(scalar(QStringLiteral("select selected from sm_glossary_desc where rid=2")).toString(),
              QString());
    // Deleting rid 2 (开朗) succeeds without showing any message.
    ASSERT_EQ(sm_glossary_desc_delete(e, 2, o.code, o.msg, o.result), 1);
    EXPECT_TRUE(ui->messages.isEmpty());
}

// A parameter's value changes alone (empty allowed); the name never does.
TEST_P(RefTablesTest, ParameterValue) {
    exec(QStringLiteral("insert into sm_parameter(rid,orderno,name,hvalue) values(1,1,'公司名称','维姆拉')"));
    Out o;
    // Only hvalue is given; the returned row shows it empty while name keeps its value.
    ASSERT_EQ(sm_parameter_update(env(), 1, bag({{"hvalue", ""}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(column(o.result, QStringLiteral("hvalue")), QStringList{QString()});
    EXPECT_EQ(column(o.result, QStringLiteral("name")), QStringList{"公司名称"});
    // The empty value is stored as empty text, not as NULL.
    EXPECT_FALSE(qv::isNull(scalar(QStringLiteral("select hvalue from sm_parameter where rid=1"))));

    qv::ScopedScriptedServices ui;
    Tcio_sm_parameter cio;
    // Through Tcio_sm_parameter, an update of the missing rid 5 returns 0, and its failure appears
    // as exactly one message captured by the scripted services.
    EXPECT_EQ(cio.Update(env(), 5, bag({{"hvalue", "x"}}), o.code, o.msg, o.result), 0);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->lastText(),
              QStringLiteral(
                  "按照主键进行[参数设置(sm_parameter)]表的记录更新时，未更新到记录，可能记录已被别人删除!"));
}

// Sequences: the prefix changes through an update that leaves the counter
// alone; the list comes by orderno.
TEST_P(RefTablesTest, SequencePrefixAndList) {
    // rid 1 has orderno 2 and counter 5; rid 2 has orderno 1 and counter 0.
    exec(QStringLiteral("insert into sm_seqno(rid,orderno,name,codetype,prefixlen,prefixstr,seqnolen,seqno,"
                        "seqtype,subsystem,remark) values(1,2,'文档编号','',2,'WD',12,5,'单据流水号','',''),"
                        "(2,1,'事件提醒序号','',2,'SX',12,0,'单据流水号','','')"));
    Out o;
    ASSERT_EQ(sm_seqno_update(env(), 1, bag({{"prefixstr", "DC"}}), o.code, o.msg, o.result), 1);
    // Changing only the prefix leaves the counter at 5.
    EXPECT_EQ(scalar(QStringLiteral("select seqno from sm_seqno where rid=1")).toInt(), 5);
    ASSERT_EQ(sm_seqno_querymatchby(env(), bag({{"seqtype", "单据流水号"}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(column(o.result, QStringLiteral("name")), (QStringList{"事件提醒序号", "文档编号"}));
    // Renaming rid 2 to rid 1's name would duplicate a unique key, so the update returns 0 and
    // reports the duplicate.
    EXPECT_EQ(sm_seqno_update(env(), 2, bag({{"name", "文档编号"}}), o.code, o.msg, o.result), 0);
    EXPECT_EQ(
        o.msg,
        QStringLiteral("在记录[修改]时，[流水号控制表(sm_seqno)]的唯一关键字重复，不可以进行记录的[修改]!"));
}

// What the initial-data loader does with the definition tables: find by key,
// insert what is new, overwrite what exists; a set empty text passes the
// not-null check, an unset column does not.
TEST_P(RefTablesTest, DefinitionTablesLoadedTwice) {
    Out o;
    // Finds the voucher definition by name and inserts it if none exists; otherwise it copies the
    // found rid into the entity and updates that row with the new remark.
    const auto load = [&](const QString& remark) {
        return qv::entity::runWriting(env(), o.msg, o.result, [&](Tdpo_connect& c) {
            Tdpo_sm_voucher_def def(c.GetConnection());
            def.Clear();
            def.Set_name(QStringLiteral("合同"));
            def.Set_remark(remark);
            // FindByAk fills the record set that the branch below inspects.
            def.FindByAk();
            const qv::RecordSetPtr found = def.GetRecordset();
            if (found->recordCount() == 0) {
                def.FillEmpty();
                def.Insert();
            } else {
                found->first();
                // Without the found rid, Update would have no key to identify the existing row.
                def.Set_rid(found->value(QStringLiteral("rid")));
                def.Update();
            }
        });
    };
    // The first load inserts and the second overwrites, so one row remains with the remark 第二次.
    ASSERT_EQ(load(QStringLiteral("第一次")), 1) << o.msg.toStdString();
    ASSERT_EQ(load(QStringLiteral("第二次")), 1) << o.msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("sm_voucher_def")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select remark from sm_voucher_def")).toString(),
              QStringLiteral("第二次"));

    // Inserts a segment with empty hlow and hhigh; radix is either set to empty text or left
    // unset.
    const auto content = [&](bool withRadix) {
        return qv::entity::runWriting(env(), o.msg, o.result, [&](Tdpo_connect& c) {
            Tdpo_sm_segment_desc seg(c.GetConnection());
            seg.Clear();
            seg.Set_name(QStringLiteral("年度"));
            seg.Set_lab(QStringLiteral("2025"));
            seg.Set_hlow(QStringLiteral(""));
            seg.Set_hhigh(QStringLiteral(""));
            seg.Set_orderno(0);
            if (withRadix) seg.Set_radix(QStringLiteral(""));
            seg.Insert();
        });
    };
    // Leaving radix unset fails the not-null check, so the insert returns 0 with the message
    // below.
    EXPECT_EQ(content(false), 0);
    EXPECT_EQ(o.msg,
              QStringLiteral("在记录[新增]时[分段内容(sm_segment_desc)]的[基数]字段不能为空，必须进行赋值!"));
    // Setting radix to empty text counts as assigned, so the insert succeeds.
    EXPECT_EQ(content(true), 1) << o.msg.toStdString();
    // hlow was set to empty text and is stored as empty text.
    EXPECT_EQ(scalar(QStringLiteral("select hlow from sm_segment_desc")).toString(), QString());
}
