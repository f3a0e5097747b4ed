#include "report/report_template.h"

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

bool parseTextParts(const QString& text, std::vector<TextPart>& parts, QString& cause) {
    parts.clear();
    QString literal;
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
        const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {
            cause = QStringLiteral("\"[\" 没有对应的 \"]\"");
            return false;
        }
        const QString inner = text.mid(i + 1, close - i - 1).trimmed();
        i = close;
        flush();
        static const QRegularExpression sumRe(QStringLiteral("^SUM\\s*\\(\\s*([^()\\s]+)\\s*\\)$"),
                                              QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression countRe(QStringLiteral("^COUNT\\s*\\(\\s*\\)$"),
                                                QRegularExpression::CaseInsensitiveOption);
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

// What one template may hold: far more than any report prints, far less than
// would take the reader's stack, or minutes and gigabytes to lay out.
constexpr qsizetype kMaxTemplateBytes = qsizetype(1) << 20;
constexpr int kMaxGroupDepth = 8;
constexpr int kMaxObjects = 2000;
constexpr qsizetype kMaxTextLength = 4000;

struct PaperSize {
    const char* name;
    double w, h;
};
constexpr PaperSize kPapers[] = {{"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250}, {"Letter", 215.9, 279.4}};

class Reader : StrictXmlReader {
public:
    Reader(const QByteArray& bytes, ReportTemplate& t) : StrictXmlReader(bytes), t_(t) {}

    void run() {
        if (!nextElement()) throw Fail{line(), QStringLiteral("没有根元素 <qvreport>")};
        if (xml_.name() != QLatin1String("qvreport"))
            throw Fail{line(), QStringLiteral("根元素应为 <qvreport>，而不是 <%1>").arg(xml_.name())};
        rootLine_ = line();
        Attrs a = attrs({"version"});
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
                if (!t_.groups.empty()) throw Fail{line(), QStringLiteral("分组应嵌套在上一层 <group> 之内")};
                readGroup();
            } else unknownElement();
        }
        // Whatever follows the root element must be well-formed too.
        while (!xml_.atEnd()) xml_.readNext();
        checkXml();
        if (!t_.data) throw Fail{rootLine_, QStringLiteral("缺少数据带 <data item=\"…\">")};
        const double usable = t_.pageHeight - t_.marginTop - t_.marginBottom;
        const double usableW = t_.pageWidth - t_.marginLeft - t_.marginRight;
        if (usable <= 0 || usableW <= 0) throw Fail{pageLine_, QStringLiteral("页边距超出了纸张")};
    }

private:
    double number(const Attrs& a, const char* name, double fallback, bool required = false) {
        const QString key = QLatin1String(name);
        if (!a.contains(key)) {
            if (required) throw Fail{line(), QStringLiteral("<%1> 缺少属性 \"%2\"").arg(xml_.name(), key)};
            return fallback;
        }
        bool ok = false;
        const double v = a.value(key).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < -10000 || v > 10000)
            throw Fail{line(), QStringLiteral("属性 \"%1\" 的值 \"%2\" 不是有效的数").arg(key, a.value(key))};
        return v;
    }

    bool flag(const Attrs& a, const char* name) {
        const QString v = a.value(QLatin1String(name));
        if (v.isEmpty() || v == QLatin1String("0") || v == QLatin1String("false")) return false;
        if (v == QLatin1String("1") || v == QLatin1String("true")) return true;
        throw Fail{line(), QStringLiteral("属性 \"%1\" 的值 \"%2\" 应为 0 或 1").arg(QLatin1String(name), v)};
    }

    void readPage() {
        pageLine_ = line();
        Attrs a = attrs({"size", "orientation", "left", "top", "right", "bottom"});
        const QString size = a.value(QStringLiteral("size"), QStringLiteral("A4"));
        const PaperSize* paper = nullptr;
        for (const PaperSize& p : kPapers)
            if (size == QLatin1String(p.name)) paper = &p;
        if (!paper) throw Fail{line(), QStringLiteral("未知的纸张 \"%1\"").arg(size)};
        static const std::pair<const char*, bool> orient[] = {{"portrait", false}, {"landscape", true}};
        t_.landscape = choice(a, "orientation", false, orient);
        t_.pageSizeName = size;
        t_.pageWidth = t_.landscape ? paper->h : paper->w;
        t_.pageHeight = t_.landscape ? paper->w : paper->h;
        t_.marginLeft = number(a, "left", 10);
        t_.marginTop = number(a, "top", 10);
        t_.marginRight = number(a, "right", 10);
        t_.marginBottom = number(a, "bottom", 10);
        if (t_.marginLeft < 0 || t_.marginTop < 0 || t_.marginRight < 0 || t_.marginBottom < 0)
            throw Fail{line(), QStringLiteral("页边距不能为负")};
        noChildren();
    }

    void readFont() {
        Attrs a = attrs({"family", "size"});
        if (a.contains(QStringLiteral("family"))) t_.fontFamily = a.value(QStringLiteral("family"));
        t_.fontSize = number(a, "size", 9);
        if (t_.fontSize <= 0 || t_.fontSize > 200) throw Fail{line(), QStringLiteral("字号无效")};
        noChildren();
    }

    void readBand(std::optional<Band>& slot, BandKind kind) {
        if (slot) throw Fail{line(), QStringLiteral("元素 <%1> 重复").arg(xml_.name())};
        Band b;
        b.kind = kind;
        b.line = line();
        Attrs a = kind == BandKind::Data ? attrs({"height", "item"}) : attrs({"height"});
        b.height = number(a, "height", 0, true);
        if (b.height < 0) throw Fail{line(), QStringLiteral("带的高度不能为负")};
        if (kind == BandKind::Data) {
            t_.dataItem = a.value(QStringLiteral("item")).trimmed();
            if (t_.dataItem.isEmpty()) throw Fail{line(), QStringLiteral("<data> 缺少属性 \"item\"")};
        }
        while (nextChild()) {
            const QString n = xml_.name().toString();
            if (n == QLatin1String("text")) b.texts.push_back(readText());
            else if (n == QLatin1String("line")) b.lines.push_back(readLine());
            else if (n == QLatin1String("rect")) b.rects.push_back(readRect());
            else unknownElement();
        }
        slot = std::move(b);
    }

    void readGroup() {
        if (int(t_.groups.size()) >= kMaxGroupDepth)
            throw Fail{line(), QStringLiteral("分组嵌套超过%1层").arg(kMaxGroupDepth)};
        Group g;
        g.line = line();
        Attrs a = attrs({"field"});
        g.field = a.value(QStringLiteral("field")).trimmed();
        if (g.field.isEmpty()) throw Fail{line(), QStringLiteral("<group> 缺少属性 \"field\"")};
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

    // Every object counts against the template's limit.
    void countObject() {
        if (++objects_ > kMaxObjects) throw Fail{line(), QStringLiteral("对象超过%1个").arg(kMaxObjects)};
    }

    TextObject readText() {
        countObject();
        TextObject o;
        o.line = line();
        Attrs a = attrs({"x", "y", "w", "h", "align", "valign", "border", "size", "bold", "wrap", "format", "zero"});
        o.x = number(a, "x", 0, true);
        o.y = number(a, "y", 0, true);
        o.w = number(a, "w", 0, true);
        o.h = number(a, "h", 0, true);
        if (o.w < 0 || o.h < 0) throw Fail{line(), QStringLiteral("宽度和高度不能为负")};
        static const std::pair<const char*, HAlign> ha[] = {
            {"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}};
        static const std::pair<const char*, VAlign> va[] = {
            {"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}};
        o.align = choice(a, "align", HAlign::Left, ha);
        o.valign = choice(a, "valign", VAlign::Top, va);
        const QString border = a.value(QStringLiteral("border"));
        if (!applyBorderLetters(border, o))
            throw Fail{line(), QStringLiteral("边框 \"%1\" 只能由 l t r b 组成").arg(border)};
        o.size = number(a, "size", 0);
        if (o.size < 0 || o.size > 200) throw Fail{line(), QStringLiteral("字号无效")};
        o.bold = flag(a, "bold");
        o.wrap = flag(a, "wrap");
        static const std::pair<const char*, NumberFormat> formats[] = {
            {"0", NumberFormat::Integer},
            {"0.00", NumberFormat::Fixed2},
            {"0.0000", NumberFormat::Fixed4},
            {"#,##0.00", NumberFormat::Grouped2}};
        o.format = choice(a, "format", NumberFormat::None, formats);
        if (a.contains(QStringLiteral("zero"))) {
            if (a.value(QStringLiteral("zero")) != QLatin1String("blank"))
                throw Fail{line(), QStringLiteral("属性 \"zero\" 只能为 \"blank\"")};
            o.zeroBlank = true;
        }
        const int textLine = line();
        const QString text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError()) {
            if (xml_.error() == QXmlStreamReader::CustomError || xml_.error() == QXmlStreamReader::UnexpectedElementError)
                throw Fail{line(), QStringLiteral("<text> 之内不允许元素")};
            checkXml();
        }
        if (text.size() > kMaxTextLength)
            throw Fail{textLine, QStringLiteral("文字超过%1个字符").arg(kMaxTextLength)};
        QString cause;
        if (!parseTextParts(text, o.parts, cause)) throw Fail{textLine, cause};
        return o;
    }

    LineObject readLine() {
        countObject();
        LineObject o;
        o.line = line();
        Attrs a = attrs({"x1", "y1", "x2", "y2", "width"});
        o.x1 = number(a, "x1", 0, true);
        o.y1 = number(a, "y1", 0, true);
        o.x2 = number(a, "x2", 0, true);
        o.y2 = number(a, "y2", 0, true);
        o.width = number(a, "width", 0.2);
        noChildren();
        return o;
    }

    RectObject readRect() {
        countObject();
        RectObject o;
        o.line = line();
        Attrs a = attrs({"x", "y", "w", "h", "width"});
        o.x = number(a, "x", 0, true);
        o.y = number(a, "y", 0, true);
        o.w = number(a, "w", 0, true);
        o.h = number(a, "h", 0, true);
        o.width = number(a, "width", 0.2);
        noChildren();
        return o;
    }

    ReportTemplate& t_;
    int pageLine_ = 0;
    int rootLine_ = 0;
    int objects_ = 0;
};

} // namespace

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

bool paperSizeMm(const QString& name, double& width, double& height) {
    for (const PaperSize& p : kPapers)
        if (name == QLatin1String(p.name)) {
            width = p.w;
            height = p.h;
            return true;
        }
    return false;
}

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
        result.error = TemplateError{fileName, std::max(f.line, 1), f.cause};
    }
    return result;
}

} // namespace qv::report
