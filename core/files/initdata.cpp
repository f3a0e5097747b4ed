/*
 * Reads one initial-data XML file into lists of InitDataRow. parseDocument loads the whole file
 * and picks a decoding from the XML declaration. It then builds an Element tree through recursive
 * readElement calls. readInitDataFile chooses a row builder by kind: functionRows, flatRows,
 * categoryRows or the inline Events branch. Each builder walks the root's children with a
 * RowReader, which fills the values and builds the error texts that carry the file name. Every
 * failure leaves as an InitDataError, and the static kind table is shared by initDataKinds and
 * findInitDataKind.
 */
#include "core/files/initdata.h"

#include "core/text/gbk.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <vector>

namespace qv {

const QList<InitDataKindInfo>& initDataKinds() {
    // Built once on the first call, so the pointers handed out by findInitDataKind stay valid for
    // the rest of the run.
    static const QList<InitDataKindInfo> kinds = {
        {InitDataKind::Function, QStringLiteral("Function"), QStringLiteral("业务功能_*.txt")},
        {InitDataKind::Navigator, QStringLiteral("Navigator"), QString()},
        {InitDataKind::DataDic, QStringLiteral("DataDic"), QStringLiteral("数据字典_*.txt")},
        {InitDataKind::Events, QStringLiteral("Events"), QStringLiteral("事件订阅_*.txt")},
        {InitDataKind::Glossary, QStringLiteral("Glossary"), QStringLiteral("常用词汇_*.txt")},
        {InitDataKind::SysCtrl, QStringLiteral("SysCtrl"), QStringLiteral("系统控制_*.txt")},
        {InitDataKind::Parameter, QStringLiteral("Parameter"), QStringLiteral("系统参数_*.txt")},
        {InitDataKind::Segment, QStringLiteral("Segment"), QStringLiteral("分段_*.txt")},
        {InitDataKind::SequenceNo, QStringLiteral("SequenceNo"), QStringLiteral("流水号_*.txt")},
        {InitDataKind::Voucher_Def, QStringLiteral("Voucher_Def"), QStringLiteral("业务单据_*.txt")},
        {InitDataKind::Voucher_Ref, QStringLiteral("Voucher_Ref"), QStringLiteral("单据参考_*.txt")},
    };
    return kinds;
}

const InitDataKindInfo* findInitDataKind(const QString& name) {
    // Only the argument is trimmed, and the comparison is case-sensitive: " DataDic " finds the
    // DataDic entry, "datadic" finds nothing.
    const QString wanted = name.trimmed();
    for (const InitDataKindInfo& k : initDataKinds())
        if (k.name == wanted) return &k;
    return nullptr;
}

namespace {

// One element of a data file.
struct Element {
    QString name;
    QXmlStreamAttributes attributes;
    // Text pieces on either side of child elements are joined, whitespace included: <a>x<b/>y</a>
    // gives "xy".
    QString text; // the character data directly inside the element
    std::vector<Element> children;

    // Returns the first child with exactly this name; later children of the same name are never
    // seen.
    const Element* child(const QString& childName) const {
        for (const Element& c : children)
            if (c.name == childName) return &c;
        return nullptr;
    }
};

// Elements nested deeper than this are refused: the files nest four deep,
// and every level is one more call of readElement.
constexpr int kMaxNesting = 200;

// Returns false when the elements nest deeper than kMaxNesting.
bool readElement(QXmlStreamReader& xml, Element& e, int depth = 1) {
    // The root is read at depth 1, so the refusal comes at the 201st level, before that element is
    // read.
    if (depth > kMaxNesting) return false;
    e.name = xml.name().toString();
    e.attributes = xml.attributes();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // The reference from back() stays valid during the recursion, because the call adds
            // only to the child's own children, not to e.children.
            e.children.emplace_back();
            if (!readElement(xml, e.children.back(), depth + 1)) return false;
        } else if (xml.isCharacters()) {
            e.text += xml.text();
        } else if (xml.isEndElement()) {
            // This end tag belongs to e itself, because each child's end tag is consumed by its
            // own recursive call.
            return true;
        }
    }
    // Reached only when the input runs out without this element's end tag; parseDocument then sees
    // the reader's error through hasError.
    return true;
}

// The encoding named by the XML declaration, lower-cased; empty without one.
QString declaredEncoding(const QByteArray& bytes) {
    static const QRegularExpression decl(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    // Latin-1 maps each byte to one character, so the declaration matches whatever the file's
    // encoding is, provided the declaration is written in ASCII bytes. For example,
    // encoding="GB2312" gives "gb2312".
    const QRegularExpressionMatch m = decl.match(QString::fromLatin1(bytes.left(200)));
    return m.hasMatch() ? m.captured(1).trimmed().toLower() : QString();
}

Element parseDocument(const QString& fileName) {
    // The same message serves an unopenable file and malformed XML.
    const QString formatError = fileName + QStringLiteral("数据文件格式有错");
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw InitDataError(formatError);
    const QByteArray bytes = file.readAll();

    QXmlStreamReader xml;
    const QString encoding = declaredEncoding(bytes);
    if (encoding == QLatin1String("gb2312") || encoding == QLatin1String("gbk") ||
        encoding == QLatin1String("cp936") || encoding == QLatin1String("x-gbk")) {
        // Handed over as already decoded text, so the reader does not decode the bytes itself.
        xml.addData(fromGbk(bytes));
    } else if (encoding == QLatin1String("gb18030")) {
        QStringDecoder decoder("GB18030");
        // When this Qt build has no GB18030 decoder, isValid is false and GBK is used instead.
        const QString text = decoder.isValid() ? QString(decoder(bytes)) : fromGbk(bytes);
        xml.addData(text);
    } else {
        // Any other declaration, or none, leaves the decoding to the reader, which works from the
        // raw bytes.
        xml.addData(bytes);
    }

    Element root;
    // False for an empty file or one without any element.
    if (!xml.readNextStartElement()) throw InitDataError(formatError);
    if (!readElement(xml, root))
        throw InitDataError(fileName + QStringLiteral("数据文件的元素嵌套超过%1层").arg(kMaxNesting));
    // Reads past the root's end, so that anything malformed after it also sets hasError.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) throw InitDataError(formatError);
    return root;
}

class RowReader {
public:
    RowReader(const QString& fileName) : file_(fileName) {}

    // The child texts of an element; a missing child throws `missing(name)`.
    template <typename Missing>
    void childTexts(const Element& e, const QStringList& names, InitDataRow& row, Missing missing) const {
        for (const QString& n : names) {
            const Element* c = e.child(n);
            if (!c) throw InitDataError(missing(n));
            // A row with a duplicated child keeps the first one's text, because child() only finds
            // the first.
            row.values.insert(n, c->text);
        }
    }
    // The attributes of an element; only "name" is required.
    void attributes(const Element& e, const QStringList& names, int position, InitDataRow& row) const {
        for (const QString& n : names) {
            if (!e.attributes.hasAttribute(n)) {
                // Every other absent attribute becomes an empty string, so later lookups read it
                // like any present but empty value.
                if (n == QLatin1String("name")) throw InitDataError(rowLacks(position, n));
                row.values.insert(n, QString());
            } else {
                row.values.insert(n, e.attributes.value(n).toString());
            }
        }
    }
    QString rowLacks(int position, const QString& what) const {
        // position counts row elements from 0 and is shown plus one: the third row element is
        // reported as row 3.
        return file_ + QStringLiteral("文件第") + QString::number(position + 1) + QStringLiteral("行缺少") +
               what;
    }
    // The texts of every grandchild of a row, each as an item with the value "name".
    void grandchildTexts(const Element& e, InitDataRow& row) const {
        // Every grandchild counts, whichever child holds it, in document order; the children's own
        // text is ignored.
        for (const Element& c : e.children)
            for (const Element& g : c.children) {
                InitDataRow item;
                item.values.insert(QStringLiteral("name"), g.text);
                row.items.push_back(item);
            }
    }

    const QString& file() const { return file_; }

private:
    QString file_;
};

QList<InitDataRow> functionRows(const Element& root, const RowReader& r) {
    QList<InitDataRow> rows;
    // Any missing field of a subsystem row gives this one message, since the lambda ignores the
    // name it is handed.
    const QString rootLacks = r.file() + QStringLiteral("数据文件根节点数据缺少属性");
    for (const Element& e : root.children) {
        InitDataRow row;
        r.childTexts(e,
                     {QStringLiteral("name"), QStringLiteral("descr"), QStringLiteral("code"),
                      QStringLiteral("helpfile")},
                     row, [&](const QString&) { return rootLacks; });
        // A subsystem without a programs child is refused; one with an empty programs child gets
        // no items.
        const Element* programs = e.child(QStringLiteral("programs"));
        if (!programs) throw InitDataError(rootLacks);
        // k is the zero-based index of the program within programs and goes into the message
        // unchanged.
        int k = 0;
        for (const Element& p : programs->children) {
            InitDataRow program;
            const QString bad =
                r.file() + QStringLiteral("文件第") + QString::number(k) + QStringLiteral("行有误");
            r.childTexts(p,
                         {QStringLiteral("gbname"), QStringLiteral("jobname"), QStringLiteral("code"),
                          QStringLiteral("dllname"), QStringLiteral("relpath"), QStringLiteral("helpfile"),
                          QStringLiteral("version"), QStringLiteral("descr")},
                         program, [&](const QString&) { return bad; });
            row.items.push_back(program);
            ++k;
        }
        rows.push_back(row);
    }
    return rows;
}

// Rows each made of child texts of the row element.
QList<InitDataRow> flatRows(const Element& root, const RowReader& r, const QStringList& names) {
    QList<InitDataRow> rows;
    int position = 0;
    for (const Element& e : root.children) {
        InitDataRow row;
        // Each root child must have every named child, or the text names the row and the missing
        // name.
        r.childTexts(e, names, row, [&](const QString& n) { return r.rowLacks(position, n); });
        rows.push_back(row);
        ++position;
    }
    return rows;
}

// Rows named by attributes, each with items below it: with `itemTexts`, one
// item per child element made of those child texts; without, one item per
// grandchild element holding its text as "name".
QList<InitDataRow> categoryRows(const Element& root, const RowReader& r, const QStringList& attributes,
                                const QStringList& itemTexts) {
    QList<InitDataRow> rows;
    int position = 0;
    for (const Element& e : root.children) {
        InitDataRow row;
        r.attributes(e, attributes, position, row);
        // An empty itemTexts selects the grandchild form, as the DataDic and Glossary callers
        // pass.
        if (itemTexts.isEmpty()) {
            r.grandchildTexts(e, row);
        } else {
            // Every child of the row element becomes an item, and each must hold all of itemTexts.
            for (const Element& c : e.children) {
                InitDataRow item;
                r.childTexts(c, itemTexts, item, [&](const QString& n) { return r.rowLacks(position, n); });
                row.items.push_back(item);
            }
        }
        rows.push_back(row);
        ++position;
    }
    return rows;
}

} // namespace

QList<InitDataRow> readInitDataFile(InitDataKind kind, const QString& fileName) {
    // Navigator returns before the file is opened, so its file name need not exist.
    if (kind == InitDataKind::Navigator) return {};
    const Element root = parseDocument(fileName);
    const RowReader r(fileName);
    // Filled only by the Events branch; the switch's fall-through returns it empty.
    QList<InitDataRow> rows;
    switch (kind) {
    case InitDataKind::Function:
        return functionRows(root, r);
    case InitDataKind::DataDic:
        return categoryRows(root, r,
                            {QStringLiteral("name"), QStringLiteral("cannew"), QStringLiteral("descr")}, {});
    case InitDataKind::Glossary:
        return categoryRows(root, r, {QStringLiteral("name"), QStringLiteral("descr")}, {});
    case InitDataKind::Events: {
        // Only the first "option" of the root counts.
        const Element* option = root.child(QStringLiteral("option"));
        // A file without an option element yields no rows and no error.
        if (!option) return rows;
        InitDataRow row;
        // Only name is required; the other four become empty strings when absent.
        if (!option->child(QStringLiteral("name"))) throw InitDataError(QStringLiteral("name没有描述"));
        for (const QString& n : {QStringLiteral("name"), QStringLiteral("types"), QStringLiteral("subject"),
                                 QStringLiteral("execpro"), QStringLiteral("parameter")}) {
            const Element* c = option->child(n);
            row.values.insert(n, c ? c->text : QString());
        }
        rows.push_back(row);
        return rows;
    }
    case InitDataKind::SysCtrl:
        return categoryRows(root, r,
                            {QStringLiteral("name"), QStringLiteral("descr"), QStringLiteral("ctype")},
                            {QStringLiteral("name"), QStringLiteral("deftag")});
    case InitDataKind::Segment:
        return categoryRows(root, r, {QStringLiteral("name")},
                            {QStringLiteral("lab"), QStringLiteral("hhigh"), QStringLiteral("hlow"),
                             QStringLiteral("radix")});
    case InitDataKind::Parameter:
        return flatRows(root, r, {QStringLiteral("name"), QStringLiteral("hvalue")});
    case InitDataKind::SequenceNo:
        return flatRows(root, r,
                        {QStringLiteral("name"), QStringLiteral("codetype"), QStringLiteral("seqtype"),
                         QStringLiteral("subsystem"), QStringLiteral("prefixlen"),
                         QStringLiteral("prefixstr"), QStringLiteral("seqlen"), QStringLiteral("seqno"),
                         QStringLiteral("remark")});
    case InitDataKind::Voucher_Def:
        return flatRows(root, r,
                        {QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("trxtype"),
                         QStringLiteral("hlpdll"), QStringLiteral("seqname"), QStringLiteral("cancreate"),
                         QStringLiteral("canimport"), QStringLiteral("canref"), QStringLiteral("canreverse"),
                         QStringLiteral("remark")});
    case InitDataKind::Voucher_Ref:
        return flatRows(root, r,
                        {QStringLiteral("name"), QStringLiteral("refname"), QStringLiteral("loadmode"),
                         QStringLiteral("refmode")});
    // Already handled at the top; listed so that the switch names every kind.
    case InitDataKind::Navigator:
        break;
    }
    return rows;
}

} // namespace qv
