/*
 * Lets an operator edit a report template, held as an XML document, on screen and save it back to
 * the server. TqvxDesignSheet lays the template's bands out in run order as stacked white strips
 * scaled from millimetres to pixels. It paints their text, line and rect objects, and turns
 * clicks, drags and arrow keys into attribute changes on the document. TqvxDesignerDialog
 * surrounds the sheet with a structure tree, a tree of data fields and system variables, a
 * property form built per element kind from the template attribute descriptions, and a preview
 * tab. Edits reach the document through storeProperty or moveBy, and changed() then repaints the
 * sheet, rebuilds the tree when captions may differ and refreshes a visible preview. The loading_
 * flag stops editor signals from writing back while values are being loaded.
 */
#include "report/report_designer.h"

#include "core/files/ufo_QvDbGrid.h"
#include "core/sql/dberror.h"
#include "core/utl_public.h"
#include "report/qvxReport.h"
#include "report/report_attributes.h"
#include "report/report_pageview.h"
#include "report/report_paper.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace qv::report;

namespace {

// Pixel gap left of the bands and above the first caption and below the last band.
constexpr int kSheetMargin = 8;
// Pixel height of the caption strip above each band's area; rebuild reserves it before every band,
// and objectAt counts it as part of the band.
constexpr int kCaptionHeight = 18;

// Rounds to hundredths and prints the shortest form, so 12.3456 becomes "12.35" and 3.0 becomes
// "3".
QString numberText(double v) {
    // Tenths of a millimetre are what the designer places; no float noise.
    return QString::number(std::round(v * 100) / 100, 'g', QLocale::FloatingPointShortest);
}

// A number of an element of the given tag (the element may be absent), or
// what its absence stands for to the reader.
double attrNum(const QDomElement& e, QStringView tag, const char* name) {
    // Tries the element's own attribute first; an absent or unreadable value falls through to the
    // fallback that the template description gives for this tag and name, and to 0 when there is
    // no description or no readable fallback.
    double v = 0;
    if (readTemplateNumber(e.attribute(QLatin1String(name)), v)) return v;
    const TemplateAttr* d = templateAttribute(tag, QLatin1String(name));
    if (!d || !d->fallback || !readTemplateNumber(QString::fromLatin1(d->fallback), v)) return 0;
    return v;
}

// Uses the element's own tag; callers that may hold a null element (an absent page or font) use
// the overload above with an explicit tag so the fallback is still found.
double attrNum(const QDomElement& e, const char* name) {
    return attrNum(e, e.tagName(), name);
}

// The eight band tags; bandsInRunOrder looks each of them up, and the structure tree and kindOf
// use this list to tell bands apart.
bool isBandTag(const QString& tag) {
    static const QStringList bands = {"title",       "pageheader", "header",  "groupheader",
                                      "data",        "groupfooter", "summary", "pagefooter"};
    return bands.contains(tag);
}

bool isObjectTag(const QString& tag) {
    return tag == QLatin1String("text") || tag == QLatin1String("line") || tag == QLatin1String("rect");
}

// Group headers and footers sit inside a group element, and it is that parent which carries the
// field.
QString groupField(const QDomElement& band) {
    return band.parentNode().toElement().attribute(QStringLiteral("field"));
}

// A tag not listed here is captioned with the tag itself.
QString bandCaption(const QDomElement& band) {
    const QString tag = band.tagName();
    if (tag == QLatin1String("title")) return QStringLiteral("报表标题");
    if (tag == QLatin1String("pageheader")) return QStringLiteral("页眉");
    if (tag == QLatin1String("header")) return QStringLiteral("列头");
    if (tag == QLatin1String("groupheader")) return QStringLiteral("组头: %1").arg(groupField(band));
    if (tag == QLatin1String("data")) return QStringLiteral("数据: %1").arg(band.attribute(QStringLiteral("item")));
    if (tag == QLatin1String("groupfooter")) return QStringLiteral("组尾: %1").arg(groupField(band));
    if (tag == QLatin1String("summary")) return QStringLiteral("报表合计");
    if (tag == QLatin1String("pagefooter")) return QStringLiteral("页脚");
    return tag;
}

// Text content is collapsed to single spaces and cut to 24 characters plus an ellipsis; every tag
// other than text and line is captioned as a rectangle.
QString objectCaption(const QDomElement& e) {
    if (e.tagName() == QLatin1String("text")) {
        QString t = e.text().simplified();
        if (t.size() > 24) t = t.left(24) + QStringLiteral("…");
        return QStringLiteral("文本: %1").arg(t);
    }
    return e.tagName() == QLatin1String("line") ? QStringLiteral("线条") : QStringLiteral("矩形");
}

// The first direct child element with that tag, or a null element when there is none.
QDomElement child(const QDomElement& parent, const QString& tag) {
    return parent.firstChildElement(tag);
}

// The bands in the order the report runs them: title, page header, header,
// the group headers from the outermost, data, the group footers from the
// innermost, summary, page footer.
std::vector<QDomElement> bandsInRunOrder(const QDomElement& root) {
    // Absent bands are skipped by take, so the list holds only bands the template has.
    std::vector<QDomElement> out;
    auto take = [&](const QDomElement& e) {
        if (!e.isNull()) out.push_back(e);
    };
    for (const char* tag : {"title", "pageheader", "header"}) take(child(root, QLatin1String(tag)));
    std::vector<QDomElement> groups;
    // Groups nest: each group holds the next as a child group, and only the first group at each
    // level is followed. With root > group A > group B this yields headers A, B, then data, then
    // footers B, A.
    for (QDomElement g = child(root, QStringLiteral("group")); !g.isNull(); g = child(g, QStringLiteral("group")))
        groups.push_back(g);
    for (const QDomElement& g : groups) take(child(g, QStringLiteral("groupheader")));
    take(child(root, QStringLiteral("data")));
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) take(child(*it, QStringLiteral("groupfooter")));
    for (const char* tag : {"summary", "pagefooter"}) take(child(root, QLatin1String(tag)));
    return out;
}

// A line's box spans its two end points and is normalised, so a line drawn right to left or upward
// still has a positive width and height; a horizontal line has zero height.
QRectF objectBoxMm(const QDomElement& e) {
    if (e.tagName() == QLatin1String("line")) {
        const QPointF a(attrNum(e, "x1"), attrNum(e, "y1")), b(attrNum(e, "x2"), attrNum(e, "y2"));
        return QRectF(a, b).normalized();
    }
    return {attrNum(e, "x"), attrNum(e, "y"), attrNum(e, "w"), attrNum(e, "h")};
}

} // namespace

// ---- the design sheet -------------------------------------------------------------

TqvxDesignSheet::TqvxDesignSheet(QWidget* parent) : QWidget(parent), scale_(logicalDpiX() / 25.4) {
    // scale_, set above, is pixels per millimetre: at 96 logical dpi it is about 3.78. Strong
    // focus lets the arrow and Delete keys reach keyPressEvent after a click.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

// QDomDocument copies share the same tree, so the sheet edits the very nodes the dialog holds. The
// selection is cleared because an element of the previous document would no longer match anything.
void TqvxDesignSheet::setDocument(const QDomDocument& doc) {
    doc_ = doc;
    selected_ = {};
    refresh();
}

// The scroll area does not resize its widget, so the sheet resizes itself to sizeHint after every
// rebuild, or it would keep its old height.
void TqvxDesignSheet::refresh() {
    rebuild();
    updateGeometry();
    resize(sizeHint());
    update();
}

// Recomputes the body width, the report font and the pixel area of every band from the document.
void TqvxDesignSheet::rebuild() {
    const QDomElement root = doc_.documentElement();
    const QDomElement page = child(root, QStringLiteral("page"));
    const Paper* paper = paperNamed(page.attribute(QStringLiteral("size")));
    // An unknown or missing paper name falls back to the first known paper.
    if (!paper) paper = &papers().front();
    double w = paper->widthMm, h = paper->heightMm;
    if (page.attribute(QStringLiteral("orientation")) == QLatin1String("landscape")) std::swap(w, h);
    // Body width is the paper width less both side margins, never below 20 mm. For a 210 mm sheet
    // with 20 mm margins that is 170 mm, about 643 px at 3.78 px/mm.
    bodyWidthMm_ = std::max(20.0, w - attrNum(page, u"page", "left") - attrNum(page, u"page", "right"));
    const QDomElement font = child(root, QStringLiteral("font"));
    // The family defaults to the fallback the font description gives when the template has no font
    // element or no family.
    fontFamily_ = font.attribute(QStringLiteral("family"), QString::fromLatin1(templateAttribute(u"font", u"family")->fallback));
    fontSize_ = attrNum(font, u"font", "size");
    bands_.clear();
    // Bands stack down the sheet: caption strip, band area, then a 6 px gap. At 3.78 px/mm the
    // first area starts at 8 + 18 = 26 px; a 10 mm band is 38 px high, so the next caption starts
    // at 26 + 38 + 6 = 70.
    int y = kSheetMargin;
    for (const QDomElement& band : bandsInRunOrder(root)) {
        // Negative heights count as zero, and every band is at least 4 px high so an empty band
        // can still be clicked.
        const int height = std::max(4, int(std::lround(std::max(0.0, attrNum(band, "height")) * scale_)));
        y += kCaptionHeight;
        bands_.push_back({band, bandCaption(band), QRect(kSheetMargin, y, int(std::lround(bodyWidthMm_ * scale_)), height)});
        y += height + 6;
    }
}

QSize TqvxDesignSheet::sizeHint() const {
    const int w = int(std::lround(bodyWidthMm_ * scale_)) + 2 * kSheetMargin;
    // 200 px tall when there are no bands; otherwise the last band's bottom plus the margin.
    const int h = bands_.empty() ? 200 : bands_.back().area.bottom() + kSheetMargin;
    return {w, h};
}

const TqvxDesignSheet::BandArea* TqvxDesignSheet::areaOf(const QDomElement& band) const {
    // Matches by node identity, as QDomElement equality compares the underlying node.
    for (const BandArea& b : bands_)
        if (b.band == band) return &b;
    return nullptr;
}

// Places an object's millimetre box relative to its band's top left corner; an element whose
// parent is not a band on the sheet gets an empty rect.
QRect TqvxDesignSheet::objectRect(const QDomElement& element) const {
    const BandArea* band = areaOf(element.parentNode().toElement());
    if (!band) return {};
    const QRectF mm = objectBoxMm(element);
    // toAlignedRect rounds outward, so a zero-height line still gets a box at least one pixel
    // high.
    return QRectF(band->area.left() + mm.left() * scale_, band->area.top() + mm.top() * scale_, mm.width() * scale_,
                  mm.height() * scale_)
        .toAlignedRect();
}

// Objects are tried before their band, so an object lying partly outside its band's area is still
// hit there.
QDomElement TqvxDesignSheet::objectAt(const QPoint& pos) const {
    for (const BandArea& b : bands_) {
        // The last drawn object is on top.
        for (QDomElement e = b.band.lastChildElement(); !e.isNull(); e = e.previousSiblingElement())
            if (isObjectTag(e.tagName()) && objectRect(e).adjusted(-3, -3, 3, 3).contains(pos)) return e;
        // A band is hit anywhere in its area or its caption strip above it.
        if (b.area.adjusted(0, -kCaptionHeight, 0, 0).contains(pos)) return b.band;
    }
    return {};
}

void TqvxDesignSheet::select(const QDomElement& element) {
    // Returning early on the same element keeps the tree and the sheet from signalling each other
    // back and forth.
    if (element == selected_) return;
    selected_ = element;
    update();
    emit selectedChanged(selected_);
}

void TqvxDesignSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Each band is drawn as a caption strip, darker when selected and showing the height in
    // millimetres, then a white area with its objects.
    for (const BandArea& b : bands_) {
        const QRect caption(b.area.left(), b.area.top() - kCaptionHeight, b.area.width(), kCaptionHeight);
        const bool bandSelected = b.band == selected_;
        p.fillRect(caption, bandSelected ? QColor(170, 200, 240) : QColor(215, 225, 240));
        p.setPen(QColor(40, 60, 90));
        p.setFont(font());
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("%1  (%2 毫米)").arg(b.caption, numberText(attrNum(b.band, "height"))));
        p.fillRect(b.area, Qt::white);
        // Objects are painted in document order, so later ones cover earlier ones, matching
        // objectAt's back-to-front search.
        for (QDomElement e = b.band.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString tag = e.tagName();
            const QRect r = objectRect(e);
            // Line widths are millimetres scaled to pixels, but never thinner than 1 px.
            const double lineWidth = std::max(1.0, attrNum(e, "width") * scale_);
            if (tag == QLatin1String("line")) {
                p.setPen(QPen(Qt::black, lineWidth));
                p.drawLine(QPointF(b.area.left() + attrNum(e, "x1") * scale_, b.area.top() + attrNum(e, "y1") * scale_),
                           QPointF(b.area.left() + attrNum(e, "x2") * scale_, b.area.top() + attrNum(e, "y2") * scale_));
            } else if (tag == QLatin1String("rect")) {
                p.setPen(QPen(Qt::black, lineWidth));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            } else if (tag == QLatin1String("text")) {
                // A dotted grey frame marks a text's box even when it has no borders.
                p.setPen(QPen(QColor(180, 180, 180), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r.adjusted(0, 0, -1, -1));
                const QString border = e.attribute(QStringLiteral("border"));
                p.setPen(QPen(Qt::black, 1));
                // The border attribute holds side letters: l, t, r and b draw the left, top, right
                // and bottom edges.
                if (border.contains(QLatin1Char('l'))) p.drawLine(r.topLeft(), r.bottomLeft());
                if (border.contains(QLatin1Char('t'))) p.drawLine(r.topLeft(), r.topRight());
                if (border.contains(QLatin1Char('r'))) p.drawLine(r.topRight(), r.bottomRight());
                if (border.contains(QLatin1Char('b'))) p.drawLine(r.bottomLeft(), r.bottomRight());
                QFont f(fontFamily_);
                // A size of 0 or an absent size means the report's font size.
                const double size = attrNum(e, "size") > 0 ? attrNum(e, "size") : fontSize_;
                // Points become millimetres (1/72 inch, 25.4 mm per inch) and then pixels: 9 pt is
                // 3.175 mm, about 12 px at 3.78 px/mm.
                f.setPixelSize(std::max(1, int(std::lround(size / 72 * 25.4 * scale_))));
                f.setBold(e.attribute(QStringLiteral("bold")) == QLatin1String("1"));
                p.setFont(f);
                int flags = 0;
                const QString align = e.attribute(QStringLiteral("align"));
                flags |= align == QLatin1String("center") ? Qt::AlignHCenter
                         : align == QLatin1String("right") ? Qt::AlignRight
                                                            : Qt::AlignLeft;
                const QString valign = e.attribute(QStringLiteral("valign"));
                flags |= valign == QLatin1String("middle") ? Qt::AlignVCenter
                         : valign == QLatin1String("bottom") ? Qt::AlignBottom
                                                              : Qt::AlignTop;
                flags |= e.attribute(QStringLiteral("wrap")) == QLatin1String("1") ? Qt::TextWordWrap : Qt::TextSingleLine;
                // Placeholders in blue, so that what the rows fill in stands out.
                p.setPen(e.text().contains(QLatin1Char('[')) ? QColor(20, 70, 170) : QColor(Qt::black));
                // The clip is saved and restored so it does not cut off the objects drawn after
                // this text.
                p.save();
                p.setClipRect(r);
                p.drawText(r.adjusted(2, 1, -2, -1), flags, e.text());
                p.restore();
            }
        }
    }
    // The selection frame is drawn last so nothing covers it; a selected band shows only through
    // its caption colour.
    if (!selected_.isNull() && isObjectTag(selected_.tagName())) {
        p.setPen(QPen(QColor(30, 110, 230), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(objectRect(selected_).adjusted(-2, -2, 2, 2));
    }
}

void TqvxDesignSheet::mousePressEvent(QMouseEvent* event) {
    setFocus();
    // Any button selects, and a click on empty space clears the selection.
    const QDomElement hit = objectAt(event->position().toPoint());
    select(hit);
    // Only a left press on an object starts a drag; draggedX_ and draggedY_ record how many
    // millimetres the drag has already applied.
    if (event->button() == Qt::LeftButton && !hit.isNull() && isObjectTag(hit.tagName())) {
        dragging_ = true;
        dragFrom_ = event->position().toPoint();
        draggedX_ = draggedY_ = 0;
    }
}

void TqvxDesignSheet::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    // The offset is measured from the press point, not from the last move.
    const QPoint d = event->position().toPoint() - dragFrom_;
    // Half millimetres, so that objects line up.
    const double x = std::round(d.x() / scale_ * 2) / 2, y = std::round(d.y() / scale_ * 2) / 2;
    // Only the difference from what was already applied is moved, so rounding never accumulates.
    // At 3.78 px/mm, 10 px right is 2.65 mm, which snaps to 2.5 mm.
    if (x == draggedX_ && y == draggedY_) return;
    moveBy(selected_, x - draggedX_, y - draggedY_);
    draggedX_ = x;
    draggedY_ = y;
}

void TqvxDesignSheet::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

void TqvxDesignSheet::keyPressEvent(QKeyEvent* event) {
    // With no object selected, keys go to the base widget, which lets the scroll area use them.
    if (selected_.isNull() || !isObjectTag(selected_.tagName())) return QWidget::keyPressEvent(event);
    // Shift turns the 0.5 mm nudge into a 5 mm step.
    const double step = (event->modifiers() & Qt::ShiftModifier) ? 5 : 0.5;
    switch (event->key()) {
    case Qt::Key_Left: moveBy(selected_, -step, 0); return;
    case Qt::Key_Right: moveBy(selected_, step, 0); return;
    case Qt::Key_Up: moveBy(selected_, 0, -step); return;
    case Qt::Key_Down: moveBy(selected_, 0, step); return;
    // Removal is left to the dialog, which owns the structure tree and the dirty state.
    case Qt::Key_Delete: emit deleteRequested(); return;
    default: QWidget::keyPressEvent(event);
    }
}

// The copy refers to the same node, so setting attributes on it changes the shared document.
void TqvxDesignSheet::moveBy(const QDomElement& element, double dx, double dy) {
    QDomElement e = element;
    // A line moves both end points; other objects move only their x and y, and their size stays as
    // it is.
    if (e.tagName() == QLatin1String("line")) {
        e.setAttribute(QStringLiteral("x1"), numberText(attrNum(e, "x1") + dx));
        e.setAttribute(QStringLiteral("x2"), numberText(attrNum(e, "x2") + dx));
        e.setAttribute(QStringLiteral("y1"), numberText(attrNum(e, "y1") + dy));
        e.setAttribute(QStringLiteral("y2"), numberText(attrNum(e, "y2") + dy));
    } else {
        e.setAttribute(QStringLiteral("x"), numberText(attrNum(e, "x") + dx));
        e.setAttribute(QStringLiteral("y"), numberText(attrNum(e, "y") + dy));
    }
    update();
    // The dialog reacts by reloading the property form and marking the template changed.
    emit objectMoved(e);
}

// ---- properties ---------------------------------------------------------------------

struct TqvxDesignerDialog::Prop {
    const char* attr;  // "text" of a text: the element's content
    // Row label in the property form, held as UTF-8.
    const char* label;
    const char* element = nullptr;  // a child of the root ("page", "font") instead of the selected element
    // How choices show (value, shown text); a value not listed shows as it is.
    std::vector<std::pair<const char*, const char*>> shown = {};
    // A choice the operator may also type (the reader tells a wrong one at 保存).
    bool typed = false;
};

// One fixed table of editable properties per element kind; a kind not listed gets an empty table,
// and so an empty form.
static const std::vector<TqvxDesignerDialog::Prop>& propsOf(const QString& kind) {
    using P = TqvxDesignerDialog::Prop;
    static const std::vector<P> text = {
        {"x", "左(毫米)"},
        {"y", "上(毫米)"},
        {"w", "宽(毫米)"},
        {"h", "高(毫米)"},
        {"text", "文本"},
        {"size", "字号(磅, 0 为报表字号)"},
        {"bold", "粗体"},
        {"align", "水平对齐", nullptr, {{"left", "左对齐"}, {"center", "居中"}, {"right", "右对齐"}}},
        {"valign", "垂直对齐", nullptr, {{"top", "顶端"}, {"middle", "居中"}, {"bottom", "底端"}}},
        {"border", "边框"},
        {"format", "格式", nullptr, {{"", "(无)"}}, true},
        {"zero", "零值为空"},
        {"wrap", "自动换行"},
    };
    static const std::vector<P> line = {
        {"x1", "起点左(毫米)"}, {"y1", "起点上(毫米)"}, {"x2", "终点左(毫米)"}, {"y2", "终点上(毫米)"},
        {"width", "线宽(毫米)"},
    };
    static const std::vector<P> rect = {
        {"x", "左(毫米)"}, {"y", "上(毫米)"}, {"w", "宽(毫米)"}, {"h", "高(毫米)"}, {"width", "线宽(毫米)"},
    };
    static const std::vector<P> band = {{"height", "高度(毫米)"}};
    static const std::vector<P> group = {{"field", "分组字段"}};
    // Every report property targets a child of the root, so the same attribute name "size" appears
    // twice, once for the page and once for the font.
    static const std::vector<P> report = {
        {"size", "纸张", "page"},
        {"orientation", "方向", "page", {{"portrait", "纵向"}, {"landscape", "横向"}}},
        {"left", "左边距(毫米)", "page"},
        {"top", "上边距(毫米)", "page"},
        {"right", "右边距(毫米)", "page"},
        {"bottom", "下边距(毫米)", "page"},
        {"family", "字体", "font"},
        {"size", "字号(磅)", "font"},
    };
    static const std::vector<P> none;
    if (kind == QLatin1String("text")) return text;
    if (kind == QLatin1String("line")) return line;
    if (kind == QLatin1String("rect")) return rect;
    if (kind == QLatin1String("band")) return band;
    if (kind == QLatin1String("group")) return group;
    if (kind == QLatin1String("report")) return report;
    return none;
}

namespace {
// The editor of a property by its attribute, "page.size" and the like for the
// root's children (the paper's size is not the font's).
QString propKey(const TqvxDesignerDialog::Prop& p) {
    // Keys of the form "page.size" and "font.size" keep the two report size editors apart; a
    // text's size is just "size".
    return p.element ? QLatin1String(p.element) + QLatin1Char('.') + QLatin1String(p.attr) : QString::fromLatin1(p.attr);
}

// Maps an element to one of the kinds propsOf knows; null and unknown elements give an empty kind,
// which showProperties treats as nothing to edit.
QString kindOf(const QDomElement& e) {
    if (e.isNull()) return {};
    const QString tag = e.tagName();
    if (isObjectTag(tag) || tag == QLatin1String("group")) return tag;
    if (isBandTag(tag)) return QStringLiteral("band");
    if (tag == QLatin1String("qvreport")) return QStringLiteral("report");
    return {};
}
} // namespace

// ---- the designer -------------------------------------------------------------------

TqvxDesignerDialog::TqvxDesignerDialog(TqvxReport& report, QWidget* parent) : QDialog(parent), report_(report) {
    // The document stays empty when the report has no source template.
    const auto& source = report_.Source();
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(source ? source->fileName : QString()));
    if (source) doc_.setContent(source->bytes);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new QToolBar(this);
    bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each action's object name is its caption, which is how action() finds it.
    auto add = [&](const QString& text, QStyle::StandardPixmap icon, auto slot) {
        QAction* a = bar_->addAction(style()->standardIcon(icon), text);
        a->setObjectName(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("新增文本"), QStyle::SP_FileIcon, [this] { addObject(QStringLiteral("text")); });
    add(QStringLiteral("新增线条"), QStyle::SP_ToolBarHorizontalExtensionButton, [this] { addObject(QStringLiteral("line")); });
    add(QStringLiteral("新增矩形"), QStyle::SP_TitleBarNormalButton, [this] { addObject(QStringLiteral("rect")); });
    add(QStringLiteral("删除"), QStyle::SP_TrashIcon, [this] { removeObject(); });
    bar_->addSeparator();
    add(QStringLiteral("预览"), QStyle::SP_FileDialogContentsView, [this] {
        tabs_->setCurrentIndex(1);
        updatePreview();
    });
    add(QStringLiteral("保存"), QStyle::SP_DialogSaveButton, [this] { save(); })->setShortcut(QKeySequence::Save);
    // Closing goes through reject so that unsaved changes are asked about.
    add(QStringLiteral("关闭"), QStyle::SP_DialogCloseButton, [this] { reject(); });

    // Left: the template's structure over the data tree.
    auto* left = new QSplitter(Qt::Vertical, this);
    structure_ = new QTreeWidget(left);
    structure_->setObjectName(QStringLiteral("报表结构"));
    structure_->setHeaderLabel(QStringLiteral("报表结构"));
    data_ = new QTreeWidget(left);
    data_->setObjectName(QStringLiteral("数据"));
    data_->setHeaderLabel(QStringLiteral("数据 (双击插入)"));
    left->addWidget(structure_);
    left->addWidget(data_);

    // Middle: the design sheet and the preview.
    tabs_ = new QTabWidget(this);
    sheetArea_ = new QScrollArea(tabs_);
    sheetArea_->setBackgroundRole(QPalette::Dark);
    sheet_ = new TqvxDesignSheet(sheetArea_);
    sheetArea_->setWidget(sheet_);
    // The sheet keeps the size it gives itself, and the scroll area scrolls over it.
    sheetArea_->setWidgetResizable(false);
    tabs_->addTab(sheetArea_, QStringLiteral("设计"));
    auto* previewPage = new QWidget(tabs_);
    auto* previewLayout = new QVBoxLayout(previewPage);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewMessage_ = new QLabel(previewPage);
    previewMessage_->setWordWrap(true);
    previewMessage_->setContentsMargins(6, 4, 6, 4);
    previewView_ = new TqvxPageView(previewPage);
    previewLayout->addWidget(previewMessage_);
    previewLayout->addWidget(previewView_, 1);
    tabs_->addTab(previewPage, QStringLiteral("预览"));
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1) updatePreview();
    });

    // Right: the selected element's properties.
    properties_ = new QStackedWidget(this);
    properties_->setMinimumWidth(260);
    // Page 0 of the stack is the placeholder shown when the selection has no editable kind.
    properties_->addWidget(new QLabel(QStringLiteral("  选择一个对象或带以编辑其属性"), properties_));

    auto* main = new QSplitter(Qt::Horizontal, this);
    main->addWidget(left);
    main->addWidget(tabs_);
    main->addWidget(properties_);
    main->setStretchFactor(1, 1);
    main->setSizes({240, 760, 280});
    status_ = new QLabel(this);
    status_->setContentsMargins(6, 3, 6, 3);

    layout->addWidget(bar_);
    layout->addWidget(main, 1);
    layout->addWidget(status_);
    resize(1280, 820);

    // The sheet must hold the document before buildStructure, which reads the sheet's selection to
    // set the tree's current item.
    sheet_->setDocument(doc_);
    buildStructure();
    buildDataTree();
    connect(structure_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Item changes made while the tree is being rebuilt are ignored.
        if (!loading_ && item) select(items_.value(item));
    });
    connect(sheet_, &TqvxDesignSheet::selectedChanged, this, [this] {
        showProperties();
        // Blocking the tree's signals keeps setCurrentItem from selecting the element a second
        // time.
        const QSignalBlocker block(structure_);
        for (auto it = items_.cbegin(); it != items_.cend(); ++it)
            if (it.value() == sheet_->selected()) structure_->setCurrentItem(it.key());
    });
    connect(sheet_, &TqvxDesignSheet::objectMoved, this, [this] {
        showProperties();
        // A move changes only coordinates, so the tree's captions need no rebuild.
        changed(false);
    });
    connect(sheet_, &TqvxDesignSheet::deleteRequested, this, [this] { removeObject(); });
    connect(data_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Only leaves insert a name; the two top items are headings.
        if (item && item->parent()) insertName(item->text(0));
    });
    showProperties();
}

TqvxDesignerDialog::~TqvxDesignerDialog() = default;

QAction* TqvxDesignerDialog::action(const QString& text) const {
    // Looks up an action by the caption it was created with.
    return findChild<QAction*>(text);
}

namespace {

// The attributes of an element in the order the templates write them (the
// document keeps no order); others after them by name.
int attributeRank(const QString& tag, const QString& name) {
    // An attribute's rank is its index in the description list for the tag; names not described
    // all share the rank just past the end.
    const auto order = templateAttributes(tag);
    for (std::size_t i = 0; i < order.size(); ++i)
        if (name == QLatin1String(order[i].name)) return int(i);
    return int(order.size());
}

void writeNode(QXmlStreamWriter& w, const QDomNode& node) {
    // Writes the document out by hand so that attributes follow the template order; node kinds
    // other than comments, text and elements are not written.
    if (node.isComment()) {
        w.writeComment(node.nodeValue());
    } else if (node.isText()) {
        // Blanks between elements are the writer's own indentation.
        if (!node.nodeValue().trimmed().isEmpty() || node.parentNode().toElement().tagName() == QLatin1String("text"))
            w.writeCharacters(node.nodeValue());
    } else if (node.isElement()) {
        const QDomElement e = node.toElement();
        w.writeStartElement(e.tagName());
        const QDomNamedNodeMap attributes = e.attributes();
        QStringList names;
        for (int i = 0; i < attributes.count(); ++i) names << attributes.item(i).nodeName();
        // Sorts by rank, and names of equal rank alphabetically, so x, y, w, h keep their
        // described order and undescribed names follow sorted.
        std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
            const int ra = attributeRank(e.tagName(), a), rb = attributeRank(e.tagName(), b);
            return ra != rb ? ra < rb : a < b;
        });
        for (const QString& n : names) w.writeAttribute(n, e.attribute(n));
        for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) writeNode(w, c);
        w.writeEndElement();
    }
}

} // namespace

// Serialises the document as it stands, saved or not, with two-space indentation.
QByteArray TqvxDesignerDialog::currentBytes() const {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    for (QDomNode n = doc_.firstChild(); !n.isNull(); n = n.nextSibling()) writeNode(w, n);
    w.writeEndDocument();
    return out;
}

void TqvxDesignerDialog::buildStructure() {
    // loading_ keeps the currentItemChanged signals raised while items are created from changing
    // the selection.
    loading_ = true;
    structure_->clear();
    items_.clear();
    const QDomElement root = doc_.documentElement();
    auto* top = new QTreeWidgetItem(structure_, {QStringLiteral("报表")});
    items_.insert(top, root);
    // items_ maps each tree item to its element. Only bands, groups and objects get items; any
    // other child, such as page or font, is skipped together with everything under it.
    std::function<void(const QDomElement&, QTreeWidgetItem*)> addChildren = [&](const QDomElement& parent,
                                                                                QTreeWidgetItem* under) {
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString tag = e.tagName();
            QTreeWidgetItem* item = nullptr;
            if (isBandTag(tag)) item = new QTreeWidgetItem(under, {bandCaption(e)});
            else if (tag == QLatin1String("group"))
                item = new QTreeWidgetItem(under, {QStringLiteral("分组: %1").arg(e.attribute(QStringLiteral("field")))});
            else if (isObjectTag(tag)) item = new QTreeWidgetItem(under, {objectCaption(e)});
            if (!item) continue;
            items_.insert(item, e);
            addChildren(e, item);
        }
    };
    addChildren(root, top);
    structure_->expandAll();
    // The tree's current item is put back on whatever the sheet has selected.
    for (auto it = items_.cbegin(); it != items_.cend(); ++it)
        if (it.value() == sheet_->selected()) structure_->setCurrentItem(it.key());
    loading_ = false;
}

void TqvxDesignerDialog::buildDataTree() {
    data_->clear();
    // Fields come from the rows the report last ran with; with no rows only the heading and the
    // system variables appear.
    const TqvxDBDataset* rows = report_.LastData();
    auto* fields = new QTreeWidgetItem(data_, {rows ? rows->Name() : QStringLiteral("数据")});
    if (rows && rows->Recordset())
        for (const qv::FieldDef& f : rows->Recordset()->fieldDefs()) {
            auto* item = new QTreeWidgetItem(fields, {f.name});
            // The field's kind is shown as a tooltip.
            item->setToolTip(0, qv::fieldKindName(f.kind));
        }
    auto* variables = new QTreeWidgetItem(data_, {QStringLiteral("系统变量")});
    for (const QString& name : SystemVariableNames()) new QTreeWidgetItem(variables, {name});
    data_->expandAll();
}

void TqvxDesignerDialog::select(const QDomElement& element) {
    // The sheet emits selectedChanged when the element differs, but the form is reloaded here as
    // well so it also follows when it does not.
    sheet_->select(element);
    showProperties();
}

QDomElement TqvxDesignerDialog::targetOf(const Prop& p) const {
    // Report properties always edit the root's page or font child, which is null when the template
    // has none; the others edit the selection.
    if (!p.element) return sheet_->selected();
    return child(doc_.documentElement(), QLatin1String(p.element));
}

namespace {

// What the reader takes of a property of an element of `kind`; null for a
// text's content.
const TemplateAttr* describe(const TqvxDesignerDialog::Prop& p, const QString& kind) {
    // Bands are described under the title tag, so every band kind gets the same editors.
    const QString tag = p.element ? QString::fromLatin1(p.element)
                                  : kind == QLatin1String("band") ? QStringLiteral("title") : kind;
    return templateAttribute(tag, QLatin1String(p.attr));
}

enum class Editor { Number, Line, Choice, TypedChoice, Flag, Border };

Editor editorOf(const TqvxDesignerDialog::Prop& p, const TemplateAttr* d) {
    // With no description the property is free text; this is how a text's content gets a line
    // edit.
    if (!d) return Editor::Line;
    switch (d->kind) {
    case AttrKind::Number: return Editor::Number;
    case AttrKind::Text: return Editor::Line;
    case AttrKind::Choice: return p.typed ? Editor::TypedChoice : Editor::Choice;
    case AttrKind::Flag:
    // Markers and flags both edit as a check box; they differ only in what a checked box writes.
    case AttrKind::Marker: return Editor::Flag;
    case AttrKind::Borders: return Editor::Border;
    }
    return Editor::Line;
}

QString fallbackOf(const TemplateAttr* d) {
    return d && d->fallback ? QString::fromLatin1(d->fallback) : QString();
}

// The value a checked flag writes.
QString onValue(const TemplateAttr& d) {
    // A marker writes its first listed value; a flag writes "1".
    return d.kind == AttrKind::Marker ? QString::fromLatin1(d.values.front()) : QStringLiteral("1");
}

// The choices the reader takes, each with its shown text; first what the
// absence stands for when that is none of them (no format).
std::vector<std::pair<QString, QString>> choicesOf(const TqvxDesignerDialog::Prop& p, const TemplateAttr& d) {
    // A value with no shown text in the table appears as it is.
    auto shown = [&](const QString& value) {
        for (const auto& [v, text] : p.shown)
            if (value == QLatin1String(v)) return QString::fromUtf8(text);
        return value;
    };
    std::vector<std::pair<QString, QString>> out;
    for (const char* v : d.values) out.emplace_back(QString::fromLatin1(v), shown(QString::fromLatin1(v)));
    const QString absent = fallbackOf(&d);
    // When the fallback is not among the listed values it is put first, so the state of a missing
    // attribute can be chosen.
    if (d.fallback && std::none_of(out.begin(), out.end(), [&](const auto& c) { return c.first == absent; }))
        out.insert(out.begin(), {absent, shown(absent)});
    return out;
}

} // namespace

QWidget* TqvxDesignerDialog::propertyPage(const QString& kind) {
    // Pages are built once per kind and reused; editors_ keeps each page's editors under their
    // propKey.
    if (QWidget* page = pages_.value(kind)) return page;
    auto* page = new QWidget(properties_);
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    QHash<QString, QWidget*>& editors = editors_[page];
    for (const Prop& p : propsOf(kind)) {
        const TemplateAttr* d = describe(p, kind);
        QWidget* editor = nullptr;
        switch (editorOf(p, d)) {
        case Editor::Number: {
            auto* spin = new QDoubleSpinBox(page);
            spin->setDecimals(2);
            // The reader's range; an open end is the nearest value the editor shows.
            spin->setRange(d->lowOpen ? d->low + 0.01 : d->low, d->high);
            spin->setSingleStep(0.5);
            connect(spin, &QDoubleSpinBox::valueChanged, this, [this, p, spin] { storeProperty(p, spin); });
            editor = spin;
            break;
        }
        case Editor::Line: {
            auto* edit = new QLineEdit(page);
            connect(edit, &QLineEdit::textChanged, this, [this, p, edit] { storeProperty(p, edit); });
            editor = edit;
            break;
        }
        case Editor::Choice:
        case Editor::TypedChoice: {
            auto* combo = new QComboBox(page);
            combo->setEditable(p.typed);
            for (const auto& [value, shown] : choicesOf(p, *d)) combo->addItem(shown, value);
            // A typed choice stores on every keystroke; a fixed one only when another entry is
            // picked.
            if (p.typed)
                connect(combo, &QComboBox::currentTextChanged, this, [this, p, combo] { storeProperty(p, combo); });
            else
                connect(combo, &QComboBox::currentIndexChanged, this, [this, p, combo] { storeProperty(p, combo); });
            editor = combo;
            break;
        }
        case Editor::Flag: {
            auto* box = new QCheckBox(page);
            connect(box, &QCheckBox::toggled, this, [this, p, box] { storeProperty(p, box); });
            editor = box;
            break;
        }
        case Editor::Border: {
            auto* sides = new QWidget(page);
            auto* row = new QHBoxLayout(sides);
            row->setContentsMargins(0, 0, 0, 0);
            // Each side box is named by its letter, so storing concatenates the checked letters in
            // l, t, r, b order and loading checks the letters the value contains.
            const std::pair<const char*, const char*> names[] = {{"l", "左"}, {"t", "上"}, {"r", "右"}, {"b", "下"}};
            for (const auto& [letter, shown] : names) {
                auto* box = new QCheckBox(QString::fromUtf8(shown), sides);
                box->setObjectName(QString::fromLatin1(letter));
                row->addWidget(box);
                connect(box, &QCheckBox::toggled, this, [this, p, sides] { storeProperty(p, sides); });
            }
            editor = sides;
            break;
        }
        }
        // Every editor created here starts without a name, so each is named by its propKey.
        editor->setObjectName(editor->objectName().isEmpty() ? propKey(p) : editor->objectName());
        form->addRow(QString::fromUtf8(p.label), editor);
        editors.insert(propKey(p), editor);
    }
    properties_->addWidget(page);
    pages_.insert(kind, page);
    return page;
}

void TqvxDesignerDialog::loadProperty(const Prop& p, QWidget* editor, const QDomElement& target) {
    const TemplateAttr* d = describe(p, kindOf(target));
    const QString attr = QString::fromLatin1(p.attr);
    // An absent attribute loads as its fallback; with no description the element's text content is
    // loaded.
    const QString value = d ? target.attribute(attr, fallbackOf(d)) : target.text();
    switch (editorOf(p, d)) {
    case Editor::Number: {
        double v = 0;
        // An unreadable number loads as 0.
        readTemplateNumber(value, v);
        static_cast<QDoubleSpinBox*>(editor)->setValue(v);
        break;
    }
    case Editor::Line: static_cast<QLineEdit*>(editor)->setText(value); break;
    case Editor::Choice:
    case Editor::TypedChoice: {
        auto* combo = static_cast<QComboBox*>(editor);
        const int i = combo->findData(value);
        // A value not in the list is shown as edit text, which only an editable combo displays.
        if (i >= 0) combo->setCurrentIndex(i);
        else combo->setEditText(value);
        break;
    }
    case Editor::Flag: {
        // As the reader takes it: "true" is on as "1" is.
        bool on = false;
        // A marker is on only when the value equals its on value; other flags are read the way the
        // template reader reads them.
        if (d->kind == AttrKind::Marker) on = value == onValue(*d);
        else readFlag(value, on);
        static_cast<QCheckBox*>(editor)->setChecked(on);
        break;
    }
    case Editor::Border:
        for (QCheckBox* box : editor->findChildren<QCheckBox*>()) box->setChecked(value.contains(box->objectName()));
        break;
    }
}

void TqvxDesignerDialog::storeProperty(const Prop& p, QWidget* editor) {
    // Skips the writes that setValue, setText and setChecked trigger while the form is being
    // loaded.
    if (loading_) return;
    QDomElement target = targetOf(p);
    // A missing page or font element is created on the first edit, placed after page or else first
    // in the root.
    if (target.isNull() && p.element) {
        // <page> and <font> come first in a template.
        target = doc_.createElement(QLatin1String(p.element));
        QDomElement root = doc_.documentElement();
        const QDomElement page = child(root, QStringLiteral("page"));
        if (!page.isNull()) root.insertAfter(target, page);
        else root.insertBefore(target, root.firstChild());
    }
    // Nothing is written when no element is selected.
    if (target.isNull()) return;
    const TemplateAttr* d = describe(p, kindOf(target));
    QString value;
    switch (editorOf(p, d)) {
    case Editor::Number: value = numberText(static_cast<QDoubleSpinBox*>(editor)->value()); break;
    case Editor::Line: value = static_cast<QLineEdit*>(editor)->text(); break;
    case Editor::Choice: value = static_cast<QComboBox*>(editor)->currentData().toString(); break;
    case Editor::TypedChoice: {
        auto* combo = static_cast<QComboBox*>(editor);
        // A shown choice stands for its value; a typed text is taken as it is.
        const int i = combo->findText(combo->currentText());
        // If the text matches no shown choice it is stored as typed.
        value = i >= 0 ? combo->itemData(i).toString() : combo->currentText();
        break;
    }
    // An unchecked box writes the fallback, which the step below turns into removing the
    // attribute.
    case Editor::Flag: value = static_cast<QCheckBox*>(editor)->isChecked() ? onValue(*d) : fallbackOf(d); break;
    case Editor::Border:
        for (QCheckBox* box : editor->findChildren<QCheckBox*>())
            if (box->isChecked()) value += box->objectName();
        break;
    }
    const QString attr = QString::fromLatin1(p.attr);
    if (!d) {
        while (target.hasChildNodes()) target.removeChild(target.firstChild());
        if (!value.isEmpty()) target.appendChild(doc_.createTextNode(value));
    } else if (d->fallback && value == fallbackOf(d)) {
        target.removeAttribute(attr);
    } else {
        target.setAttribute(attr, value);
    }
    // Captions in the tree show the field of a group and a text's content.
    changed(attr == QLatin1String("field") || !d);
}

void TqvxDesignerDialog::showProperties() {
    // Switches the form to the selection's kind and fills every editor from the document with
    // storing suppressed.
    const QDomElement e = sheet_->selected();
    const QString kind = kindOf(e);
    if (kind.isEmpty()) {
        properties_->setCurrentIndex(0);
        return;
    }
    QWidget* page = propertyPage(kind);
    loading_ = true;
    const QHash<QString, QWidget*>& editors = editors_[page];
    for (const Prop& p : propsOf(kind)) loadProperty(p, editors.value(propKey(p)), targetOf(p));
    loading_ = false;
    properties_->setCurrentWidget(page);
}

QWidget* TqvxDesignerDialog::propertyEditor(const QString& attribute) const {
    // Looks only on the page now shown; a nullptr means that page has no editor with that key.
    QWidget* page = properties_->currentWidget();
    return editors_.value(page).value(attribute);
}

// Marks the template unsaved and redraws the sheet, since a band height or moved object changes
// its layout.
void TqvxDesignerDialog::changed(bool structure) {
    dirty_ = true;
    status_->setText(QStringLiteral("模板已修改，尚未保存"));
    sheet_->refresh();
    if (structure) buildStructure();
    // The preview is only rebuilt while its tab is shown; switching to it rebuilds it then.
    if (tabs_->currentIndex() == 1) updatePreview();
}

// New objects go into the selected band or the band of the selected object, and otherwise into the
// data band; with no data band either, the result is null.
QDomElement TqvxDesignerDialog::bandForNewObject() const {
    QDomElement e = sheet_->selected();
    if (!e.isNull() && isObjectTag(e.tagName())) e = e.parentNode().toElement();
    if (!e.isNull() && isBandTag(e.tagName())) return e;
    return child(doc_.documentElement(), QStringLiteral("data"));
}

void TqvxDesignerDialog::addObject(const QString& tag) {
    QDomElement band = bandForNewObject();
    if (band.isNull()) return;
    QDomElement e = doc_.createElement(tag);
    // A new line is 30 mm long and horizontal at the band's top left; other objects get a 30 x 6
    // mm box there.
    if (tag == QLatin1String("line")) {
        for (const auto& [a, v] : {std::pair{"x1", "0"}, {"y1", "0"}, {"x2", "30"}, {"y2", "0"}})
            e.setAttribute(QLatin1String(a), QLatin1String(v));
    } else {
        for (const auto& [a, v] : {std::pair{"x", "0"}, {"y", "0"}, {"w", "30"}, {"h", "6"}})
            e.setAttribute(QLatin1String(a), QLatin1String(v));
        if (tag == QLatin1String("text")) e.appendChild(doc_.createTextNode(QStringLiteral("文本")));
    }
    band.appendChild(e);
    // The tree is rebuilt and the sheet laid out before selecting, so the new element has an item
    // and a rect when selected.
    changed(true);
    select(e);
    // Rebuilding again after select makes the new element's item the tree's current item.
    buildStructure();
}

void TqvxDesignerDialog::removeObject() {
    QDomElement e = sheet_->selected();
    if (e.isNull() || !isObjectTag(e.tagName())) return;
    // The band is taken before removal; selecting it afterwards keeps the selection off the
    // detached node.
    QDomElement band = e.parentNode().toElement();
    band.removeChild(e);
    sheet_->select(band);
    changed(true);
}

void TqvxDesignerDialog::insertName(const QString& name) {
    // Names are written in square brackets, so a field NAME becomes "[NAME]".
    const QString placeholder = QLatin1Char('[') + name + QLatin1Char(']');
    const QDomElement e = sheet_->selected();
    if (!e.isNull() && e.tagName() == QLatin1String("text")) {
        // Into the text where its editor's cursor stands.
        if (auto* edit = qobject_cast<QLineEdit*>(propertyEditor(QStringLiteral("text")))) edit->insert(placeholder);
        return;
    }
    // Otherwise a new text object is added and its whole content set to the placeholder.
    addObject(QStringLiteral("text"));
    if (auto* edit = qobject_cast<QLineEdit*>(propertyEditor(QStringLiteral("text")))) edit->setText(placeholder);
}

void TqvxDesignerDialog::updatePreview() {
    // The view is detached before a new layout is made, so it never points at a report being
    // replaced.
    preview_.reset();
    previewView_->setReport(nullptr);
    const TqvxDBDataset* rows = report_.LastData();
    const QString fileName = report_.Source() ? report_.Source()->fileName : QString();
    // The preview parses the current unsaved bytes, so it shows the template as edited.
    TemplateResult r = parseReportTemplate(currentBytes(), fileName);
    if (!r.ok()) {
        previewMessage_->setText(r.error->message());
        previewMessage_->show();
        return;
    }
    // With no rows there is nothing to lay out and the view stays empty.
    if (!rows) return;
    try {
        preview_ = LayoutReport(r.report, *rows, report_.LastVariables());
    } catch (const ReportError& e) {
        previewMessage_->setText(e.message());
        previewMessage_->show();
        return;
    }
    previewMessage_->hide();
    previewView_->setReport(&*preview_);
}

bool TqvxDesignerDialog::save() {
    // Saving needs both a source to write to and rows to check the template against.
    const auto& source = report_.Source();
    const TqvxDBDataset* rows = report_.LastData();
    if (!source || !rows) return false;
    const QByteArray bytes = currentBytes();
    // The bytes are parsed again, so a template the reader rejects is never written.
    TemplateResult r = parseReportTemplate(bytes, source->fileName);
    if (!r.ok()) {
        ShowInfo(r.error->message(), 48);
        return false;
    }
    try {
        // Every name must be a field of the rows or a variable.
        LayoutReport(r.report, *rows, report_.LastVariables());
        if (!SaveServerFile(source->env, source->path, bytes)) {
            ShowInfo(QStringLiteral("模板 \"%1\" 没有保存。").arg(source->fileName), 48);
            return false;
        }
    } catch (const ReportError& e) {
        ShowInfo(e.message(), 48);
        return false;
    } catch (const qv::DbError& e) {
        ShowInfo(e.message(), 48);
        return false;
    }
    // Only a successful write clears dirty_ and records what was saved.
    saved_ = true;
    savedBytes_ = bytes;
    dirty_ = false;
    status_->setText(QStringLiteral("模板已保存，下次打印即用此模板"));
    return true;
}

void TqvxDesignerDialog::reject() {
    // Unsaved changes ask first: yes saves and keeps the dialog open if saving fails, no closes
    // without saving, and any other answer keeps it open.
    if (dirty_) {
        switch (ShowInfo(QStringLiteral("模板已修改，是否保存?"), MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case qv::IdYes:
            if (!save()) return;
            break;
        case qv::IdNo: break;
        default: return;
        }
    }
    QDialog::reject();
}
