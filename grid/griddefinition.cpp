// Reading and writing the grid definition: the XML document of a list window
// that gives its columns, titles, sums, conversions, navigate items and SQL
// template.
#include "grid/dbgridqvdata.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextStream>
#include <QXmlStreamReader>
#include <algorithm>
#include <optional>

namespace {

// ---- encodings -----------------------------------------------------------------------------

// The encoding the XML declaration names, lower-cased; empty when none.
QByteArray declaredEncoding(const QByteArray& bytes) {
    // Only the first 256 bytes are searched, so an encoding attribute beyond them reads as none.
    QByteArray head = bytes.left(256);
    // The UTF-8 byte order mark is dropped first so the declaration behind it is still found.
    if (head.startsWith("\xEF\xBB\xBF")) head.remove(0, 3);
    // Without a declaration at the very start the result is empty, so the encoding is left to Qt's
    // XML reader.
    if (!head.startsWith("<?xml")) return {};
    const qsizetype end = head.indexOf("?>");
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    // The match is limited to the declaration before "?>". Latin-1 maps each byte to one
    // character, so the ASCII attribute reads the same whatever the file's encoding. Example:
    // encoding="GB2312" gives "gb2312".
    const auto m = re.match(QString::fromLatin1(head.left(end < 0 ? head.size() : end)));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

// The codec to read and write a definition with: GBK for the Chinese 8-bit
// declarations (Windows writers declare GB2312 and write GBK-only characters),
// GB18030 for that one; empty for everything the XML reader handles itself.
QByteArray chineseCodec(const QByteArray& declared) {
    static const QSet<QByteArray> gbk = {"gb2312",      "gbk",        "cp936",    "x-gbk",
                                         "windows-936", "gb_2312-80", "csgb2312", "euc-cn"};
    // declaredEncoding has already lower-cased the name, so "GB2312" and "gb2312" both reach GBK.
    if (gbk.contains(declared)) return "GBK";
    if (declared == "gb18030") return "GB18030";
    return {};
}

// Elements nested deeper than this are refused before the document is built:
// a definition nests four deep, and the document model takes minutes over a
// file nested a hundred thousand deep.
constexpr int kMaxNesting = 200;

// The deepest nesting of the document's elements, counted up to one past the limit.
template <typename Text> int nestingDepth(const Text& text) {
    QXmlStreamReader xml(text);
    int depth = 0, deepest = 0;
    // Scanning stops as soon as the depth passes the limit, so a hugely nested file costs only its
    // first 201 levels. QXmlStreamReader also reports atEnd on a parse error, so malformed XML
    // ends the scan and setContent reports the error.
    while (!xml.atEnd() && deepest <= kMaxNesting) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement)
            deepest = std::max(deepest, ++depth);
        else if (t == QXmlStreamReader::EndElement)
            --depth;
    }
    return deepest;
}

// ---- values -------------------------------------------------------------------------------

// The text of a value element: empty when absent or empty; anything but one
// plain text node fails the load.
QString textOf(const QDomElement& e) {
    if (e.isNull()) return QString();
    const QDomNodeList kids = e.childNodes();
    if (kids.isEmpty()) return QString();
    // Only one plain text child passes. "<label/>" gives the empty text, while a child element, a
    // CDATA section or a comment next to the text fails the load.
    if (kids.size() == 1 && !kids.at(0).isCDATASection() && kids.at(0).isText())
        return kids.at(0).toText().data();
    throw EGridError(
        QStringLiteral("Grid definition: the element <%1> must hold text only").arg(e.tagName()));
}

QString childText(const QDomElement& parent, const QString& name) {
    return textOf(parent.firstChildElement(name));
}

bool flagOf(const QString& text) {
    // Only the one false word gives false; any other nonempty text, including unknown words, is
    // true. Callers skip empty texts, so an absent element keeps the default.
    return text != QStringLiteral("假");
}

int wholeNumber(const QString& text, const QString& element) {
    bool ok = false;
    // Spaces around the number are allowed, but "12px" or an empty text throws, naming the element
    // and its text.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw EGridError(QStringLiteral("Grid definition: <%1> holds \"%2\", which is no whole number")
                             .arg(element, text));
    return v;
}

int dataTypeOf(const QString& word) {
    const QString w = word.toLower();
    static const QStringList strings = {QStringLiteral("打印字符"), QStringLiteral("字符"),
                                        QStringLiteral("字符串"), QStringLiteral("中文字符"),
                                        QStringLiteral("数字字符")};
    static const QStringList integers = {QStringLiteral("数字"), QStringLiteral("号码"),
                                         QStringLiteral("整形")};
    if (strings.contains(w)) return ftString;
    if (integers.contains(w)) return ftInteger;
    if (w == QStringLiteral("货币")) return ftCurrency;
    if (w == QStringLiteral("布尔")) return ftBoolean;
    if (w == QStringLiteral("日期")) return ftDateTime;
    if (w == QStringLiteral("浮点")) return ftFloat;
    if (w == QStringLiteral("二进制")) return ftBlob;
    if (w == QStringLiteral("文本")) return ftMemo;
    // An unknown word gives a string column, not an error.
    return ftString;
}

int columnTypeOf(const QString& word) {
    const QString w = word.toLower();
    if (w == QStringLiteral("组合")) return ctCombination;
    if (w == QStringLiteral("选中")) return ctCheck;
    if (w == QStringLiteral("序号")) return ctSequence;
    if (w == QStringLiteral("扩展")) return ctExtension;
    if (w == QStringLiteral("计算")) return ctComputed;
    // An unknown or empty word gives a plain data column.
    return ctData;
}

TFooterValueType sumTypeOf(const QString& word) {
    const QString w = word.toLower();
    if (w == QStringLiteral("合计")) return fvtSum;
    if (w == QStringLiteral("平均")) return fvtAvg;
    if (w == QStringLiteral("统计")) return fvtCount;
    if (w == QStringLiteral("字符")) return fvtStaticText;
    // An unknown or missing sum word gives no footer value.
    return fvtNon;
}

QString sumWordOf(TFooterValueType type) {
    switch (type) {
    case fvtSum:
        return QStringLiteral("合计");
    case fvtAvg:
        return QStringLiteral("平均");
    case fvtCount:
        return QStringLiteral("统计");
    case fvtStaticText:
        return QStringLiteral("字符");
    default:
        // The word written for no footer value is not among those sumTypeOf knows, so it reads
        // back as fvtNon and the pair round-trips.
        return QStringLiteral("无");
    }
}

TAlignment alignmentOf(const QString& word) {
    const QString w = word.toLower();
    if (w == QStringLiteral("右齐")) return taRightJustify;
    if (w == QStringLiteral("居中")) return taCenter;
    return taLeftJustify;
}

QString alignmentWordOf(TAlignment a) {
    switch (a) {
    case taRightJustify:
        return QStringLiteral("右齐");
    case taCenter:
        return QStringLiteral("居中");
    default:
        // The left word is unknown to alignmentOf but falls to its left default, so it
        // round-trips.
        return QStringLiteral("左齐");
    }
}

int orderFlagOf(const QString& word) {
    const QString w = word.toLower();
    // The flag is also turned into the title's sort marker when the definition is read.
    if (w == QStringLiteral("升序")) return 2;
    if (w == QStringLiteral("降序")) return 1;
    return 0;
}

QString orderWordOf(int flag) {
    if (flag == 2) return QStringLiteral("升序");
    if (flag == 1) return QStringLiteral("降序");
    // The word for 0 is unknown to orderFlagOf, so it reads back as 0.
    return QStringLiteral("无");
}

QColor colorOf(const QString& name) {
    // The colour names a definition may use, as the old palette numbered them.
    if (name == QStringLiteral("clGreen")) return QColor(0x00, 0x80, 0x00);
    if (name == QStringLiteral("clRed")) return QColor(0xFF, 0x00, 0x00);
    if (name == QStringLiteral("clMoneyGreen")) return QColor(0xC0, 0xDC, 0xC0);
    if (name == QStringLiteral("clSkyBlue")) return QColor(0xA6, 0xCA, 0xF0);
    if (name == QStringLiteral("clYellow")) return QColor(0xFF, 0xFF, 0x00);
    // Any other name, empty included, gives black.
    return QColor(0, 0, 0);
}

QStringList expressOf(const QDomElement& conversion) {
    QStringList pairs;
    const QDomElement express = conversion.firstChildElement(QStringLiteral("express"));
    for (QDomElement p = express.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
        pairs << p.attribute(QStringLiteral("name")) + u';' + p.attribute(QStringLiteral("value"));
    return pairs;
}

// Sets the text of the first child element called name, creating it when missing.
void setChildText(QDomDocument& doc, QDomElement parent, const QString& name, const QString& text) {
    QDomElement e = parent.firstChildElement(name);
    if (e.isNull()) e = parent.appendChild(doc.createElement(name)).toElement();
    // All children go, elements as well as text, so the element ends up holding exactly the new
    // text.
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    e.appendChild(doc.createTextNode(text));
}

QDomElement childOrNew(QDomDocument& doc, QDomElement parent, const QString& name) {
    QDomElement e = parent.firstChildElement(name);
    // Unlike setChildText, an existing element is returned untouched.
    return e.isNull() ? parent.appendChild(doc.createElement(name)).toElement() : e;
}

} // namespace

void TDBGridQvData::LoadGridDefinition(const QVariant& data) {
    const QByteArray bytes = data.toByteArray();
    try {
        // A Chinese 8-bit declaration selects the codec used both to decode here and to encode
        // again in SaveGridDefinition.
        const QByteArray codec = chineseCodec(declaredEncoding(bytes));
        QDomDocument doc;
        QString error;
        int line = 0;
        int column = 0;
        bool parsed;
        int depth;
        if (codec.isEmpty()) {
            depth = nestingDepth(bytes);
            // The && keeps setContent from running on an over-deep document; parsed is then false,
            // but the depth check below throws first.
            parsed = depth <= kMaxNesting && doc.setContent(bytes, &error, &line, &column);
        } else {
            // Qt's XML reader does not decode GBK itself, so the bytes are decoded first and the
            // reader is given a QString, whose declared encoding it then ignores.
            QStringDecoder decode(codec.constData());
            const QString text = decode(bytes);
            depth = nestingDepth(text);
            parsed = depth <= kMaxNesting && doc.setContent(text, &error, &line, &column);
        }
        // The document and its codec replace the previous ones before the checks, so a rejected
        // file also takes the place of the old definition.
        definition_ = doc;
        definitionEncoding_ = codec;
        if (depth > kMaxNesting)
            throw EGridError(
                QStringLiteral("Grid definition: elements nested more than %1 deep").arg(kMaxNesting));
        if (!parsed)
            throw EGridError(QStringLiteral("Grid definition: XML error at line %1, column %2: %3")
                                 .arg(line)
                                 .arg(column)
                                 .arg(error));
        // readDefinition may throw EGridError partway through, after some columns were built. The
        // catch below undoes its state.
        readDefinition(definition_);
    } catch (const std::exception& e) {
        // Any exception leaves the grid with no columns, no field definitions, no second record
        // set and no record set. The message goes out through OnXMLInitError instead of leaving
        // this method.
        columns_.Clear();
        fieldDefs_.clear();
        second_.reset();
        bound_ = false;
        setInternal(nullptr);
        const auto* ge = dynamic_cast<const EGridError*>(&e);
        // An EGridError gives its own message; any other exception's what() is read as UTF-8.
        Q_EMIT OnXMLInitError(ge ? ge->message() : QString::fromUtf8(e.what()));
    }
}

void TDBGridQvData::readDefinition(const QDomDocument& doc) {
    const QDomElement root = doc.documentElement();
    // The grid lays its columns out once for the whole list, not once for
    // each column added and each property set.
    struct Batch {
        TDBGridColumnsQv& columns;
        explicit Batch(TDBGridColumnsQv& c) : columns(c) { columns.BeginBatch(); }
        ~Batch() { columns.EndBatch(); }
    };
    // The batch sits in an optional so it can end at batch.reset() before the rest of the
    // definition is read. Its destructor also ends the batch when an exception unwinds.
    std::optional<Batch> batch(std::in_place, columns_);
    columns_.Clear();
    useSumRow_ = false;
    const QDomElement rootSum = root.firstChildElement(QStringLiteral("usesumrow"));
    const QString rootSumFlag = childText(rootSum, QStringLiteral("usesumrow"));
    // This flag sits in root, usesumrow, usesumrow. A nonempty usesumrow under queryview later
    // overrides it through set_UseSumRow.
    if (!rootSumFlag.isEmpty()) useSumRow_ = flagOf(rootSumFlag);

    // labels[i] holds the trimmed label of the i-th column added, so head captions are built from
    // the plain label and not from a caption already extended.
    std::vector<QString> labels;
    const QDomElement columnsElement = root.firstChildElement(QStringLiteral("columns"));
    // position counts every child element of columns, whatever its tag, so each child makes one
    // column and its DefinitionIndex.
    int position = 0;
    for (QDomElement ce = columnsElement.firstChildElement(); !ce.isNull();
         ce = ce.nextSiblingElement(), ++position) {
        // The column is added before its name is checked; a nameless column throws, and
        // LoadGridDefinition's catch clears the list.
        TDBGridColumnQv* c = columns_.Add();
        auto text = [&](const char* name) { return childText(ce, QString::fromLatin1(name)); };
        const QString name = text("name");
        if (name.isEmpty())
            throw EGridError(QStringLiteral("Grid definition: column %1 has no name").arg(position + 1));
        // Field names are stored lower-case, so "Qty" and "qty" count as the same name in
        // buildCopyDataSet's duplicate check.
        c->setFieldName(name.toLower());
        c->DefinitionIndex = position;
        const QString label = text("label").trimmed();
        c->Title()->setCaption(label);
        labels.push_back(label);
        c->Title()->setTitleButton(true);
        if (const QString v = text("width"); !v.isEmpty())
            c->setWidth(wholeNumber(v, QStringLiteral("width")));
        if (const QString v = text("visible"); !v.isEmpty()) c->setVisible(flagOf(v));
        if (const QString v = text("align"); !v.isEmpty()) c->setAlignment(alignmentOf(v));
        // The title takes the column's alignment, whether that came from align or is the column's
        // default.
        c->Title()->setAlignment(c->Alignment());
        if (const QString v = text("datatype"); !v.isEmpty()) {
            c->DataType = dataTypeOf(v);
            if (c->DataType == ftCurrency) c->setIsCurrency(true);
            // A text longer than its column shows where it is cut.
            if (c->DataType == ftString || c->DataType == ftMemo) c->setEndEllipsis(true);
        }
        if (const QString v = text("canbealignment"); !v.isEmpty()) c->CanBeAlignment = flagOf(v);
        if (const QString v = text("canbesort"); !v.isEmpty()) c->CanBeSort = flagOf(v);
        if (const QString v = text("canbesum"); !v.isEmpty()) c->CanBeSum = flagOf(v);
        if (const QString v = text("canbedisplay"); !v.isEmpty()) c->CanBeDisplay = flagOf(v);
        // The sort marker is set from the same number that orderFlagOf returned.
        if (const QString v = text("orderflag"); !v.isEmpty()) {
            c->OrderFlag = orderFlagOf(v);
            c->Title()->setSortMarker(TSortMarkerEh(c->OrderFlag));
        }
        c->QueryWhere = text("querywhere").trimmed();
        if (const QString v = text("columntype"); !v.isEmpty()) {
            c->ColumnType = columnTypeOf(v);
            if (c->ColumnType == ctCheck) c->setCheckboxes(true);
        }
        // Trimming before the emptiness test means a whitespace-only precision is skipped, not
        // rejected.
        if (const QString v = text("precision").trimmed(); !v.isEmpty())
            c->Precision = wholeNumber(v, QStringLiteral("precision"));
        if (const QString v = text("length").trimmed(); !v.isEmpty())
            c->Length = wholeNumber(v, QStringLiteral("length"));
        if (const QString v = text("dispprecision").trimmed(); !v.isEmpty())
            c->DispPrecision = wholeNumber(v, QStringLiteral("dispprecision"));
        // A missing sumflag gives fvtNon. The footer is bound to the column's lower-cased field
        // name in every case.
        const TFooterValueType sum = sumTypeOf(text("sumflag"));
        c->Footer()->setValueType(sum);
        c->Footer()->setFieldName(c->FieldName());
        // sumstr is read only for a static-text footer; for other sum types it is ignored.
        if (sum == fvtStaticText) {
            c->SumStr = text("sumstr").trimmed();
            c->Footer()->setValue(c->SumStr);
        }
        c->SqlTable = text("table").trimmed();
        c->SqlField = text("field").trimmed();
        c->SubQueryStr = text("subquerystr").trimmed();
        c->Formula = text("formula").trimmed();
        c->CompandColumn = text("compandcolumn").trimmed();
        const QDomElement displays = ce.firstChildElement(QStringLiteral("displayconverts"));
        // Each child of displayconverts gives its express pairs and its display text.
        for (QDomElement e = displays.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            c->DisplayConverts.push_back({expressOf(e), childText(e, QStringLiteral("display"))});
        const QDomElement colors = ce.firstChildElement(QStringLiteral("colorconverts"));
        // Each child of colorconverts gives its express pairs and the colour for its color name,
        // black when the name is unknown.
        for (QDomElement e = colors.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            c->ColorConverts.push_back({expressOf(e), colorOf(childText(e, QStringLiteral("color")))});
    }
    // Ending the batch here lays the columns out once, before the grid-wide settings below are
    // applied.
    batch.reset();

    const QDomElement queryview = root.firstChildElement(QStringLiteral("queryview"));
    sqlTemplate_ = childText(queryview, QStringLiteral("sqlstring"));
    // A missing or empty SQL template fails the whole load, after the columns have been built.
    if (sqlTemplate_.isEmpty())
        throw EGridError(QStringLiteral("Grid definition: the SQL template (sqlstring) is missing"));
    if (const QString v = childText(queryview, QStringLiteral("usesumrow")); !v.isEmpty())
        set_UseSumRow(flagOf(v));
    if (const QString v = childText(queryview, QStringLiteral("currencydraw")); !v.isEmpty())
        setCurrencyDraw(flagOf(v));
    // queryafterinit and useemptyrow are read from the root element, not from queryview.
    if (const QString v = childText(root, QStringLiteral("queryafterinit")); !v.isEmpty())
        queryAfterInit_ = flagOf(v);
    if (const QString v = childText(root, QStringLiteral("useemptyrow")); !v.isEmpty())
        set_UseEmptyRow(flagOf(v));

    // Title groups: a head adds its name to the path; a columns element gives
    // its columns the path as caption and then closes the innermost head.
    set_UseMultiTitle(true);
    QStringList path;
    // The lambda is held in a std::function so it can call itself for nested heads.
    std::function<void(const QDomElement&)> walk = [&](const QDomElement& e) {
        if (e.tagName() == QStringLiteral("head")) {
            const QString name = e.attribute(QStringLiteral("name"));
            if (name.isEmpty()) throw EGridError(QStringLiteral("Grid definition: a head has no name"));
            path << name;
            for (QDomElement k = e.firstChildElement(); !k.isNull(); k = k.nextSiblingElement())
                walk(k);
        } else if (e.tagName() == QStringLiteral("columns")) {
            for (QDomElement k = e.firstChildElement(); !k.isNull(); k = k.nextSiblingElement()) {
                const QString name = textOf(k);
                if (name.isEmpty())
                    throw EGridError(QStringLiteral("Grid definition: a head lists an empty column name"));
                const int at = FindColumnIndex(name);
                // A listed name for which FindColumnIndex finds no column is skipped without
                // error.
                if (at < 0) continue;
                QString caption;
                for (const QString& head : path)
                    caption += head + u'|';
                // Example: heads, then head A, then head B, then columns listing "qty" whose label
                // is "Qty": path is A, B, so the caption becomes "A|B|Qty".
                columns_[at]->Title()->setCaption(caption + labels[std::size_t(at)]);
            }
            // Only a columns element removes a name from the path; a head does not remove its own
            // name when it ends, so a head without a columns child leaves its name for later
            // siblings.
            if (!path.isEmpty()) path.removeLast();
        }
    };
    const QDomElement heads = root.firstChildElement(QStringLiteral("heads"));
    for (QDomElement e = heads.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // Each top-level child of heads starts with an empty path, so a columns element there
        // keeps its bare label.
        path.clear();
        walk(e);
    }

    // The copy record set is built only in copy mode and only after all columns are read, because
    // its fields come from them.
    if (recordMode_ == irmCopy) buildCopyDataSet();

    // Navigate items: each load adds its own to those of earlier loads.
    const QDomElement list = root.firstChildElement(QStringLiteral("navigate")).firstChildElement();
    // Visibility is switched on when the list holds at least one item and is never switched off
    // here.
    if (!list.isNull() && !list.firstChildElement().isNull()) navigateVisible_ = true;
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString label = childText(e, QStringLiteral("Name"));
        // Items without a Name are skipped; element names are matched case-sensitively, so a
        // lower-case "name" does not count.
        if (label.isEmpty()) continue;
        TQvEvent* item = navigate_.Add();
        item->PgmLabel = label;
        const QString program = childText(e, QStringLiteral("filename"));
        // Without a filename the item keeps only its label and stays unbound; an argument is read
        // only when there is a filename.
        if (!program.isEmpty()) {
            item->PgmName = program;
            item->Bound = true;
            if (const QString argument = childText(e, QStringLiteral("argument")); !argument.isEmpty())
                item->PgmParam = argument;
        }
    }
}

void TDBGridQvData::buildCopyDataSet() {
    qv::FieldDefs defs;
    QSet<QString> names;
    for (int i = 0; i < columns_.Count(); ++i) {
        const TColumnQv* c = columns_[i];
        qv::FieldKind kind;
        // A column whose DataType FieldKindOfType cannot map fails the load.
        if (!FieldKindOfType(c->DataType, &kind))
            throw EGridError(
                QStringLiteral("Grid definition: column '%1' has no data type").arg(c->FieldName()));
        if (names.contains(c->FieldName()))
            throw EGridError(
                QStringLiteral("Grid definition: the column name '%1' is used twice").arg(c->FieldName()));
        names.insert(c->FieldName());
        // Only text fields carry a length, taken from the column's Length; every other kind gets
        // 0.
        defs.append(qv::FieldDef(c->FieldName(), kind, kind == qv::FieldKind::Text ? c->Length : 0));
    }
    fieldDefs_ = defs;
    bound_ = true;
    setInternal(qv::RecordSet::create(defs));
    // second_ is made from internal_ after setInternal has installed the new record set.
    second_ = internal_->copyStructure();
}

// Only what the user can change in the grid is written into the kept document: column label,
// width, display precision, visibility, alignment, order and sum, plus currencydraw and usesumrow.
// Every other element stays as loaded.
void TDBGridQvData::SaveGridDefinition(QVariant& data) {
    QDomElement root = definition_.documentElement();
    // Without a loaded document, for instance after a failed load, a bare grid root is created so
    // the settings below still have a home.
    if (root.isNull())
        root = definition_.appendChild(definition_.createElement(QStringLiteral("grid"))).toElement();
    const QDomElement columnsElement = root.firstChildElement(QStringLiteral("columns"));
    int i = 0;
    // Columns and column elements are paired by position, and the loop stops at the shorter of the
    // two; ColumnMoved keeps both orders in step.
    for (QDomElement ce = columnsElement.firstChildElement(); !ce.isNull() && i < columns_.Count();
         ce = ce.nextSiblingElement(), ++i) {
        const TColumnQv* c = columns_[i];
        QString label = c->Title()->Caption();
        // With multiple titles only the text after the last '|' is saved, so "A|B|Qty" writes back
        // "Qty" and the head path stays in heads.
        if (useMultiTitle_) label = label.mid(label.lastIndexOf(u'|') + 1);
        setChildText(definition_, ce, QStringLiteral("label"), label);
        setChildText(definition_, ce, QStringLiteral("width"), QString::number(c->Width()));
        setChildText(definition_, ce, QStringLiteral("dispprecision"), QString::number(c->DispPrecision));
        // Visible is written as the true word or the false word, which flagOf reads back as true
        // and false.
        setChildText(definition_, ce, QStringLiteral("visible"),
                     c->Visible() ? QStringLiteral("真") : QStringLiteral("假"));
        setChildText(definition_, ce, QStringLiteral("align"), alignmentWordOf(c->Alignment()));
        setChildText(definition_, ce, QStringLiteral("orderflag"), orderWordOf(c->OrderFlag));
        setChildText(definition_, ce, QStringLiteral("sumflag"), sumWordOf(c->Footer()->ValueType()));
    }
    const QDomElement queryview = childOrNew(definition_, root, QStringLiteral("queryview"));
    setChildText(definition_, queryview, QStringLiteral("currencydraw"),
                 currencyDraw_ ? QStringLiteral("真") : QStringLiteral("假"));
    setChildText(definition_, queryview, QStringLiteral("usesumrow"),
                 useSumRow_ ? QStringLiteral("真") : QStringLiteral("假"));

    // The declaration is written as it stands; Qt's own writer would refuse
    // to write one that names an 8-bit Chinese encoding.
    QString text;
    QTextStream out(&text);
    // Top-level nodes are written in order with an indent of 2; the XML declaration is written by
    // hand with its own data.
    for (QDomNode n = definition_.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomProcessingInstruction pi = n.toProcessingInstruction();
        if (!pi.isNull() && pi.target() == QStringLiteral("xml"))
            out << "<?xml " << pi.data() << "?>\n";
        else
            n.save(out, 2);
    }
    out.flush();
    QByteArray bytes;
    // Without a Chinese codec the text is written as UTF-8; otherwise it is encoded with the same
    // codec that read it.
    if (definitionEncoding_.isEmpty()) {
        bytes = text.toUtf8();
    } else {
        QStringEncoder encode(definitionEncoding_.constData());
        bytes = encode(text);
    }
    // The bytes are kept in savedDefinition_ and also handed back through data.
    savedDefinition_ = QVariant(bytes);
    data = savedDefinition_;
}

void TDBGridQvData::ColumnMoved(int from, int to) {
    // Moves to the same place or outside the column list are ignored.
    if (from == to || from < 0 || to < 0 || from >= columns_.Count() || to >= columns_.Count()) return;
    columns_.Move(from, to);
    QDomElement columnsElement = definition_.documentElement().firstChildElement(QStringLiteral("columns"));
    std::vector<QDomElement> items;
    for (QDomElement e = columnsElement.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        items.push_back(e);
    // When the document has fewer column elements than the moved positions need, only the column
    // list moves.
    if (from >= int(items.size()) || to >= int(items.size())) return;
    QDomElement moved = items[std::size_t(from)];
    columnsElement.removeChild(moved);
    items.erase(items.begin() + from);
    // Example: elements a b c d, moving from 1 to 3: removing b leaves a c d; 3 is not below that
    // size, so b is appended, giving a c d b. Moving from 3 to 0 inserts d before a, giving d a b
    // c.
    if (to >= int(items.size()))
        columnsElement.appendChild(moved);
    else
        columnsElement.insertBefore(moved, items[std::size_t(to)]);
}
