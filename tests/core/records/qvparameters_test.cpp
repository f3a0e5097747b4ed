/*
 * Tests TQvParameters, a bag of named values kept as rows of a record set with a ParamName column
 * and seven value columns, where each value lands in the column of its kind. Names ignore case:
 * they are lowered and cut to 30 GBK bytes. GetParam reads values back as text, and bytes as
 * bytes, while a null entry reads as unassigned. GetData hands out a detached copy, while SetData
 * and the constructor share the record set they are given. Further tests check that directly
 * written cells match the record set's general conversion, and that the bulk GetParams and the
 * static ReadParam agree with GetParam across field orders, views and duplicate rows.
 */
#include "core/records/QvParameters.h"
#include "core/text/gbk.h"

#include <QSize>
#include <gtest/gtest.h>

#include <bit>
#include <limits>

using namespace qv;

namespace {

// The column of the bag's copy that holds the entry's value ("" when none).
QString columnOf(const TQvParameters& bag, const QString& name) {
    // After locate, isNull(f) reads the located row. The first non-null value column is the
    // entry's column. "<absent>" means no row has the name, while an empty string means a row
    // whose value columns are all null.
    const RecordSetPtr rs = recordSetFrom(bag.GetData());
    if (!rs->locate("ParamName", name.toLower())) return QStringLiteral("<absent>");
    for (int f = 1; f < rs->fieldCount(); ++f)
        if (!rs->isNull(f)) return rs->fieldDef(f).name;
    return QString();
}

// The bag's fields reversed, with one more in front.
FieldDefs reversedBagFields() {
    // Gives nine fields: extra first, then the bag's eight in reverse, so ParamName comes last.
    FieldDefs reversed{{"extra", FieldKind::Integer}};
    for (qsizetype i = TQvParameters::fieldDefs().size() - 1; i >= 0; --i)
        reversed.append(TQvParameters::fieldDefs()[i]);
    return reversed;
}

// in is what SetParam receives, out is the exact value, type included, that GetParam must return,
// and column is the field expected to hold it, or "" for none.
struct ValueCase {
    const char* label;
    QVariant in;
    QVariant out;
    const char* column;
};

class BagValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(BagValues, ReadBackAsTextFromTheColumnOfTheirKind) {
    const ValueCase& c = GetParam();
    TQvParameters bag;
    // The name is written as "Value" and read as "value", so every case also checks that the
    // lookup ignores case.
    bag.SetParam("Value", c.in);
    const QVariant got = bag.GetParam("value");
    // Comparing the meta types first makes the text "42" count as different from the integer 42.
    EXPECT_EQ(got.metaType(), c.out.metaType()) << got.metaType().name();
    EXPECT_EQ(got, c.out) << got.toString().toStdString();
    EXPECT_EQ(columnOf(bag, "value"), QString::fromLatin1(c.column));
    EXPECT_EQ(bag.Count(), 1);

    // A bag with a lookup field among its own has its cells read through the
    // record set's checked reads rather than where they lie: the same values.
    const RecordSetPtr looked = RecordSet::create({{"k", FieldKind::Text, 30}, {"v", FieldKind::Text, 30}});
    const RecordSetPtr withLookup = RecordSet::create(TQvParameters::fieldDefs());
    // The lookup field maps ParamName through looked. The record set then carries a field beyond
    // the bag's own, which sends the bag's reads through the record set's checked cell reads.
    withLookup->addLookupField("seen", LookupDef{"ParamName", looked, "k", "v"});
    // Constructing from the variant adopts this record set rather than copying it.
    TQvParameters checked(toVariant(withLookup));
    checked.SetParam("Value", c.in);
    EXPECT_EQ(checked.GetParam("value"), got);
    // GetParams with an upper-case name must agree with GetParam on both bags.
    EXPECT_EQ(checked.GetParams({"VALUE"}), QList<QVariant>{got});
    EXPECT_EQ(bag.GetParams({"VALUE"}), QList<QVariant>{got});
}

// 127 characters of two GBK bytes each plus one ASCII byte make 255 bytes, which still fit
// ParamString. Text256 is 128 such characters, 256 bytes, and goes to ParamMemo.
const QString Text255 = QString(127, QChar(0x4E2D)) + QLatin1Char('x'); // 254 + 1 GBK bytes
const QString Text256 = QString(128, QChar(0x4E2D));

// Integers past 32 bits and currencies with too many digits fall back to ParamString. Currency raw
// values carry four decimals, so 123400 reads as 12.34. A date-time keeps only its date in the
// text read back. A list of numbers is stored as bytes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BagValues,
    ::testing::Values(
        ValueCase{"text", QString("abc"), QString("abc"), "ParamString"},
        ValueCase{"empty text", QString(""), QString(""), "ParamString"},
        ValueCase{"255 bytes", Text255, Text255, "ParamString"},
        ValueCase{"256 bytes", Text256, Text256, "ParamMemo"},
        ValueCase{"integer", 42, QString("42"), "ParamInteger"},
        ValueCase{"negative", -7, QString("-7"), "ParamInteger"},
        ValueCase{"past 32 bits", Q_INT64_C(5000000000), QString("5000000000"), "ParamString"},
        ValueCase{"true", true, QString("True"), "ParamBoolean"},
        ValueCase{"false", false, QString("False"), "ParamBoolean"},
        ValueCase{"float", 1.5, QString("1.5"), "ParamFloat"},
        ValueCase{"float sum", 0.1 + 0.2, QString("0.3"), "ParamFloat"},
        ValueCase{"large float", 1e20, QString("1E20"), "ParamFloat"},
        ValueCase{"small float", 1.5e-6, QString("1.5E-6"), "ParamFloat"},
        ValueCase{"currency", QVariant::fromValue(Currency::fromRaw(123400)), QString("12.34"), "ParamFloat"},
        ValueCase{"huge currency", QVariant::fromValue(Currency::fromRaw(Q_INT64_C(1234567890123456789))),
                  QString("123456789012345.6789"), "ParamString"},
        ValueCase{"date", QDate(2024, 1, 31), QString("2024-01-31"), "ParamDateTime"},
        ValueCase{"date-time", QDateTime(QDate(2024, 1, 31), QTime(13, 45)), QString("2024-01-31"),
                  "ParamDateTime"},
        ValueCase{"bytes", QByteArray("\x00\x01\xfe", 3), QByteArray("\x00\x01\xfe", 3), "ParamBlob"},
        ValueCase{"byte list", QVariantList{1, 2, 255}, QByteArray("\x01\x02\xff", 3), "ParamBlob"},
        ValueCase{"null", Null(), QVariant(), ""},
        ValueCase{"typed null", QVariant(QMetaType::fromType<int>()), QVariant(), ""}),
    [](const auto& info) {
        // Spaces and hyphens become underscores because gtest parameter names may hold only
        // letters, digits and underscores.
        QString n = QString::fromLatin1(info.param.label);
        n.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
        return n.toStdString();
    });

// The bag writes its own kinds' cells directly; every cell must be what the
// record set's general conversion of the same value makes of it.
TEST(Bag, CellsWrittenAreThoseTheGeneralConversionWrites) {
    // stored is needed where the entry differs from the value given: a QChar is kept as a string,
    // a time as text, a currency as a double or as text.
    struct Case {
        const char* label;
        const char* column; // the field it lands in, after "Param"
        QString name;
        QVariant value;
        QVariant stored; // what the entry keeps, when it is not the value itself
    };
    const QString longName = QStringLiteral("A_Very_Long_Parameter_Name_Of_40_Bytes__");
    // The lone-surrogates case puts the low half before the high one, so neither half finds its
    // partner.
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
    // The currency cases bracket where ParamFloat stops. Fifteen raw digits, such as
    // 999999999999999 (99999999999.9999) or 10 to the 15th (1e11), stay Float, while sixteen
    // digits and INT64_MIN go to String.
    const Case cases[] = {
        {"ascii", "String", "Name", QString("abc"), {}},
        {"chinese", "String", QStringLiteral("名称"), QStringLiteral("北京华夏恒通科技发展有限公司"), {}},
        {"long name", "String", longName, QString("x"), {}},
        {"cut chinese name", "String", QString(16, QChar(0x540D)), QString("x"), {}},
        {"empty", "String", "e", QString(""), {}},
        {"char", "String", "c", QChar(0x4E2D), QString(QChar(0x4E2D))},
        {"surrogate pair", "String", "s", QString(QString("a") + high + low + QString("b")), {}},
        {"lone surrogates", "String", "s", QString(QString("a") + low + QString("b") + high), {}},
        {"past the cut", "Memo", "m", QString(200, QChar(0x4E2D)), {}},
        {"long ascii", "Memo", "m", QString(300, QLatin1Char('q')), {}},
        {"zero", "Integer", "i", 0, {}},
        {"int min", "Integer", "i", std::numeric_limits<qint32>::min(), {}},
        {"int max", "Integer", "i", std::numeric_limits<qint32>::max(), {}},
        {"uint at 31 bits", "Integer", "i", uint(std::numeric_limits<qint32>::max()), {}},
        {"past 32 bits", "String", "i", Q_INT64_C(-2147483649), QString("-2147483649")},
        {"short", "Integer", "i", QVariant::fromValue(short(-5)), {}},
        {"signed char", "Integer", "i", QVariant::fromValue<signed char>(-3), {}},
        {"float", "Float", "f", 1.5, {}},
        {"single", "Float", "f", QVariant::fromValue(0.1f), {}},
        {"negative zero", "Float", "f", -0.0, {}},
        {"largest", "Float", "f", std::numeric_limits<double>::max(), {}},
        {"smallest", "Float", "f", std::numeric_limits<double>::denorm_min(), {}},
        {"nan", "Float", "f", std::numeric_limits<double>::quiet_NaN(), {}},
        {"infinity", "Float", "f", -std::numeric_limits<double>::infinity(), {}},
        {"true", "Boolean", "b", true, {}},
        {"false", "Boolean", "b", false, {}},
        {"date", "DateTime", "d", QDate(2024, 1, 31), {}},
        {"first date", "DateTime", "d", QDate(1, 1, 1), {}},
        {"date-time", "DateTime", "d", QDateTime(QDate(2024, 1, 31), QTime(13, 45)), {}},
        {"time", "String", "t", QTime(13, 45, 1), QString("13:45:01")},
        {"bytes", "Blob", "x", QByteArray("\x00\xff", 2), {}},
        {"no money", "Float", "money", QVariant::fromValue(Currency()), 0.0},
        {"money", "Float", "money", QVariant::fromValue(Currency::fromRaw(125000)), 12.5},
        {"most float digits", "Float", "money",
         QVariant::fromValue(Currency::fromRaw(Q_INT64_C(999999999999999))), 99999999999.9999},
        {"least float digits", "Float", "money",
         QVariant::fromValue(Currency::fromRaw(-Q_INT64_C(999999999999999))), -99999999999.9999},
        {"ten to fifteen", "Float", "money",
         QVariant::fromValue(Currency::fromRaw(Q_INT64_C(1000000000000000))), 1e11},
        {"sixteen digits", "String", "money",
         QVariant::fromValue(Currency::fromRaw(Q_INT64_C(1234567890123456))), QString("123456789012.3456")},
        {"money limit", "String", "money", QVariant::fromValue(Currency::fromRaw(INT64_MIN)),
         QString("-922337203685477.5808")},
    };
    const FieldDefs defs = TQvParameters::fieldDefs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TQvParameters bag;
        bag.SetParam(c.name, c.value);
        const RecordSetPtr got = recordSetFrom(bag.GetData());
        ASSERT_EQ(got->recordCount(), 1);
        const Bookmark g = got->bookmarkAt(0);
        // Keeps the last non-null value column; the ASSERT below requires that one was found.
        int field = -1;
        for (int f = 1; f < got->fieldCount(); ++f)
            if (!got->cellIsNull(g, f)) field = f;
        ASSERT_GT(field, 0);
        EXPECT_EQ(defs[field].name, QStringLiteral("Param") + QLatin1String(c.column));

        const RecordSetPtr want = RecordSet::create(defs);
        const Bookmark w = want->appendRow();
        // The expected row uses the same lowering and 30-byte cut for the name that the bag
        // applies.
        want->setCellValue(w, 0, gbkLeft(c.name.toLower(), 30));
        // setCellValue is the general conversion, so its cell is the reference for what the bag
        // wrote directly.
        want->setCellValue(w, field, c.stored.isValid() ? c.stored : c.value);
        for (int f = 0; f < defs.size(); ++f) {
            SCOPED_TRACE(defs[f].name.toStdString());
            ASSERT_EQ(got->cellIsNull(g, f), want->cellIsNull(w, f));
            // Text and blobs are compared byte by byte. Floats are compared by bit pattern,
            // because NaN never equals itself and -0.0 equals 0.0 as a double.
            if (isTextKind(defs[f].kind) || defs[f].kind == FieldKind::Blob)
                EXPECT_EQ(got->cellBytes(g, f), want->cellBytes(w, f));
            else if (defs[f].kind == FieldKind::Float && !got->cellIsNull(g, f))
                EXPECT_EQ(std::bit_cast<quint64>(got->cellValue(g, f).toDouble()),
                          std::bit_cast<quint64>(want->cellValue(w, f).toDouble()));
            else
                EXPECT_EQ(got->cellValue(g, f), want->cellValue(w, f));
        }
    }
}

TEST(Bag, NamesIgnoreCaseAndAreCutTo30GbkBytes) {
    TQvParameters bag;
    // Both spellings land on one entry, holding the later value, read back as text.
    bag.SetParam("Opr", 1);
    bag.SetParam("OPR", 2);
    EXPECT_EQ(bag.Count(), 1);
    EXPECT_EQ(bag.GetParam("opr"), QVariant("2"));
    EXPECT_EQ(bag.ParamNames(0), QStringLiteral("opr"));

    const QString longName = QStringLiteral("A_Very_Long_Parameter_Name_Of_40_Bytes__");
    // The 40-character name is stored as its first 30 characters lowered. Setting it a second time
    // replaces that entry instead of adding one.
    bag.SetParam(longName, "x");
    bag.SetParam(longName, "y"); // still one entry
    EXPECT_EQ(bag.Count(), 2);
    EXPECT_EQ(bag.ParamNames(1), longName.left(30).toLower());
    EXPECT_EQ(bag.GetParam(longName), QVariant("y")); // the full name finds its entry

    // Cutting to 30 bytes keeps 15 of the 16 characters rather than splitting the sixteenth.
    const QString chinese = QString(16, QChar(0x540D)); // 32 GBK bytes
    bag.SetParam(chinese, 3);
    EXPECT_EQ(bag.ParamNames(2), QString(15, QChar(0x540D)));
    EXPECT_EQ(gbkLength(bag.ParamNames(2)), 30);
    EXPECT_EQ(bag.GetParam(chinese), QVariant("3"));
}

// Every name's entry is named as Qt's lowering and the cut to 30 GBK bytes
// make it, whether it is ASCII, at or past the cut, or beyond ASCII (letters
// that lower onto ASCII ones among them); the name in any case finds it.
TEST(Bag, AnEntrysNameIsTheNameLoweredAndCut) {
    // The cases cover mixed case, ASCII punctuation, the empty name, names at and past 30 bytes,
    // and non-ASCII letters. The last is 29 ASCII letters followed by a two-byte GBK character, so
    // the cut at 30 bytes falls inside that character.
    const QString names[] = {"hname",
                             "HName",
                             "A_Z@[`{~",
                             "",
                             QString(30, QLatin1Char('Q')),
                             QString(31, QLatin1Char('q')),
                             QStringLiteral("名称Name"),
                             QStringLiteral("\u212Aey"),
                             QStringLiteral("\u00C4BC"),
                             QStringLiteral("\u0130x"),
                             QString(29, QLatin1Char('A')) + QStringLiteral("\u00C4")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        TQvParameters bag;
        bag.SetParam(name, 1);
        EXPECT_EQ(bag.ParamNames(0), gbkLeft(name.toLower(), 30));
        EXPECT_EQ(bag.GetParam(name.toUpper()), bag.GetParam(name));
        EXPECT_EQ(bag.GetParam(name), QVariant("1"));
        // The static read on the bag's data must find the entry under the uncut, unlowered name
        // too.
        EXPECT_EQ(TQvParameters::ReadParam(bag.GetData(), name), QVariant("1"));
    }
}

TEST(Bag, UnassignedRemovesNullKeepsAnEntryAndSettingAgainMovesToTheEnd) {
    TQvParameters bag;
    bag.SetParam("a", 1);
    // A null value keeps an entry, which counts but reads as unassigned, unlike QVariant() below,
    // which removes.
    bag.SetParam("b", Null());
    bag.SetParam("c", 3);
    EXPECT_EQ(bag.Count(), 3);
    EXPECT_FALSE(bag.GetParam("b").isValid()); // a null entry reads as unassigned
    EXPECT_FALSE(bag.ParamValues(1).isValid());

    // Setting an existing name moves its entry to the end, so b is now first and a last.
    bag.SetParam("a", "again");
    EXPECT_EQ(bag.ParamNames(0), QStringLiteral("b"));
    EXPECT_EQ(bag.ParamNames(2), QStringLiteral("a"));

    bag.SetParam("B", QVariant());
    // Removing a name that has no entry changes nothing.
    bag.SetParam("absent", QVariant());
    EXPECT_EQ(bag.Count(), 2);
    EXPECT_EQ(bag.ParamNames(0), QStringLiteral("c"));
    EXPECT_EQ(bag.ParamValues(1), QVariant("again"));

    // An index at Count, below zero or far past the end gives an empty name and an unassigned
    // value rather than failing.
    for (int past : {bag.Count(), -1, 99}) {
        EXPECT_EQ(bag.ParamNames(past), QString());
        EXPECT_FALSE(bag.ParamValues(past).isValid());
    }
    EXPECT_FALSE(bag.GetParam("nothing").isValid());
}

TEST(Bag, ValueThatIsNoByteArrayIsRefusedAndKeepsTheOldEntry) {
    TQvParameters bag;
    bag.SetParam("x", 1);
    // Neither a QSize nor a list holding text can become bytes. Both throw, and the earlier entry
    // and the count are left as they were.
    EXPECT_THROW(bag.SetParam("x", QVariant::fromValue(QSize(1, 2))), RecordSetError);
    EXPECT_THROW(bag.SetParam("x", QVariantList{QString("no byte")}), RecordSetError);
    EXPECT_EQ(bag.GetParam("x"), QVariant("1"));
    EXPECT_EQ(bag.Count(), 1);
}

TEST(Bag, GetDataIsADetachedCopyWithTheEightColumns) {
    TQvParameters bag;
    // Even an empty bag has a record set, with the eight columns in this order.
    const RecordSetPtr empty = recordSetFrom(bag.GetData());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->recordCount(), 0);
    EXPECT_EQ(empty->fieldNames(), (QStringList{"ParamName", "ParamString", "ParamInteger", "ParamFloat",
                                                "ParamDateTime", "ParamBoolean", "ParamBlob", "ParamMemo"}));

    bag.SetParam("a", 1);
    const QVariant data = bag.GetData();
    // data was taken before b was set, so the copy holds only a.
    bag.SetParam("b", 2);
    TQvParameters other;
    other.SetData(data);
    EXPECT_EQ(other.Count(), 1);
    other.SetParam("c", 3);
    // other adopted the copy, so its c reaches neither the bag nor its count.
    EXPECT_EQ(bag.Count(), 2);
    EXPECT_FALSE(bag.GetParam("c").isValid());
}

TEST(Bag, SetDataSharesTheRecordSet) {
    TQvParameters first;
    first.SetParam("a", 1);
    const QVariant data = first.GetData();
    TQvParameters x, y;
    // x and y both take the one record set inside data, so a change through either shows through
    // the other and in data itself.
    x.SetData(data);
    y.SetData(data);
    EXPECT_EQ(x.Count(), recordSetFrom(data)->recordCount());
    x.SetParam("b", "two");
    EXPECT_EQ(y.GetParam("b"), QVariant("two"));
    EXPECT_EQ(recordSetFrom(data)->recordCount(), 2);
    y.Clear();
    EXPECT_EQ(x.Count(), 0);

    x.SetParam("kept", 1);
    // Neither a plain integer nor a record set lacking the bag's fields replaces the current rows.
    x.SetData(QVariant(5)); // holds no record set: nothing changes
    x.SetData(toVariant(RecordSet::create({{"other", FieldKind::Text}})));
    EXPECT_EQ(x.GetParam("kept"), QVariant("1"));
    // An empty string leaves the bag with no entries, and so does an unassigned variant below.
    x.SetData(QVariant(QString("")));
    EXPECT_EQ(x.Count(), 0);
    x.SetParam("kept", 1);
    x.SetData(QVariant());
    EXPECT_EQ(x.Count(), 0);
}

TEST(Bag, AddFromMergesEntriesAsText) {
    TQvParameters target;
    target.SetParam("a", "old");
    target.SetParam("keep", 1);
    target.SetParam("gone", 1);
    TQvParameters source;
    // A differs from a only in case, so it overwrites a. Its integer 5 arrives as text and lands
    // in ParamString.
    source.SetParam("A", 5);
    source.SetParam("d", QDate(2024, 5, 6));
    source.SetParam("blob", QByteArray("xy"));
    source.SetParam("gone", Null()); // reads as unassigned, so it removes
    target.AddFrom(source.GetData());
    // Four entries remain: keep, a, d and blob. keep comes first because the merged entries are
    // set again, which moves them to the end, while gone is removed.
    EXPECT_EQ(target.Count(), 4);
    EXPECT_EQ(target.ParamNames(0), QStringLiteral("keep"));
    EXPECT_EQ(target.GetParam("a"), QVariant("5"));
    EXPECT_EQ(columnOf(target, "a"), QStringLiteral("ParamString"));
    EXPECT_EQ(target.GetParam("d"), QVariant("2024-05-06"));
    EXPECT_EQ(target.GetParam("blob"), QVariant(QByteArray("xy")));
    EXPECT_FALSE(target.GetParam("gone").isValid());

    // An unassigned variant and an empty string are merged as nothing, while a variant with no
    // record set throws.
    target.AddFrom(QVariant());
    target.AddFrom(QVariant(QString("")));
    EXPECT_EQ(target.Count(), 4);
    EXPECT_THROW(target.AddFrom(QVariant(5)), RecordSetError);

    // Merging a bag into one that shares its rows leaves it as it was.
    const QVariant rows = target.GetData();
    TQvParameters shared;
    shared.SetData(rows);
    // Merging entries into the very rows they are read from must neither drop nor duplicate them.
    shared.AddFrom(rows);
    EXPECT_EQ(shared.Count(), 4);
    EXPECT_EQ(shared.GetParam("a"), QVariant("5"));
    EXPECT_EQ(shared.GetParam("blob"), QVariant(QByteArray("xy")));
}

} // namespace

// The bulk read gives what GetParam gives name by name, in bags of this
// program's field order and in ones whose fields stand in another order.
TEST(Bag, GetParamsReadsEveryNameAsGetParam) {
    const QString longName = QStringLiteral("A_Very_Long_Parameter_Name_Of_40_Bytes__");
    const QString chinese = QString(16, QChar(0x540D));
    // The names include a duplicate in other case, an absent name, the long name both whole and
    // cut, the 32-byte Chinese name, a null entry and the empty name.
    const QStringList names{"Opr",    "opr",  "HNAME", "absent", longName, longName.left(30),     chinese,
                            "nulled", "blob", "when",  "Kept",   "",       QStringLiteral("名称")};
    const auto fill = [&](TQvParameters& bag) {
        bag.SetParam("OPR", 7);
        bag.SetParam("hName", QStringLiteral("华夏"));
        bag.SetParam(longName, "long");
        bag.SetParam(chinese, 3);
        bag.SetParam("nulled", Null());
        bag.SetParam("blob", QByteArray("xy"));
        bag.SetParam("when", QDate(2024, 5, 6));
        bag.SetParam(QStringLiteral("名称"), 1.5);
    };
    TQvParameters made;
    fill(made);

    // This bag adopts nine fields in reversed order; fill then writes into them instead of into a
    // record set the bag made.
    TQvParameters adopted(toVariant(RecordSet::create(reversedBagFields())));
    fill(adopted);
    EXPECT_EQ(recordSetFrom(adopted.GetData())->fieldCount(), 9);
    // The bag's eight fields and no more, in another order.
    FieldDefs eight = reversedBagFields();
    // Dropping extra leaves exactly the bag's eight fields, still reversed.
    eight.removeFirst();
    TQvParameters reordered(toVariant(RecordSet::create(eight)));
    fill(reordered);

    for (const TQvParameters* bag : {&made, &adopted, &reordered}) {
        const QList<QVariant> values = bag->GetParams(names);
        ASSERT_EQ(values.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_EQ(values[i], bag->GetParam(names[i])) << names[i].toStdString();
        EXPECT_EQ(values[0], QVariant("7"));
        EXPECT_EQ(values[4], QVariant("long"));
        EXPECT_EQ(values[8], QVariant(QByteArray("xy")));
        EXPECT_EQ(values[9], QVariant("2024-05-06"));
        EXPECT_FALSE(values[3].isValid());
        EXPECT_FALSE(values[7].isValid());
        // The entry set as hName must read back under its lowered name and with its own value in
        // every field layout.
        EXPECT_EQ(bag->ParamNames(1), QStringLiteral("hname"));
        EXPECT_EQ(bag->ParamValues(1), QVariant(QStringLiteral("华夏")));
    }
    // A fresh bag gives one unassigned value per name, the same count as the names asked for.
    EXPECT_EQ(TQvParameters().GetParams(names), QList<QVariant>(names.size()));
}

// Reading one entry in place gives what a bag made from the value gives,
// whatever view the value's record set has: a filter or sort on it, entries
// replaced (rows deleted underneath), a name twice, fields in another order.
TEST(Bag, ReadParamReadsAsABagMadeFromTheValue) {
    const QString longName = QStringLiteral("A_Very_Long_Parameter_Name_Of_40_Bytes__");
    const QStringList names{
        "Opr",    "opr",  "HNAME", "absent", longName, longName.left(30), QStringLiteral("名称"),
        "nulled", "blob", "when",  "twice",  ""};
    const auto fill = [&](TQvParameters& bag) {
        bag.SetParam("OPR", 7);
        bag.SetParam("hName", QStringLiteral("华夏"));
        bag.SetParam(longName, "long");
        bag.SetParam("nulled", Null());
        bag.SetParam("blob", QByteArray("xy"));
        // Setting opr again removes the OPR row and adds a new one at the end, so the record set
        // holds a deleted row underneath.
        bag.SetParam("opr", 8); // replaced: its first row is deleted
        bag.SetParam("when", QDate(2024, 5, 6));
        bag.SetParam(QStringLiteral("名称"), 1.5);
        bag.SetParam("twice", "first");
    };
    TQvParameters made;
    fill(made);
    TQvParameters adopted(toVariant(RecordSet::create(reversedBagFields())));
    fill(adopted);

    // A second row of the same name behind the first, and a view that hides
    // the first and shows the rows in reverse.
    const RecordSetPtr viewed = recordSetFrom(made.GetData());
    // This row is appended straight into the record set, bypassing SetParam, so twice now has two
    // rows.
    const Bookmark again = viewed->appendRow();
    viewed->setCellText(again, 0, "twice");
    viewed->setCellText(again, 1, "second");
    const RecordSetPtr filtered = viewed->clone();
    // The clone's filter hides twice's first row, and its sort reverses the order of the rows.
    filtered->setFilter("ParamString <> 'first'");
    filtered->setSort("ParamName DESC");

    // The last four values hold no usable bag: nothing, an empty string, an integer, and a record
    // set with only ParamName.
    const QVariant values[] = {
        made.GetData(),    adopted.GetData(),
        toVariant(viewed), toVariant(filtered),
        QVariant(),        QVariant(QString()),
        QVariant(42),      toVariant(RecordSet::create({{"ParamName", FieldKind::Text, 30}}))};
    for (const QVariant& bag : values) {
        for (const QString& name : names)
            EXPECT_EQ(TQvParameters::ReadParam(bag, name), TQvParameters(bag).GetParam(name))
                << name.toStdString() << " in " << bag.typeName();
    }
    // The filter hides this row, yet ReadParam still gives "first", which is what the loop above
    // shows a bag made from the same value gives.
    EXPECT_EQ(TQvParameters::ReadParam(toVariant(filtered), "twice"), QVariant("first"));
    // The replaced entry reads as its new value 8, not the deleted row's 7.
    EXPECT_EQ(TQvParameters::ReadParam(toVariant(filtered), "OPR"), QVariant("8"));
}
