/*
 * Searches the texts of laid-out pages, and writes and reads those pages as a qvprepared XML file.
 * WritePreparedReport emits the template's paper and font, then each distinct TextObject once as a
 * numbered style, then the outline, then each page's bands with their texts, lines and rects.
 * PreparedReader parses the same shape strictly into a fresh ReportTemplate it owns. It collects
 * each text's style number per page and turns the numbers into pointers only after every style is
 * read, because style elements may still follow pages and the style vector may still grow.
 * ReadPreparedReport bounds the input size and turns any XmlFail into one message naming the file.
 */
#include "report/report_prepared.h"

#include "report/report_paper.h"
#include "report/report_xml.h"

#include <QHash>
#include <QXmlStreamWriter>
#include <cmath>
#include <limits>

namespace qv::report {

// ---- find ------------------------------------------------------------------------

namespace {
// QChar::isLetterOrNumber follows Unicode categories, so accented and CJK letters count as word
// characters too.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
} // namespace

// Scans every placed text with indexOf, starting again after each hit's end, so hits never
// overlap: "aa" in "aaaa" gives hits at 0 and 2, not 0, 1 and 2. A rejected whole-word candidate
// moves the search on by only one character, so a later valid hit in the same text is still found.
std::vector<FindHit> FindInReport(const LaidOutReport& report, const QString& what, bool wholeWord,
                                  bool caseSensitive) {
    std::vector<FindHit> hits;
    // An empty search gives no hits instead of matching at every position.
    if (what.isEmpty()) return hits;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int p = 0; p < int(report.pages.size()); ++p) {
        const auto& texts = report.pages[std::size_t(p)].texts;
        for (int t = 0; t < int(texts.size()); ++t) {
            const QString& s = texts[std::size_t(t)].text;
            for (qsizetype at = s.indexOf(what, 0, cs); at >= 0; at = s.indexOf(what, at + 1, cs)) {
                const qsizetype end = at + what.size();
                // Looks only at the single character on each side; at the start or end of the text
                // there is no neighbour, so that side passes.
                if (wholeWord && ((at > 0 && isWordChar(s.at(at - 1))) || (end < s.size() && isWordChar(s.at(end)))))
                    continue;
                // from and length count UTF-16 units of the text, narrowed to int.
                hits.push_back({p, t, int(at), int(what.size())});
                // Set to end-1 because the loop's step adds one before searching again.
                at = end - 1; // hits do not overlap
            }
        }
    }
    return hits;
}

// ---- the file --------------------------------------------------------------------

namespace {

// The shortest form that reads back as the same double, so 0.1 is written as "0.1" and survives a
// save and load unchanged.
QString num(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Any value other than Center and Right is written as "left"; readStyle maps the three names back.
QString alignName(HAlign a) {
    return a == HAlign::Center ? QStringLiteral("center") : a == HAlign::Right ? QStringLiteral("right") : QStringLiteral("left");
}

QString valignName(VAlign a) {
    return a == VAlign::Middle ? QStringLiteral("middle") : a == VAlign::Bottom ? QStringLiteral("bottom") : QStringLiteral("top");
}

// Letters in the fixed order l, t, r, b; a text with no border writes an empty string. The reader
// hands this string to applyBorderLetters.
QString borderName(const TextObject& o) {
    QString b;
    if (o.borderLeft) b += QLatin1Char('l');
    if (o.borderTop) b += QLatin1Char('t');
    if (o.borderRight) b += QLatin1Char('r');
    if (o.borderBottom) b += QLatin1Char('b');
    return b;
}

// Characters XML cannot carry (controls other than tab and line ends) draw
// nothing; they are written as the replacement character.
QString xmlSafe(const QString& s) {
    // Works per UTF-16 unit, so both halves of a surrogate pair pass unchanged; U+0007 becomes
    // U+FFFD while a tab stays.
    QString out = s;
    for (QChar& c : out)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r')) ||
            c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            c = QChar(0xFFFD);
    return out;
}

// A text's characters as they are: a carriage return would come back as a
// line feed unless written as a reference.
void writeText(QXmlStreamWriter& w, const QString& text) {
    // Splits at each carriage return: "a\rb" is written as "a", the reference &#13;, then "b", and
    // elementText reads it back as the same three characters.
    const QString safe = xmlSafe(text);
    qsizetype from = 0;
    for (qsizetype at = safe.indexOf(QLatin1Char('\r')); at >= 0; at = safe.indexOf(QLatin1Char('\r'), from)) {
        w.writeCharacters(safe.mid(from, at - from));
        w.writeEntityReference(QStringLiteral("#13"));
        from = at + 1;
    }
    w.writeCharacters(safe.mid(from));
}

// Every band kind the reader accepts; readBand compares the kind attribute with bandElementName of
// each.
constexpr BandKind kBandKinds[] = {BandKind::Title,      BandKind::PageHeader, BandKind::Header,
                                   BandKind::GroupHeader, BandKind::Data,       BandKind::GroupFooter,
                                   BandKind::Summary,    BandKind::PageFooter};

} // namespace

// Needs report.tmpl, which supplies paper, margins and font. The element order is what the reader
// relies on: paper comes before any page, and every style is written before the outline and pages
// that use it. Returns the UTF-8 bytes QXmlStreamWriter produces when writing into a QByteArray.
QByteArray WritePreparedReport(const LaidOutReport& report, const QString& title) {
    const ReportTemplate& t = *report.tmpl;
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("qvprepared"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("title"), xmlSafe(title));
    w.writeEmptyElement(QStringLiteral("paper"));
    // Written by name; the reader refuses any name paperNamed does not know.
    w.writeAttribute(QStringLiteral("size"), t.pageSizeName);
    w.writeAttribute(QStringLiteral("orientation"), t.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("left"), num(t.marginLeft));
    w.writeAttribute(QStringLiteral("top"), num(t.marginTop));
    w.writeAttribute(QStringLiteral("right"), num(t.marginRight));
    w.writeAttribute(QStringLiteral("bottom"), num(t.marginBottom));
    w.writeEmptyElement(QStringLiteral("font"));
    w.writeAttribute(QStringLiteral("family"), xmlSafe(t.fontFamily));
    w.writeAttribute(QStringLiteral("size"), num(t.fontSize));

    // The text objects the pages use, numbered in order of first use.
    QHash<const TextObject*, int> styles;
    // Keyed by TextObject address, so texts sharing one style object share one number; numbers run
    // 0, 1, 2 in order of first use, which is the dense order readStyle demands.
    for (const ReportPage& page : report.pages)
        for (const PlacedText& pt : page.texts) {
            if (styles.contains(pt.style)) continue;
            // The hash's size before insertion is the next free number.
            const int id = int(styles.size());
            styles.insert(pt.style, id);
            const TextObject& o = *pt.style;
            w.writeEmptyElement(QStringLiteral("style"));
            w.writeAttribute(QStringLiteral("id"), QString::number(id));
            w.writeAttribute(QStringLiteral("align"), alignName(o.align));
            w.writeAttribute(QStringLiteral("valign"), valignName(o.valign));
            w.writeAttribute(QStringLiteral("border"), borderName(o));
            w.writeAttribute(QStringLiteral("size"), num(o.size));
            w.writeAttribute(QStringLiteral("bold"), o.bold ? QStringLiteral("1") : QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("wrap"), o.wrap ? QStringLiteral("1") : QStringLiteral("0"));
        }
    for (const OutlineEntry& e : report.outline) {
        w.writeStartElement(QStringLiteral("outline"));
        w.writeAttribute(QStringLiteral("level"), QString::number(e.level));
        // Pages are written counting from 1; readOutline subtracts one.
        w.writeAttribute(QStringLiteral("page"), QString::number(e.page + 1));
        w.writeAttribute(QStringLiteral("y"), num(e.y));
        writeText(w, e.text);
        w.writeEndElement();
    }
    for (const ReportPage& page : report.pages) {
        w.writeStartElement(QStringLiteral("page"));
        for (const PlacedBand& b : page.bands) {
            w.writeStartElement(QStringLiteral("band"));
            w.writeAttribute(QStringLiteral("kind"), bandElementName(b.kind));
            w.writeAttribute(QStringLiteral("top"), num(b.top));
            w.writeAttribute(QStringLiteral("height"), num(b.height));
            // A band's texts are the run firstText to firstText+textCount-1 of page.texts;
            // readBand rebuilds the same runs in the same order.
            for (int i = b.firstText; i < b.firstText + b.textCount; ++i) {
                const PlacedText& pt = page.texts[std::size_t(i)];
                w.writeStartElement(QStringLiteral("text"));
                w.writeAttribute(QStringLiteral("x"), num(pt.box.x()));
                w.writeAttribute(QStringLiteral("y"), num(pt.box.y()));
                w.writeAttribute(QStringLiteral("w"), num(pt.box.width()));
                w.writeAttribute(QStringLiteral("h"), num(pt.box.height()));
                // value() always finds the style: the first pass numbered every style used on
                // every page.
                w.writeAttribute(QStringLiteral("style"), QString::number(styles.value(pt.style)));
                // number and decimals are written together or not at all; the reader refuses one
                // without the other.
                if (pt.hasNumber) {
                    w.writeAttribute(QStringLiteral("number"), QString::number(pt.numberRaw));
                    w.writeAttribute(QStringLiteral("decimals"), QString::number(pt.decimals));
                }
                writeText(w, pt.text);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        // Lines and rects follow the bands as direct children of the page, outside any band
        // element.
        for (const PlacedLine& l : page.lines) {
            w.writeEmptyElement(QStringLiteral("line"));
            w.writeAttribute(QStringLiteral("x1"), num(l.line.x1()));
            w.writeAttribute(QStringLiteral("y1"), num(l.line.y1()));
            w.writeAttribute(QStringLiteral("x2"), num(l.line.x2()));
            w.writeAttribute(QStringLiteral("y2"), num(l.line.y2()));
            w.writeAttribute(QStringLiteral("width"), num(l.width));
        }
        for (const PlacedRect& r : page.rects) {
            w.writeEmptyElement(QStringLiteral("rect"));
            w.writeAttribute(QStringLiteral("x"), num(r.rect.x()));
            w.writeAttribute(QStringLiteral("y"), num(r.rect.y()));
            w.writeAttribute(QStringLiteral("w"), num(r.rect.width()));
            w.writeAttribute(QStringLiteral("h"), num(r.rect.height()));
            w.writeAttribute(QStringLiteral("width"), num(r.width));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

namespace {

using Bad = XmlFail;

// Uses its private base's xml_ and line() and throws Bad, carrying a line and a cause, at the
// first problem found. The template it fills in t_ becomes the result's tmpl and owns the styles
// that the placed texts point at.
class PreparedReader : StrictXmlReader {
public:
    // The template is built here from scratch rather than taken from any report the caller already
    // has.
    PreparedReader(const QByteArray& bytes, const QString& fileName) : StrictXmlReader(bytes) {
        t_ = std::make_shared<ReportTemplate>();
        t_->fileName = fileName;
        // Gives data a Band whose texts vector is where the styles read are stored.
        t_->data = Band{};
    }

    // t_ is moved into the result at the end, so a reader runs once.
    PreparedReport run() {
        // Written in UTF-8 only: another declared encoding would be decoded by
        // rules of its own and could give texts no report file can hold.
        xml_.readNext();
        checkXml();
        if (xml_.isStartDocument()) {
            // An empty encoding means none was declared, which is accepted as UTF-8.
            const QStringView encoding = xml_.documentEncoding();
            if (!encoding.isEmpty() && encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0)
                throw Bad{line(), QStringLiteral("不支持的编码 \"%1\"").arg(encoding)};
        }
        // Accepts the root either as the current token, when the prolog had no declaration to stop
        // on, or as the next element.
        if (!(xml_.isStartElement() || nextElement()) || xml_.name() != QLatin1String("qvprepared"))
            throw Bad{line(), QStringLiteral("不是报表文件")};
        // Neither attribute is required here; the check below refuses any version other than "1",
        // including a missing one.
        Attrs a = attrs({"version", "title"}, {});
        if (a.value(QStringLiteral("version")) != QLatin1String("1"))
            throw Bad{line(), QStringLiteral("不支持的版本 \"%1\"").arg(a.value(QStringLiteral("version")))};
        PreparedReport out;
        out.title = a.value(QStringLiteral("title"));
        bool paper = false, font = false;
        const QString paperTag = QStringLiteral("paper"), fontTag = QStringLiteral("font");
        std::vector<std::vector<int>> pageStyles; // each page's texts' style numbers
        // Paper, font, style, outline and page children may come in any order, except that a page
        // needs the paper before it.
        while (nextChild()) {
            const QString n = xml_.name().toString();
            if (n == paperTag) once(paper, n), readPaper();
            else if (n == fontTag) once(font, n), readFont();
            else if (n == QLatin1String("style")) readStyle();
            else if (n == QLatin1String("outline")) readOutline(out.report);
            else if (n == QLatin1String("page")) {
                if (!paper) throw Bad{line(), QStringLiteral("<page> 之前缺少 <paper>")};
                pageStyles.emplace_back();
                out.report.pages.push_back(readPage(pageStyles.back()));
            } else unknownElement();
        }
        while (!xml_.atEnd()) xml_.readNext();
        checkXml();
        if (!paper) throw Bad{line(), QStringLiteral("缺少 <paper>")};
        // At least one page is needed; a font element is not.
        if (out.report.pages.empty()) throw Bad{line(), QStringLiteral("没有页")};
        // Outline pages are checked only now, because outline elements may come before the pages
        // they point at; the line stored for each entry keeps the message pointing at that entry.
        for (std::size_t i = 0; i < out.report.outline.size(); ++i)
            if (out.report.outline[i].page >= int(out.report.pages.size()))
                throw Bad{outlineLines_[i], QStringLiteral("大纲指向不存在的第 %1 页").arg(out.report.outline[i].page + 1)};
        // The styles are complete now: the texts point into them.
        for (std::size_t p = 0; p < out.report.pages.size(); ++p)
            for (std::size_t i = 0; i < pageStyles[p].size(); ++i)
                out.report.pages[p].texts[i].style = &t_->data->texts[std::size_t(pageStyles[p][i])];
        // The page size follows readPaper's paper and orientation, e.g. A4 landscape gives 297 by
        // 210.
        out.report.pageWidth = t_->pageWidth;
        out.report.pageHeight = t_->pageHeight;
        // t_ is empty after this move.
        out.report.tmpl = std::move(t_);
        return out;
    }

private:
    // The attributes allowed, of which the required ones must be there.
    Attrs attrs(std::initializer_list<const char*> allowed, std::initializer_list<const char*> required) {
        // The base call takes only the allowed list; whether a required attribute is present is
        // checked here, naming the element and the first missing one.
        Attrs out = StrictXmlReader::attrs(allowed);
        for (const char* r : required)
            if (!out.contains(QLatin1String(r)))
                throw Bad{line(), QStringLiteral("<%1> 缺少属性 \"%2\"").arg(xml_.name(), QLatin1String(r))};
        return out;
    }

    // Every coordinate, margin and size passes through here: the value must parse, be finite and
    // lie within -10000 to 10000 inclusive, so "1e5" is refused.
    double number(const Attrs& a, const char* name) {
        bool ok = false;
        const double v = a.value(QLatin1String(name)).toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < -10000 || v > 10000)
            throw Bad{line(), QStringLiteral("属性 \"%1\" 的值无效").arg(QLatin1String(name))};
        return v;
    }

    // toLongLong reads base 10, so "0x10" is refused; both bounds are inclusive.
    qint64 integer(const Attrs& a, const char* name, qint64 low, qint64 high) {
        bool ok = false;
        const qint64 v = a.value(QLatin1String(name)).toLongLong(&ok);
        if (!ok || v < low || v > high) throw Bad{line(), QStringLiteral("属性 \"%1\" 的值无效").arg(QLatin1String(name))};
        return v;
    }

    // Only "1" and "0"; "true" or an empty value is refused.
    bool flag(const Attrs& a, const char* name) {
        const QString v = a.value(QLatin1String(name));
        if (v == QLatin1String("1")) return true;
        if (v == QLatin1String("0")) return false;
        throw Bad{line(), QStringLiteral("属性 \"%1\" 的值无效").arg(QLatin1String(name))};
    }

    // Every attribute is required; width and height swap for landscape, and the margins are stored
    // as read.
    void readPaper() {
        const Attrs a = attrs({"size", "orientation", "left", "top", "right", "bottom"},
                              {"size", "orientation", "left", "top", "right", "bottom"});
        t_->pageSizeName = a.value(QStringLiteral("size"));
        const Paper* paper = paperNamed(t_->pageSizeName);
        if (!paper) throw Bad{line(), QStringLiteral("未知的纸张")};
        // Maps each allowed word of the orientation attribute to the landscape flag.
        static const std::pair<const char*, bool> orient[] = {{"portrait", false}, {"landscape", true}};
        t_->landscape = choice(a, "orientation", false, orient);
        t_->pageWidth = t_->landscape ? paper->heightMm : paper->widthMm;
        t_->pageHeight = t_->landscape ? paper->widthMm : paper->heightMm;
        t_->marginLeft = number(a, "left");
        t_->marginTop = number(a, "top");
        t_->marginRight = number(a, "right");
        t_->marginBottom = number(a, "bottom");
        noChildren();
    }

    void readFont() {
        const Attrs a = attrs({"family", "size"}, {"family", "size"});
        t_->fontFamily = a.value(QStringLiteral("family"));
        t_->fontSize = number(a, "size");
        // The template font must be above 0 and at most 200; a style's own size may be 0.
        if (t_->fontSize <= 0 || t_->fontSize > 200) throw Bad{line(), QStringLiteral("字号无效")};
        noChildren();
    }

    void readStyle() {
        const Attrs a = attrs({"id", "align", "valign", "border", "size", "bold", "wrap"},
                              {"id", "align", "valign", "border", "size", "bold", "wrap"});
        auto& styles = t_->data->texts;
        // Numbers must be dense and in order: the n-th style element must carry id n, which is the
        // first-use numbering the writer produces.
        if (integer(a, "id", 0, 1000000) != qint64(styles.size()))
            throw Bad{line(), QStringLiteral("样式编号应为 %1").arg(styles.size())};
        TextObject o;
        static const std::pair<const char*, HAlign> ha[] = {
            {"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}};
        static const std::pair<const char*, VAlign> va[] = {
            {"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}};
        o.align = choice(a, "align", HAlign::Left, ha);
        o.valign = choice(a, "valign", VAlign::Top, va);
        // applyBorderLetters sets the border flags from the letters; false means the string was
        // refused.
        if (!applyBorderLetters(a.value(QStringLiteral("border")), o))
            throw Bad{line(), QStringLiteral("属性 \"border\" 的值无效")};
        o.size = number(a, "size");
        if (o.size < 0 || o.size > 200) throw Bad{line(), QStringLiteral("字号无效")};
        o.bold = flag(a, "bold");
        o.wrap = flag(a, "wrap");
        styles.push_back(o);
        noChildren();
    }

    // Reads all characters up to the end tag, refusing any child element; a &#13; reference comes
    // back as a carriage return, which is what writeText relies on.
    QString elementText() {
        const QString text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError()) throw Bad{line(), QStringLiteral("XML 错误: %1").arg(xml_.errorString())};
        return text;
    }

    // The line is recorded before the text is read, since readElementText moves the reader to the
    // end tag.
    void readOutline(LaidOutReport& report) {
        const Attrs a = attrs({"level", "page", "y"}, {"level", "page", "y"});
        OutlineEntry e;
        e.level = int(integer(a, "level", 0, 1000));
        // Stored counting from 0, so page "1" becomes 0; the page's existence is checked in run
        // once all pages are read.
        e.page = int(integer(a, "page", 1, 10000000)) - 1;
        e.y = number(a, "y");
        // A level goes at most one deeper than the entry before it.
        const int deepest = report.outline.empty() ? 0 : report.outline.back().level + 1;
        // The first entry must be level 0; levels 0, 1, 2, 1, 0 pass, 0 then 2 is refused.
        if (e.level > deepest) throw Bad{line(), QStringLiteral("大纲的层次不连续")};
        outlineLines_.push_back(line());
        e.text = elementText();
        report.outline.push_back(std::move(e));
    }

    // Refuses any attribute on page. Appends one style number to styleOf for each text, in the
    // same order as page.texts, so run can resolve them by index.
    ReportPage readPage(std::vector<int>& styleOf) {
        attrs({}, {});
        ReportPage page;
        while (nextChild()) {
            const QString n = xml_.name().toString();
            if (n == QLatin1String("band")) readBand(page, styleOf);
            else if (n == QLatin1String("line")) {
                const Attrs a = attrs({"x1", "y1", "x2", "y2", "width"}, {"x1", "y1", "x2", "y2", "width"});
                page.lines.push_back({QLineF(number(a, "x1"), number(a, "y1"), number(a, "x2"), number(a, "y2")),
                                      number(a, "width")});
                noChildren();
            } else if (n == QLatin1String("rect")) {
                const Attrs a = attrs({"x", "y", "w", "h", "width"}, {"x", "y", "w", "h", "width"});
                page.rects.push_back({QRectF(number(a, "x"), number(a, "y"), number(a, "w"), number(a, "h")),
                                      number(a, "width")});
                noChildren();
            } else unknownElement();
        }
        return page;
    }

    // The band's texts are appended to page.texts, so firstText and textCount describe the run
    // just read.
    void readBand(ReportPage& page, std::vector<int>& styleOf) {
        const Attrs a = attrs({"kind", "top", "height"}, {"kind", "top", "height"});
        PlacedBand b;
        bool known = false;
        for (BandKind k : kBandKinds)
            if (a.value(QStringLiteral("kind")) == bandElementName(k)) b.kind = k, known = true;
        if (!known) throw Bad{line(), QStringLiteral("属性 \"kind\" 的值无效")};
        b.top = number(a, "top");
        b.height = number(a, "height");
        b.firstText = int(page.texts.size());
        while (nextChild()) {
            if (xml_.name() != QLatin1String("text")) unknownElement();
            // The style is required; number and decimals are optional but must come together.
            const Attrs t = attrs({"x", "y", "w", "h", "style", "number", "decimals"}, {"x", "y", "w", "h", "style"});
            PlacedText pt;
            pt.box = QRectF(number(t, "x"), number(t, "y"), number(t, "w"), number(t, "h"));
            const int style = int(integer(t, "style", 0, 1000000));
            // Only styles already read can be named, so a style element must come before the first
            // text that uses it.
            if (style >= int(t_->data->texts.size())) throw Bad{line(), QStringLiteral("样式 %1 没有定义").arg(style)};
            if (t.contains(QStringLiteral("number")) != t.contains(QStringLiteral("decimals")))
                throw Bad{line(), QStringLiteral("属性 \"number\" 与 \"decimals\" 应同时出现")};
            if (t.contains(QStringLiteral("number"))) {
                pt.hasNumber = true;
                // Any qint64 is accepted for the number; decimals range from -1 to 4, which fits
                // the int8_t it is stored in.
                pt.numberRaw = integer(t, "number", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
                pt.decimals = std::int8_t(integer(t, "decimals", -1, 4));
            }
            pt.text = elementText();
            // Kept in step with page.texts: one entry per text, pushed alongside it.
            styleOf.push_back(style);
            page.texts.push_back(std::move(pt));
        }
        // A band with no text children gets textCount 0.
        b.textCount = int(page.texts.size()) - b.firstText;
        page.bands.push_back(b);
    }

    std::shared_ptr<ReportTemplate> t_;
    std::vector<int> outlineLines_;
};

} // namespace

// Shifting right by 20 gives whole MB: 32 << 20 bytes shows as 32.
QString PreparedTooLargeText(const QString& fileName) {
    return QStringLiteral("文件 \"%1\" 超过%2 MB，不能打开").arg(fileName).arg(kMaxPreparedBytes >> 20);
}

// On success prepared holds the report and error is empty; on any XmlFail prepared stays empty and
// error holds one message.
PreparedResult ReadPreparedReport(const QByteArray& bytes, const QString& fileName) {
    PreparedResult result;
    // Larger inputs are refused before any parsing, with the same text PreparedTooLargeText gives
    // other callers.
    if (bytes.size() > kMaxPreparedBytes) {
        result.error = PreparedTooLargeText(fileName);
        return result;
    }
    PreparedReader reader(bytes, fileName);
    try {
        result.prepared = reader.run();
    } catch (const Bad& b) {
        // std::max keeps the line shown at 1 or more.
        result.error = QStringLiteral("文件 \"%1\" 不是报表文件或已损坏 (第 %2 行: %3)").arg(fileName).arg(std::max(b.line, 1)).arg(b.cause);
    }
    return result;
}

} // namespace qv::report
