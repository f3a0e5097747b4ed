/*
 * Turns a template's bytes into a ReportTemplate, or into one error naming the file, the line and
 * the cause. parseReportTemplate checks the size and runs a Reader, which steps through the XML
 * with StrictXmlReader's strict element walk and throws an XmlFail at the first problem; the catch
 * turns that into a TemplateError. The Reader writes straight into the template it was given and
 * keeps the current element's attribute descriptions in known_, so attrsOf must run for an element
 * before number, flag, marker or choice read its attributes. parseTextParts splits each text's
 * content into literals and bracket placeholders, and applyBorderLetters turns border letters into
 * flags.
 */
#include "report/report_template.h"

#include "report/report_attributes.h"
#include "report/report_paper.h"
#include "report/report_xml.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

namespace qv::report {

QString TemplateError::message() const {
    return QStringLiteral("报表模板 \"%1\" 第 %2 行: %3").arg(file).arg(line).arg(cause);
}

QString bandElementName(BandKind kind) {
    switch (kind) {
    case BandKind::Title: return QStringLiteral("title");
    case BandKind::PageHeader: return QStringLiteral("pageheader");
    case BandKind::Header: return QStringLiteral("header");
    case BandKind::GroupHeader: return QStringLiteral("groupheader");
    case BandKind::Data: return QStringLiteral("data");
    case BandKind::GroupFooter: return QStringLiteral("groupfooter");
    case BandKind::Summary: return QStringLiteral("summary");
    case BandKind::PageFooter: return QStringLiteral("pagefooter");
    }
    return {};
}

// "[[" stands for a literal "[", while a lone "[" opens a placeholder that runs to the next "]"; a
// "]" outside a placeholder stays literal. Example: "Total [[x] [SUM(amt)]" gives Literal "Total
// [x] " and then Sum "amt".
bool parseTextParts(const QString& text, std::vector<TextPart>& parts, QString& cause) {
    parts.clear();
    QString literal;
    // Only a non-empty literal is pushed, so neighbouring placeholders such as "[a][b]" leave no
    // empty literal part between them.
    auto flush = [&] {
        if (!literal.isEmpty()) parts.push_back({TextPart::Literal, literal});
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // The first "]" after the "[" ends the placeholder, so a name cannot contain "]"; with
        // "[a]]" the name is "a" and the second "]" becomes literal text.
        const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {
            cause = QStringLiteral("\"[\" 没有对应的 \"]\"");
            return false;
        }
        const QString inner = text.mid(i + 1, close - i - 1).trimmed();
        // The loop's ++i then resumes just after the "]".
        i = close;
        flush();
        // The patterns are compiled once and ignore case. SUM takes a single argument without
        // blanks or parentheses, so "sum( amount )" sums "amount".
        static const QRegularExpression sumRe(QStringLiteral("^SUM\\s*\\(\\s*([^()\\s]+)\\s*\\)$"),
                                              QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression countRe(QStringLiteral("^COUNT\\s*\\(\\s*\\)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        // The check comes after trimming, so "[   ]" is refused as well.
        if (inner.isEmpty()) {
            cause = QStringLiteral("空的占位符 \"[]\"");
            return false;
        }
        if (const auto m = sumRe.match(inner); m.hasMatch()) {
            parts.push_back({TextPart::Sum, m.captured(1)});
        } else if (countRe.match(inner).hasMatch()) {
            parts.push_back({TextPart::Count, {}});
        } else if (inner.contains(QLatin1Char('(')) || inner.contains(QLatin1Char('['))) {
            cause = QStringLiteral("不认识的表达式 \"[%1]\"").arg(inner);
            return false;
        } else {
            parts.push_back({TextPart::Name, inner});
        }
    }
    flush();
    return true;
}

namespace {

using Fail = XmlFail;

// Inherits the strict element walk privately and fills the referenced template in place; one
// Reader reads one template.
class Reader : StrictXmlReader {
public:
    Reader(const QByteArray& bytes, ReportTemplate& t) : StrictXmlReader(bytes), t_(t) {}

    // The root must be <qvreport version="1">. Its children may come in any order: page and font
    // at most once, each band at most once (readBand), and one top-level group, because deeper
    // groups nest inside it. After the root, the data band must exist and the margins must leave a
    // positive area; for example, a portrait A4 sheet 210 mm wide with left 110 and right 100
    // leaves 0 mm and fails.
    void run() {
        // nextElement skips the prolog and comments before the root.
        if (!nextElement()) throw Fail{line(), QStringLiteral("没有根元素 <qvreport>")};
        if (xml_.name() != QLatin1String("qvreport"))
            throw Fail{line(), QStringLiteral("根元素应为 <qvreport>，而不是 <%1>").arg(xml_.name())};
        // Kept so that a missing data band is reported at the root element's line.
        rootLine_ = line();
        Attrs a = attrsOf("qvreport");
        if (a.value("version") != QLatin1String("1"))
            throw Fail{line(), QStringLiteral("不支持的模板版本 \"%1\"").arg(a.value("version"))};
        bool seenPage = false, seenFont = false;
        while (nextChild()) {
            const QString n = xml_.name().toString();
            if (n == QLatin1String("page")) once(seenPage, n), readPage();
            else if (n == QLatin1String("font")) once(seenFont, n), readFont();
            else if (n == QLatin1String("title")) readBand(t_.title, BandKind::Title);
            else if (n == QLatin1String("pageheader")) readBand(t_.pageHeader, BandKind::PageHeader);
            else if (n == QLatin1String("header")) readBand(t_.header, BandKind::Header);
            else if (n == QLatin1String("data")) readBand(t_.data, BandKind::Data);
            else if (n == QLatin1String("summary")) readBand(t_.summary, BandKind::Summary);
            else if (n == QLatin1String("pagefooter")) readBand(t_.pageFooter, BandKind::PageFooter);
            else if (n == QLatin1String("group")) {
                // A second top-level <group> is refused; the next level has to sit inside the
                // previous group.
                if (!t_.groups.empty()) throw Fail{line(), QStringLiteral("分组应嵌套在上一层 <group> 之内")};
                readGroup();
            } else unknownElement();
        }
        // Whatever follows the root element must be well-formed too.
        while (!xml_.atEnd()) xml_.readNext();
        checkXml();
        if (!t_.data) throw Fail{rootLine_, QStringLiteral("缺少数据带 <data item=\"…\">")};
        // Without a <page> element pageLine_ stays 0, and parseReportTemplate raises such a line
        // to 1.
        const double usable = t_.pageHeight - t_.marginTop - t_.marginBottom;
        const double usableW = t_.pageWidth - t_.marginLeft - t_.marginRight;
        if (usable <= 0 || usableW <= 0) throw Fail{pageLine_, QStringLiteral("页边距超出了纸张")};
    }

private:
    // The current element's attributes, as many as its description knows.
    Attrs attrsOf(const char* tag) {
        // Replaces known_ with the tag's descriptions; any attribute they do not list throws at
        // once.
        known_ = templateAttributes(QLatin1String(tag));
        return attrsWhere([&](const QString& n) { return describe(n) != nullptr; });
    }

    const TemplateAttr* describe(QAnyStringView name) const {
        for (const TemplateAttr& d : known_)
            if (name == QAnyStringView(d.name)) return &d;
        return nullptr;
    }

    // Callers pass only names from the current tag's description, which describe is expected to
    // find.
    const TemplateAttr& described(const char* name) const { return *describe(QAnyStringView(name)); }

    // The attribute's text, or what its absence stands for.
    QString valueOf(const Attrs& a, const TemplateAttr& d) {
        // A written attribute wins, even an empty one. An absent one takes the description's
        // fallback text, and a description without a fallback makes the attribute required.
        const auto it = a.constFind(QLatin1String(d.name));
        if (it != a.cend()) return *it;
        if (!d.fallback) throw Fail{line(), QStringLiteral("<%1> 缺少属性 \"%2\"").arg(xml_.name(), QLatin1String(d.name))};
        return QString::fromLatin1(d.fallback);
    }

    // A fallback text is parsed and range-checked just like a written value, and the range error
    // uses the description's own cause.
    double number(const Attrs& a, const char* name) {
        const TemplateAttr& d = described(name);
        const QString text = valueOf(a, d);
        double v = 0;
        if (!readTemplateNumber(text, v))
            throw Fail{line(), QStringLiteral("属性 \"%1\" 的值 \"%2\" 不是有效的数").arg(QLatin1String(name), text)};
        if (!inRange(d, v)) throw Fail{line(), QString::fromUtf8(d.rangeCause)};
        return v;
    }

    bool flag(const Attrs& a, const char* name) {
        const QString v = valueOf(a, described(name));
        bool on = false;
        if (!readFlag(v, on))
            throw Fail{line(), QStringLiteral("属性 \"%1\" 的值 \"%2\" 应为 0 或 1").arg(QLatin1String(name), v)};
        return on;
    }

    // Takes no fallback: if absent, false; if present, its value must be the first listed value.
    bool marker(const Attrs& a, const char* name) {
        const TemplateAttr& d = described(name);
        if (!a.contains(QLatin1String(name))) return false;
        if (a.value(QLatin1String(name)) != QLatin1String(d.values.front()))
            throw Fail{line(), QStringLiteral("属性 \"%1\" 只能为 \"%2\"").arg(QLatin1String(name), QLatin1String(d.values.front()))};
        return true;
    }

    // The index of the value among the attribute's choices; -1 for an absent
    // one whose absence is none of them.
    int choice(const Attrs& a, const char* name) {
        // The value is matched case-sensitively against the listed texts. -1 comes only from an
        // absent attribute whose fallback is not among them, because an absent one without a
        // fallback already threw in valueOf.
        const TemplateAttr& d = described(name);
        const QString v = valueOf(a, d);
        for (std::size_t i = 0; i < d.values.size(); ++i)
            if (v == QLatin1String(d.values[i])) return int(i);
        if (!a.contains(QLatin1String(name))) return -1;
        throw Fail{line(), QStringLiteral("属性 \"%1\" 的值 \"%2\" 无效").arg(QLatin1String(name), v)};
    }

    // Recorded so that the margin check in run points at this element.
    void readPage() {
        pageLine_ = line();
        Attrs a = attrsOf("page");
        const QString size = valueOf(a, described("size"));
        const Paper* paper = paperNamed(size);
        if (!paper) throw Fail{line(), QStringLiteral("未知的纸张 \"%1\"").arg(size)};
        // Only index 1 means landscape; 0 and -1 both leave the sheet portrait.
        t_.landscape = choice(a, "orientation") == 1;
        t_.pageSizeName = size;
        // The paper's dimensions are swapped for landscape, so A4 at 210×297 becomes 297 wide and
        // 210 high.
        t_.pageWidth = t_.landscape ? paper->heightMm : paper->widthMm;
        t_.pageHeight = t_.landscape ? paper->widthMm : paper->heightMm;
        t_.marginLeft = number(a, "left");
        t_.marginTop = number(a, "top");
        t_.marginRight = number(a, "right");
        t_.marginBottom = number(a, "bottom");
        noChildren();
    }

    void readFont() {
        Attrs a = attrsOf("font");
        t_.fontFamily = valueOf(a, described("family"));
        t_.fontSize = number(a, "size");
        noChildren();
    }

    void readBand(std::optional<Band>& slot, BandKind kind) {
        if (slot) throw Fail{line(), QStringLiteral("元素 <%1> 重复").arg(xml_.name())};
        Band b;
        b.kind = kind;
        b.line = line();
        // Every band except the data band is read with the "title" attribute description.
        Attrs a = attrsOf(kind == BandKind::Data ? "data" : "title");
        b.height = number(a, "height");
        if (kind == BandKind::Data) {
            // The item is read directly, with no fallback, and is refused when it is empty after
            // trimming.
            t_.dataItem = a.value(QStringLiteral("item")).trimmed();
            if (t_.dataItem.isEmpty()) throw Fail{line(), QStringLiteral("<data> 缺少属性 \"item\"")};
        }
        while (nextChild()) {
            const QString n = xml_.name().toString();
            if (n == QLatin1String("text")) b.texts.push_back(readText());
            else if (n == QLatin1String("line")) b.lines.push_back(readShape<LineObject>("line", {{"x1", &LineObject::x1}, {"y1", &LineObject::y1}, {"x2", &LineObject::x2}, {"y2", &LineObject::y2}, {"width", &LineObject::width}}));
            else if (n == QLatin1String("rect")) b.rects.push_back(readShape<RectObject>("rect", {{"x", &RectObject::x}, {"y", &RectObject::y}, {"w", &RectObject::w}, {"h", &RectObject::h}, {"width", &RectObject::width}}));
            else unknownElement();
        }
        // The slot is set only after all children are read, so the duplicate check at the top sees
        // only an earlier, completed band.
        slot = std::move(b);
    }

    void readGroup() {
        // t_.groups is flat, outermost first, so its size is the depth reached so far.
        if (int(t_.groups.size()) >= kMaxGroupDepth)
            throw Fail{line(), QStringLiteral("分组嵌套超过%1层").arg(kMaxGroupDepth)};
        Group g;
        g.line = line();
        Attrs a = attrsOf("group");
        g.field = a.value(QStringLiteral("field")).trimmed();
        if (g.field.isEmpty()) throw Fail{line(), QStringLiteral("<group> 缺少属性 \"field\"")};
        // The group is reached by index, not by reference, because a nested readGroup pushes onto
        // the same vector and can reallocate it.
        const std::size_t index = t_.groups.size();
        t_.groups.push_back(g);
        bool nested = false;
        while (nextChild()) {
            const QString n = xml_.name().toString();
            if (n == QLatin1String("groupheader")) readBand(t_.groups[index].header, BandKind::GroupHeader);
            else if (n == QLatin1String("groupfooter")) readBand(t_.groups[index].footer, BandKind::GroupFooter);
            else if (n == QLatin1String("group")) once(nested, n), readGroup();
            else unknownElement();
        }
    }

    // An object's place and size into its members; every object counts
    // against the template's limit.
    template <typename O>
    Attrs readPlace(O& o, const char* tag, std::initializer_list<std::pair<const char*, double O::*>> numbers) {
        // Texts, lines and rects of all bands share one count, and the check comes before reading,
        // so the object after kMaxObjects fails.
        if (++objects_ > kMaxObjects) throw Fail{line(), QStringLiteral("对象超过%1个").arg(kMaxObjects)};
        o.line = line();
        Attrs a = attrsOf(tag);
        // Each listed attribute is read as a number and stored through its member pointer, so
        // every coordinate passes the tag's range check.
        for (const auto& [name, member] : numbers) o.*member = number(a, name);
        return a;
    }

    template <typename O>
    O readShape(const char* tag, std::initializer_list<std::pair<const char*, double O::*>> numbers) {
        O o;
        readPlace(o, tag, numbers);
        noChildren();
        return o;
    }

    TextObject readText() {
        TextObject o;
        Attrs a = readPlace(o, "text", {{"x", &TextObject::x}, {"y", &TextObject::y}, {"w", &TextObject::w},
                                        {"h", &TextObject::h}, {"size", &TextObject::size}});
        // The choices are listed in the order of the enumerations.
        o.align = HAlign(choice(a, "align"));
        o.valign = VAlign(choice(a, "valign"));
        // An absent border reads as empty, which sets no border.
        const QString border = a.value(QStringLiteral("border"));
        if (!applyBorderLetters(border, o))
            throw Fail{line(), QStringLiteral("边框 \"%1\" 只能由 l t r b 组成").arg(border)};
        o.bold = flag(a, "bold");
        o.wrap = flag(a, "wrap");
        // The choices start at Integer, so 1 is added to skip NumberFormat::None; an absent format
        // whose fallback is not among the choices gives -1 + 1, which is None.
        o.format = NumberFormat(choice(a, "format") + 1);
        o.zeroBlank = marker(a, "zero");
        // Taken before the content is read, because readElementText leaves the reader at the end
        // tag.
        const int textLine = line();
        // ErrorOnUnexpectedElement makes a child element an error, which is reported as such. Any
        // other reader error goes to checkXml.
        const QString text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError()) {
            if (xml_.error() == QXmlStreamReader::CustomError || xml_.error() == QXmlStreamReader::UnexpectedElementError)
                throw Fail{line(), QStringLiteral("<text> 之内不允许元素")};
            checkXml();
        }
        // The length is checked before parsing, and both errors point at the element's start line.
        if (text.size() > kMaxTextLength)
            throw Fail{textLine, QStringLiteral("文字超过%1个字符").arg(kMaxTextLength)};
        QString cause;
        if (!parseTextParts(text, o.parts, cause)) throw Fail{textLine, cause};
        return o;
    }

    std::span<const TemplateAttr> known_;
    ReportTemplate& t_;
    int pageLine_ = 0;
    int rootLine_ = 0;
    int objects_ = 0;
};

} // namespace

// Letters only set borders and never clear them. Repeats such as "ll" are allowed, an empty string
// leaves all four off, and upper case such as "L" returns false.
bool applyBorderLetters(const QString& letters, TextObject& o) {
    for (QChar c : letters) {
        switch (c.unicode()) {
        case 'l': o.borderLeft = true; break;
        case 't': o.borderTop = true; break;
        case 'r': o.borderRight = true; break;
        case 'b': o.borderBottom = true; break;
        default: return false;
        }
    }
    return true;
}

// Until the reader finishes, the template stays unpublished, so on any failure report is null and
// ok() is false.
TemplateResult parseReportTemplate(const QByteArray& bytes, const QString& fileName) {
    auto t = std::make_shared<ReportTemplate>();
    t->fileName = fileName;
    TemplateResult result;
    try {
        if (bytes.size() > kMaxTemplateBytes)
            throw Fail{1, QStringLiteral("模板文件超过%1 KB").arg(kMaxTemplateBytes >> 10)};
        Reader(bytes, *t).run();
        result.report = std::move(t);
    } catch (const Fail& f) {
        // The line is raised to at least 1, because a failure can carry a line of 0.
        result.error = TemplateError{fileName, std::max(f.line, 1), f.cause};
    }
    return result;
}

} // namespace qv::report
