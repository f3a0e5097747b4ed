/*
 * Tests loading, saving and reloading grid definitions on TDBGridQvData, using a golden GBK file
 * or XML built with gridtest::col and gridtest::definition. Loading fills the columns, titles,
 * footers, sum list and navigate entries, and builds an empty record set with one field per
 * column. SaveGridDefinition writes the current layout back into the text it was loaded from.
 * Reloading those bytes must give the same columns and the same composed SQL. A failed load must
 * emit exactly one OnXMLInitError and leave the grid with no columns and no record set, even if
 * the grid held a good definition before.
 */
#include "tests/grid/goldencases.h"

#include "core/files/ufo_QvDbGrid.h"
#include "core/records/QvParameters.h"
#include "core/text/gbk.h"

#include <QDir>
#include <QDomDocument>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using gridtest::col;

namespace {

// Reads the golden file again on each call, so each grid in a test is loaded from the same
// unchanged bytes.
QByteArray pactapar() {
    return gridtest::readFile(gridtest::goldenFolder() + QStringLiteral("/grd_ht_pactapar_mtn.txt"));
}

// Parses the saved bytes and returns the index-th element under the root's columns element. Every
// call parses into the same static document, so the tests read a returned element's children
// before making the next call. With no codec, the XML declaration decides the decoding. With a
// codec, the bytes are decoded first and the parser gets a string. An index past the last column
// walks off the end and returns a null element, and childText of a null element is empty.
QDomElement columnElement(const QByteArray& saved, int index, const QString& codec = QString()) {
    static QDomDocument doc;
    if (codec.isEmpty())
        doc.setContent(saved);
    else
        doc.setContent(QString(QStringDecoder(codec.toLatin1().constData())(saved)));
    QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("columns")).firstChildElement();
    for (int i = 0; i < index; ++i)
        e = e.nextSiblingElement();
    return e;
}

// Text of the first child with that tag, or an empty string when there is none.
QString childText(const QDomElement& e, const char* name) {
    return e.firstChildElement(QString::fromLatin1(name)).text();
}

} // namespace

TEST(GridDefinition, GbkFileLoadsColumnsTitlesSumsAndData) {
    auto grid = gridtest::loadedGrid(pactapar());
    const TDBGridColumnsQv& cols = *grid->Columns();
    ASSERT_EQ(cols.Count(), 9);

    // A GB2312 declaration is read as GBK: characters outside GB2312 survive.
    const TColumnQv* hname = cols[2];
    // Field names are stored in lower case, so this name matches the golden file only in that
    // form.
    EXPECT_EQ(hname->FieldName(), QStringLiteral("ht_pactapar_hname"));
    EXPECT_EQ(hname->Title()->Caption(), QStringLiteral("经办人(堃)"));
    EXPECT_EQ(hname->Footer()->ValueType(), fvtStaticText);
    EXPECT_EQ(hname->Footer()->Value(), QStringLiteral("合计"));
    // The footer's static text and SumStr both come from sumstr, trimmed. The file holds "  合计 "
    // (see the save test), and it loads as "合计".
    EXPECT_EQ(hname->SumStr, QStringLiteral("合计"));
    EXPECT_EQ(hname->Footer()->FieldName(), hname->FieldName());

    const TColumnQv* money = cols[3];
    EXPECT_EQ(money->DataType, ftCurrency);
    EXPECT_TRUE(money->IsCurrency());
    EXPECT_EQ(money->Alignment(), taRightJustify);
    EXPECT_EQ(money->Title()->Alignment(), taRightJustify);
    // Precision is parsed from " 18 " with its spaces, which the save test shows are kept in the
    // file.
    EXPECT_EQ(money->Precision, 18);
    EXPECT_EQ(money->DispPrecision, 2);
    EXPECT_EQ(money->Footer()->ValueType(), fvtSum);
    EXPECT_EQ(cols[4]->Footer()->ValueType(), fvtAvg);

    // Grouped heads: a sub-head's columns, then the outer head's own column.
    EXPECT_EQ(money->Title()->Caption(), QStringLiteral("合同|应收|金额"));
    EXPECT_EQ(cols[4]->Title()->Caption(), QStringLiteral("合同|应收|已收"));
    EXPECT_EQ(cols[5]->Title()->Caption(), QStringLiteral("合同|余额(镕)"));
    EXPECT_EQ(cols[5]->ColumnType, ctComputed);

    const TColumnQv* tdate = cols[6];
    // An OrderFlag of 1 shows as the descending sort marker. The ascending word gives smUpEh in
    // the next test.
    EXPECT_EQ(tdate->OrderFlag, 1);
    EXPECT_EQ(tdate->Title()->SortMarker(), smDownEh);
    // The $Columnparam placeholder stays literal here; it is filled in only when a condition is
    // set and the SQL is composed.
    EXPECT_EQ(tdate->QueryWhere, QStringLiteral("a.tdate >= '$Columnparam'"));
    EXPECT_TRUE(tdate->Title()->TitleButton());
    EXPECT_EQ(cols[8]->ColumnType, ctCombination);
    // DefinitionIndex is the column's position in the file, counted from zero.
    EXPECT_EQ(cols[8]->DefinitionIndex, 8);

    EXPECT_TRUE(grid->UseSumRow());
    EXPECT_EQ(grid->FooterRowCount(), 1);
    EXPECT_TRUE(grid->SumList()->Active());
    EXPECT_TRUE(grid->CurrencyDraw());
    EXPECT_FALSE(grid->QueryAfterInit());
    EXPECT_TRUE(grid->UseMultiTitle());

    // The rows are held in fields built from the columns.
    const qv::RecordSet* rs = grid->DataSet();
    ASSERT_NE(rs, nullptr);
    // One field per column. The text column's size of 40 comes from the definition, and money
    // columns get a Currency field.
    ASSERT_EQ(rs->fieldCount(), 9);
    EXPECT_EQ(rs->fieldDef(2).kind, qv::FieldKind::Text);
    EXPECT_EQ(rs->fieldDef(2).size, 40);
    EXPECT_EQ(rs->fieldDef(3).kind, qv::FieldKind::Currency);
    EXPECT_EQ(rs->fieldDef(0).kind, qv::FieldKind::Integer);
    // The record set is open right after loading but holds no rows until a recordset is loaded
    // into it.
    EXPECT_TRUE(grid->IsDataActive());
    EXPECT_EQ(grid->GetRecordCount(), 0);
}

TEST(GridDefinition, ValueWordsAndDefaults) {
    // Value words that are not recognised fall back to defaults instead of failing the load. The
    // name is lower-cased but its spaces are kept. Only some words hide a column: "否" leaves
    // column a visible, while "假" hides column b.
    const QString columns = col({{"name", "  Mixed_Case "},
                                 {"visible", "否"},
                                 {"datatype", "不存在的类型"},
                                 {"columntype", "选中"}}) +
                            col({{"name", "b"},
                                 {"datatype", "日期"},
                                 {"visible", "假"},
                                 {"align", "居中"},
                                 {"orderflag", "随便"},
                                 {"canbesort", "是"},
                                 {"canbesum", "假"},
                                 {"columntype", "未知"}}) +
                            col({{"name", "c"},
                                 {"datatype", "浮点"},
                                 {"align", "靠边"},
                                 {"orderflag", "升序"},
                                 {"label", "  价格  "}}) +
                            col({{"name", "d"},
                                 {"datatype", "文本"},
                                 {"columntype", "序号"},
                                 {"sumflag", "其他"},
                                 {"sumstr", "x"}});
    auto grid = gridtest::loadedGrid(gridtest::definition(columns, QStringLiteral("select 1")));
    const TDBGridColumnsQv& c = *grid->Columns();
    ASSERT_EQ(c.Count(), 4);
    EXPECT_EQ(c[0]->FieldName(), QStringLiteral("  mixed_case "));
    EXPECT_TRUE(c[0]->Visible());
    // The unknown data type falls back to ftString.
    EXPECT_EQ(c[0]->DataType, ftString);
    EXPECT_EQ(c[0]->ColumnType, ctCheck);
    EXPECT_TRUE(c[0]->Checkboxes());
    EXPECT_EQ(c[0]->Title()->Caption(), QString());
    EXPECT_FALSE(c[1]->Visible());
    // The date word gives ftDateTime, not ftDate.
    EXPECT_EQ(c[1]->DataType, ftDateTime);
    EXPECT_EQ(c[1]->Alignment(), taCenter);
    // An unrecognised orderflag gives 0, which means no sort.
    EXPECT_EQ(c[1]->OrderFlag, 0);
    EXPECT_TRUE(c[1]->CanBeSort);
    EXPECT_FALSE(c[1]->CanBeSum);
    // CanBeDisplay follows visibility, so the hidden column b cannot be displayed.
    EXPECT_FALSE(c[1]->CanBeDisplay);
    EXPECT_EQ(c[1]->ColumnType, ctData);
    // The align word "靠边" is not recognised, so the column keeps left justification.
    EXPECT_EQ(c[2]->Alignment(), taLeftJustify);
    // The label is trimmed, so "  价格  " becomes "价格".
    EXPECT_EQ(c[2]->Title()->Caption(), QStringLiteral("价格"));
    EXPECT_EQ(c[3]->ColumnType, ctSequence);
    // An unknown sumflag leaves the footer without a value type, and its sumstr "x" is dropped.
    EXPECT_EQ(c[3]->Footer()->ValueType(), fvtNon);
    EXPECT_EQ(c[3]->SumStr, QString());
    // The text type "文本" maps to a Memo field, where the character type gives Text.
    EXPECT_EQ(grid->DataSet()->fieldDef(3).kind, qv::FieldKind::Memo);
    // Only one column can carry the sort marker while the grid sorts by one column.
    EXPECT_EQ(c[2]->Title()->SortMarker(), smUpEh);
    EXPECT_EQ(c[2]->Title()->SortIndex(), 1);
}

TEST(GridDefinition, AFailedLoadLeavesNoColumns) {
    // In order, each case is one bad definition: a column without a name; a CDATA name; an element
    // inside a name; a comment inside a label; a non-numeric width; a fractional length; empty
    // SQL; a head without a name; a head with an empty column reference; a column without a data
    // type; two names that differ only in case; malformed XML; and no bytes at all.
    const QString ok = col({{"name", "a"}, {"datatype", "字符"}});
    const QString sql = QStringLiteral("select 1");
    const QByteArray cases[] = {
        gridtest::definition(col({{"label", "no name"}, {"datatype", "字符"}}) + ok, sql),
        gridtest::definition(
            ok + QStringLiteral("<column><name><![CDATA[b]]></name><datatype>字符</datatype></column>"), sql),
        gridtest::definition(
            ok + QStringLiteral("<column><name>b<i/></name><datatype>字符</datatype></column>"), sql),
        gridtest::definition(ok + QStringLiteral("<column><name>b</name><label>x<!-- y --></label></column>"),
                             sql),
        gridtest::definition(col({{"name", "a"}, {"datatype", "字符"}, {"width", "wide"}}), sql),
        gridtest::definition(col({{"name", "a"}, {"datatype", "字符"}, {"length", "1.5"}}), sql),
        gridtest::definition(ok, QString()),
        gridtest::definition(ok, sql,
                             QStringLiteral("<heads><head><columns><c>a</c></columns></head></heads>")),
        gridtest::definition(
            ok, sql, QStringLiteral("<heads><head name=\"h\"><columns><c></c></columns></head></heads>")),
        gridtest::definition(col({{"name", "a"}}), sql),
        gridtest::definition(ok + col({{"name", "A"}, {"datatype", "整形"}}), sql),
        QByteArray("<grid><columns><column><name>a</name></columns></grid>"),
        QByteArray(),
    };
    for (const QByteArray& xml : cases) {
        // A new grid per case, loaded first with a good one-column definition, shows that a failed
        // load clears the earlier columns rather than keeping them.
        auto grid = gridtest::loadedGrid(gridtest::definition(ok, sql));
        ASSERT_EQ(grid->Columns()->Count(), 1);
        QStringList errors;
        // The lambda collects every error message, so the count below checks that each failure
        // reports exactly once.
        QObject::connect(grid.get(), &TDBGridQvData::OnXMLInitError, [&](const QString& m) { errors << m; });
        grid->LoadGridDefinition(xml);
        EXPECT_EQ(errors.size(), 1) << xml.toStdString();
        EXPECT_EQ(grid->Columns()->Count(), 0) << xml.toStdString();
        EXPECT_EQ(grid->DataSet(), nullptr);
        EXPECT_FALSE(grid->IsDataActive());
    }
}

// A definition nested a hundred thousand deep is refused at once with the
// reader's own error instead of keeping the document model busy for minutes.
TEST(GridDefinition, PathologicalNestingIsRefused) {
    const QString ok = col({{"name", "a"}, {"datatype", "字符"}});
    QByteArray deep = "<grid><columns>";
    // Builds 100000 nested x elements, opened and then closed.
    deep += QByteArray("<x>").repeated(100000) + QByteArray("</x>").repeated(100000);
    deep += "</columns></grid>";
    auto grid = gridtest::loadedGrid(gridtest::definition(ok, QStringLiteral("select 1")));
    QStringList errors;
    QObject::connect(grid.get(), &TDBGridQvData::OnXMLInitError, [&](const QString& m) { errors << m; });
    grid->LoadGridDefinition(deep);
    ASSERT_EQ(errors.size(), 1);
    // The loader stops once nesting goes past 200 levels and reports this fixed message, so the
    // document model is never built from the deep input.
    EXPECT_EQ(errors[0], QStringLiteral("Grid definition: elements nested more than 200 deep"));
    EXPECT_EQ(grid->Columns()->Count(), 0);
}

TEST(GridDefinition, SavingWritesTheLayoutAndKeepsTheRest) {
    auto grid = gridtest::loadedGrid(pactapar());
    QVariant saved;
    grid->SaveGridDefinition(saved);
    // SavedDefinition holds exactly what the last save wrote.
    EXPECT_EQ(grid->SavedDefinition(), saved);
    const QByteArray bytes = saved.toByteArray();
    // Written back in the encoding it came in, declaration unchanged.
    EXPECT_TRUE(QString::fromLatin1(bytes.left(60))
                    .contains(QRegularExpression(QStringLiteral("^<\\?xml .*encoding=.GB2312."))));
    // GBK encodes the character that GB2312 lacks, so the bytes come out in GBK while the
    // declaration still says GB2312.
    EXPECT_TRUE(bytes.contains(qv::toGbk(QStringLiteral("经办人(堃)"))));

    // Decoded as GBK by hand, as the loader does, because the declared GB2312 could not decode
    // every character.
    const QDomElement hname = columnElement(bytes, 2, QStringLiteral("GBK"));
    EXPECT_EQ(childText(hname, "label"), QStringLiteral("经办人(堃)"));
    EXPECT_EQ(childText(hname, "width"), QStringLiteral("90"));
    // Elements the layout does not own keep their original text: sumflag stays as it is, sumstr
    // keeps its spaces and precision keeps " 18 ". Layout elements such as visible, align and
    // orderflag are written as value words.
    EXPECT_EQ(childText(hname, "sumflag"), QStringLiteral("字符"));
    EXPECT_EQ(childText(hname, "sumstr"), QStringLiteral("  合计 "));
    const QDomElement money = columnElement(bytes, 3, QStringLiteral("GBK"));
    EXPECT_EQ(childText(money, "label"), QStringLiteral("金额"));
    EXPECT_EQ(childText(money, "precision"), QStringLiteral(" 18 "));
    EXPECT_EQ(childText(money, "visible"), QStringLiteral("真"));
    EXPECT_EQ(childText(money, "align"), QStringLiteral("右齐"));
    EXPECT_EQ(childText(money, "orderflag"), QStringLiteral("无"));
    EXPECT_EQ(childText(columnElement(bytes, 4, QStringLiteral("GBK")), "sumflag"), QStringLiteral("平均"));
    // A column without a width gets its current one.
    EXPECT_EQ(childText(columnElement(bytes, 5, QStringLiteral("GBK")), "width"), QStringLiteral("64"));
    EXPECT_EQ(childText(columnElement(bytes, 5, QStringLiteral("GBK")), "label"), QStringLiteral("余额(镕)"));

    // Saved and loaded again, it gives the same grid.
    auto again = gridtest::loadedGrid(bytes);
    ASSERT_EQ(again->Columns()->Count(), 9);
    EXPECT_EQ(again->Columns()->GetColumn(3)->Title()->Caption(), QStringLiteral("合同|应收|金额"));
    // Matching SQL shows that field expressions and conditions survive the round trip.
    EXPECT_EQ(again->ComposeSql(), grid->ComposeSql());
}

TEST(GridDefinition, ChangedLayoutAndMovedColumnsAreWrittenToTheirOwnElements) {
    const QString columns = col({{"name", "a"}, {"datatype", "字符"}, {"label", "甲"}, {"field", "t.a"}}) +
                            col({{"name", "b"}, {"datatype", "整形"}, {"label", "乙"}, {"field", "t.b"}}) +
                            col({{"name", "c"}, {"datatype", "货币"}, {"label", "丙"}, {"field", "t.c"}});
    auto grid = gridtest::loadedGrid(gridtest::definition(columns, QStringLiteral("select $Columns from t")));
    // Moving column 2 to position 0 gives the order c, a, b. The indexes used below refer to that
    // new order.
    grid->ColumnMoved(2, 0);
    TDBGridColumnsQv& c = *grid->Columns();
    ASSERT_EQ(c[0]->FieldName(), QStringLiteral("c"));
    c[0]->setWidth(120);
    c[0]->Footer()->setValueType(fvtSum);
    c[1]->setVisible(false);
    c[1]->setAlignment(taCenter);
    // After the move c[2] is column b, so b gets OrderFlag 1.
    c[2]->OrderFlag = 1;
    grid->set_UseSumRow(true);
    QVariant saved;
    grid->SaveGridDefinition(saved);
    const QByteArray bytes = saved.toByteArray();
    // This definition comes from gridtest::definition. The saved file contains 丙 as UTF-8 bytes.
    EXPECT_TRUE(bytes.contains(QStringLiteral("丙").toUtf8()));

    auto again = gridtest::loadedGrid(bytes);
    const TDBGridColumnsQv& d = *again->Columns();
    ASSERT_EQ(d.Count(), 3);
    EXPECT_EQ(d[0]->FieldName(), QStringLiteral("c"));
    EXPECT_EQ(d[0]->Title()->Caption(), QStringLiteral("丙"));
    EXPECT_EQ(d[0]->Width(), 120);
    EXPECT_EQ(d[0]->Footer()->ValueType(), fvtSum);
    EXPECT_EQ(d[0]->DataType, ftCurrency);
    EXPECT_EQ(d[1]->FieldName(), QStringLiteral("a"));
    EXPECT_FALSE(d[1]->Visible());
    EXPECT_EQ(d[1]->Alignment(), taCenter);
    EXPECT_EQ(d[2]->OrderFlag, 1);
    EXPECT_TRUE(again->UseSumRow());
    // $Columns expands to each field expression with its alias, in the saved column order.
    EXPECT_EQ(again->ComposeSql(), QStringLiteral("select t.c AS c,t.a AS a,t.b AS b from t"));
}

TEST(GridDefinition, NavigateEntriesAccumulateOverLoads) {
    auto grid = gridtest::loadedGrid(pactapar());
    TQvDBGEvents* items = grid->NavigateEvents();
    EXPECT_TRUE(grid->NavigateMenuVisible());
    // The golden file has two navigate entries. The first names a program; the second does not.
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Item(0)->PgmLabel, QStringLiteral("合同设置"));
    EXPECT_EQ(items->Item(0)->PgmName, QStringLiteral("frm_ht_pact_mtn"));
    EXPECT_EQ(items->Item(0)->PgmParam, QStringLiteral("vocno"));
    EXPECT_TRUE(items->Item(0)->Bound);
    // No program: listed, does nothing, and its argument is not read.
    EXPECT_EQ(items->Item(1)->PgmLabel, QStringLiteral("收款"));
    EXPECT_FALSE(items->Item(1)->Bound);
    // An entry without a program is unbound, and its parameter text is left empty.
    EXPECT_EQ(items->Item(1)->PgmParam, QString());

    QSignalSpy spy(grid.get(), &TDBGridQvData::OnNavigate);
    items->Item(0)->Click();
    ASSERT_EQ(spy.size(), 1);
    // OnNavigate carries the label, program name and parameter at argument positions 1 to 3.
    EXPECT_EQ(spy[0][1].toString(), QStringLiteral("合同设置"));
    EXPECT_EQ(spy[0][2].toString(), QStringLiteral("frm_ht_pact_mtn"));
    EXPECT_EQ(spy[0][3].toString(), QStringLiteral("vocno"));

    grid->LoadGridDefinition(pactapar());
    // Loading again appends the file's two entries to the two already there instead of replacing
    // them.
    EXPECT_EQ(items->Count(), 4);

    auto plain = gridtest::loadedGrid(
        gridtest::definition(col({{"name", "a"}, {"datatype", "字符"}}), QStringLiteral("x")));
    EXPECT_FALSE(plain->NavigateMenuVisible());
    EXPECT_EQ(plain->NavigateEvents()->Count(), 0);
}

TEST(GridDefinition, WithoutHeadsTitlesAreMultiLineAndSavedPlain) {
    auto grid = gridtest::loadedGrid(gridtest::definition(
        col({{"name", "a"}, {"datatype", "字符"}, {"label", "x|y"}}), QStringLiteral("select 1")));
    // A '|' in a label turns multi-line titles on even without heads.
    EXPECT_TRUE(grid->UseMultiTitle());
    QVariant saved;
    grid->SaveGridDefinition(saved);
    // The save writes only the last part of the caption, "y", into the label element.
    EXPECT_EQ(childText(columnElement(saved.toByteArray(), 0), "label"), QStringLiteral("y"));
}

TEST(GridDefinition, RootLevelSumRowFlag) {
    const QByteArray xml =
        gridtest::definition(col({{"name", "a"}, {"datatype", "字符"}}), QStringLiteral("x"),
                             QStringLiteral("<usesumrow><usesumrow>真</usesumrow></usesumrow>"));
    auto grid = gridtest::loadedGrid(xml);
    // Only the flag: the footer row and the sums stay as they were.
    EXPECT_TRUE(grid->UseSumRow());
    // Unlike the golden file, where the flag comes with a footer row and an active sum list, this
    // flag alone adds neither.
    EXPECT_EQ(grid->FooterRowCount(), 0);
    EXPECT_FALSE(grid->SumList()->Active());
}

TEST(GridDefinition, ALayoutGoesBackThroughTheFileStore) {
    QTemporaryDir store;
    // The store name uses backslashes, while the copy on disk is made with forward-slash
    // directories under the store root.
    const QString name = QStringLiteral("Console\\RunTimeData\\grid\\grd_ht_pactapar_mtn.txt");
    QDir(store.path()).mkpath(QStringLiteral("Console/RunTimeData/grid"));
    QFile::copy(gridtest::goldenFolder() + QStringLiteral("/grd_ht_pactapar_mtn.txt"),
                store.path() + QStringLiteral("/Console/RunTimeData/grid/grd_ht_pactapar_mtn.txt"));
    QFile(store.path() + QStringLiteral("/Console/RunTimeData/grid/grd_ht_pactapar_mtn.txt"))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    TQvParameters bag;
    // SvrPath ends with a slash, and the store name is resolved under it.
    bag.SetParam(QStringLiteral("SvrPath"), QString(store.path() + u'/'));
    const QVariant env = bag.GetData();

    QVariant data;
    ASSERT_TRUE(LoadServerFile(env, name, data));
    TDBGridQvData grid;
    grid.LoadGridDefinition(data);
    ASSERT_EQ(grid.Columns()->Count(), 9);
    grid.Columns()->GetColumn(3)->setWidth(150);
    grid.ColumnMoved(3, 0);
    QVariant saved;
    grid.SaveGridDefinition(saved);
    ASSERT_TRUE(SaveServerFile(env, name, saved.toByteArray()));

    QVariant again;
    ASSERT_TRUE(LoadServerFile(env, name, again));
    // The bytes read back from the store equal the bytes written.
    EXPECT_EQ(again.toByteArray(), saved.toByteArray());
    TDBGridQvData reloaded;
    reloaded.LoadGridDefinition(again);
    ASSERT_EQ(reloaded.Columns()->Count(), 9);
    // Column 3 was moved to position 0, so the reloaded first column is the money column, with its
    // new width and full grouped caption.
    EXPECT_EQ(reloaded.Columns()->GetColumn(0)->FieldName(), QStringLiteral("ht_pactapar_armoney"));
    EXPECT_EQ(reloaded.Columns()->GetColumn(0)->Width(), 150);
    EXPECT_EQ(reloaded.Columns()->GetColumn(0)->Title()->Caption(), QStringLiteral("合同|应收|金额"));
}
