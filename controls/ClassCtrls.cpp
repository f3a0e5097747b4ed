/*
 * Provides the button machinery for edit controls. Stock 16×16 glyphs are drawn with QPainter and
 * cached by name. TEditButton and TEditButtons hold button properties and call notify or emit
 * Changed when something differs, while TEditButtonControl is the child widget that paints a face
 * and turns mouse input into down, auto-repeat and click callbacks. Non-glyph faces are painted
 * once per size and state into a process-wide pixmap cache by PaintButtonFace. The file also holds
 * a corner size grip that follows its parent and resizes the top-level window, and a popup month
 * calendar that reports accept or cancel to an owner implementing IDropDownOwner.
 */
#include "controls/ClassCtrls.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// ---- stock glyphs -----------------------------------------------------------------

namespace {

// Maps each glyph kind to the name drawGlyph recognises. GlyphKindResourceName searches this table
// linearly, so a kind missing from it has no name.
const struct {
    TGlyphKind kind;
    const char* name;
} glyphNames[] = {
    {gkSearch, "lupace"},  {gkSave, "disketace"}, {gkFile, "filece"},  {gkAdd, "plusce"},
    {gkRemove, "minusce"}, {gkHome, "homece"},    {gkOpen, "opence"},  {gkCheck, "checkce"},
    {gkEllipsis, "elace"}, {gkMail, "mailce"},    {gkTime, "satce"},   {gkDate, "datece"},
    {gkHelp, "helpce"},    {gkSilly, "glupce"},   {gkCancel, "delce"}, {gkGloss, "gloss"},
    {gkCalc, "calc"},      {gkFdown, "filsown"},
};

// Shared page outline with a folded corner, used by two glyphs. It leaves the white brush set for
// the caller's next shapes.
void drawPage(QPainter& p) {
    QPolygonF page({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}});
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.drawPolyline(QPolygonF({{10, 1}, {10, 4}, {13, 4}}));
}

// Draws the named glyph into a transparent 16×16 pixmap. An unknown name returns a null pixmap,
// which LoadGlyphBitmap caches all the same.
QPixmap drawGlyph(const QString& name) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x20, 0x20);
    p.setPen(QPen(ink, 1.2));
    if (name == QLatin1String("lupace")) {
        p.setBrush(QColor(0xCF, 0xE8, 0xFF));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    } else if (name == QLatin1String("disketace")) {
        p.setBrush(QColor(0x30, 0x50, 0x90));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 8, 5));
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(QRectF(4, 10, 8, 4.5));
    } else if (name == QLatin1String("filece")) {
        drawPage(p);
        p.drawLine(QPointF(5, 7), QPointF(11, 7));
        p.drawLine(QPointF(5, 10), QPointF(11, 10));
        p.drawLine(QPointF(5, 13), QPointF(9, 13));
    } else if (name == QLatin1String("plusce") || name == QLatin1String("minusce")) {
        p.setPen(QPen(QColor(0x10, 0x70, 0x10), 3, Qt::SolidLine, Qt::FlatCap));
        // The red pen replaces the green one for minus. Both glyphs draw the horizontal bar, and
        // only plus adds the vertical bar.
        if (name == QLatin1String("minusce"))
            p.setPen(QPen(QColor(0xB0, 0x20, 0x20), 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        if (name == QLatin1String("plusce")) p.drawLine(QPointF(8, 3), QPointF(8, 13));
    } else if (name == QLatin1String("homece")) {
        p.setBrush(QColor(0xF0, 0xD0, 0x90));
        p.drawPolygon(QPolygonF({{2, 8}, {8, 2}, {14, 8}, {12, 8}, {12, 14}, {4, 14}, {4, 8}}));
        p.setBrush(QColor(0x80, 0x50, 0x20));
        p.drawRect(QRectF(7, 10, 2.5, 4));
    } else if (name == QLatin1String("opence")) {
        p.setBrush(QColor(0xE8, 0xC0, 0x50));
        p.drawPolygon(QPolygonF({{1, 3}, {6, 3}, {7, 5}, {13, 5}, {13, 13}, {1, 13}}));
        p.setBrush(QColor(0xF8, 0xDC, 0x80));
        p.drawPolygon(QPolygonF({{3, 7}, {15, 7}, {13, 13}, {1, 13}}));
    } else if (name == QLatin1String("checkce")) {
        p.setPen(QPen(QColor(0x10, 0x80, 0x10), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{3, 8}, {6.5, 12}, {13, 4}}));
    } else if (name == QLatin1String("elace")) {
        p.setBrush(ink);
        for (int x : {3, 7, 11})
            p.drawRect(QRectF(x, 10, 2, 2));
    } else if (name == QLatin1String("mailce")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawPolyline(QPolygonF({{1.5, 3.5}, {8, 9}, {14.5, 3.5}}));
    } else if (name == QLatin1String("satce")) {
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    } else if (name == QLatin1String("datece")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.setBrush(QColor(0xC0, 0x30, 0x30));
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        // The pen is dropped so the small squares are filled without an outline.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int y : {7, 10})
            for (int x : {3, 6, 9, 12})
                p.drawRect(QRectF(x, y, 1.5, 1.5));
    } else if (name == QLatin1String("helpce")) {
        p.setBrush(QColor(0x30, 0x60, 0xC0));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
    } else if (name == QLatin1String("glupce")) {
        p.setBrush(QColor(0xFF, 0xE0, 0x40));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(ink);
        p.drawEllipse(QRectF(5, 5, 1.5, 2));
        p.drawEllipse(QRectF(9.5, 5, 1.5, 2));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, as QPainter expects: a start of 200 degrees and a
        // span of 140.
        p.drawArc(QRectF(4.5, 6, 7, 5), 200 * 16, 140 * 16);
    } else if (name == QLatin1String("delce")) {
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    } else if (name == QLatin1String("gloss")) {
        p.setBrush(QColor(0x40, 0x80, 0x50));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setPen(QPen(Qt::white, 1));
        for (int y : {5, 8, 11})
            p.drawLine(QPointF(5, y), QPointF(11, y));
    } else if (name == QLatin1String("calc")) {
        p.setBrush(QColor(0xE0, 0xE0, 0xE0));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setBrush(QColor(0xB0, 0xD8, 0xB0));
        p.drawRect(QRectF(4, 3, 8, 3));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int y : {8, 11})
            for (int x : {4, 7, 10})
                p.drawRect(QRectF(x, y, 2, 2));
    } else if (name == QLatin1String("filsown")) {
        drawPage(p);
        p.setPen(QPen(QColor(0x10, 0x50, 0xB0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(8, 5), QPointF(8, 12));
        p.drawPolyline(QPolygonF({{5, 9.5}, {8, 12.5}, {11, 9.5}}));
    } else {
        return QPixmap();
    }
    return pm;
}

} // namespace

// Returns an empty string for a kind not in glyphNames, which GlyphKindBitmap turns into a null
// pixmap.
QString GlyphKindResourceName(TGlyphKind kind) {
    for (const auto& g : glyphNames)
        if (g.kind == kind) return QString::fromLatin1(g.name);
    return QString();
}

// Each lower-cased name is drawn once and kept in a function-static hash for the rest of the
// process, so names that differ only in case share one entry.
QPixmap LoadGlyphBitmap(const QString& name) {
    static QHash<QString, QPixmap> loaded;
    const QString key = name.toLower();
    auto it = loaded.find(key);
    if (it == loaded.end()) it = loaded.insert(key, drawGlyph(key));
    return *it;
}

QPixmap GlyphKindBitmap(TGlyphKind kind) {
    const QString name = GlyphKindResourceName(kind);
    return name.isEmpty() ? QPixmap() : LoadGlyphBitmap(name);
}

// Computed once, on the first call: two thirds of the application font's line height, rounded,
// made odd by taking one off, and capped at the style's scroll bar width. A height of 15 gives 10,
// then 9, and with a scroll bar extent of 17 the result is 9. Later font or style changes do not
// alter it.
int FlatButtonWidth() {
    static const int width = [] {
        const int h = QFontMetrics(QApplication::font()).height();
        int w = int(std::lround(h * 2.0 / 3.0));
        if (w % 2 == 0) w -= 1;
        const int sb = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        return std::min(w, sb);
    }();
    return width;
}

// ---- TEditButton ---------------------------------------------------------------------

TEditButton::TEditButton(QWidget* editControl, QObject* parent)
    : QObject(parent ? parent : editControl), edit_(editControl) {}

void TEditButton::set_DropdownMenu(QMenu* menu) {
    if (menu_ == menu) return;
    menu_ = menu;
    notify();
}

// Always calls notify, because the new pixmap is not compared with the old one.
void TEditButton::set_Glyph(const QPixmap& glyph) {
    glyph_ = glyph;
    notify();
}

void TEditButton::set_Hint(const QString& hint) {
    if (hint_ == hint) return;
    hint_ = hint;
    notify();
}

void TEditButton::set_NumGlyphs(int n) {
    // Clamped to 1..4 before the comparison, so 0 becomes 1 and 7 becomes 4.
    n = std::clamp(n, 1, 4);
    if (numGlyphs_ == n) return;
    numGlyphs_ = n;
    notify();
}

void TEditButton::set_GlyphKind(TGlyphKind kind) {
    // A form that sets the kind before the style keeps the glyph it streamed.
    if (kind == glyphKind_ || style_ != ebsGlyph) return;
    glyphKind_ = kind;
    // The glyph becomes the stock bitmap for the kind, which is null when the kind has no name.
    glyph_ = GlyphKindBitmap(kind);
    notify();
}

void TEditButton::set_Cursor(Qt::CursorShape cursor) {
    if (cursor_ == cursor) return;
    cursor_ = cursor;
    notify();
}

void TEditButton::set_Style(TEditButtonStyle style) {
    if (style_ == style) return;
    style_ = style;
    notify();
}

void TEditButton::set_Visible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    notify();
}

void TEditButton::set_Enable(bool v) {
    if (enable_ == v) return;
    enable_ = v;
    notify();
}

void TEditButton::set_Width(int w) {
    if (width_ == w) return;
    width_ = w;
    notify();
}

// Copies the other button's properties and handlers field by field, then calls notify once at the
// end rather than once per field.
void TEditButton::Assign(const TEditButton& s) {
    menu_ = s.menu_;
    glyph_ = s.glyph_;
    hint_ = s.hint_;
    numGlyphs_ = s.numGlyphs_;
    style_ = s.style_;
    shortCut_ = s.shortCut_;
    visible_ = s.visible_;
    enable_ = s.enable_;
    width_ = s.width_;
    onClick_ = s.onClick_;
    onDown_ = s.onDown_;
    notify();
}

// Only the first combination of the shortcut counts. Modifiers other than Shift, Control, Alt and
// Meta are masked off before an exact comparison, so Alt+Down does not match when Shift is also
// held.
bool TEditButton::MatchesShortCut(int key, Qt::KeyboardModifiers mods) const {
    if (shortCut_.isEmpty()) return false;
    const QKeyCombination combo = shortCut_[0];
    const Qt::KeyboardModifiers relevant =
        mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return combo.key() == Qt::Key(key) && combo.keyboardModifiers() == relevant;
}

// The face widget is a child of the edit control, created at 10×17 and shown at once.
TEditButtonControl* TEditButton::CreateEditButtonControl() {
    auto* c = new TEditButtonControl(edit_);
    c->resize(10, 17);
    c->show();
    return c;
}

// Buttons created through TEditButtons start visible, with Alt+Down as their shortcut.
TVisibleEditButton::TVisibleEditButton(QWidget* editControl, QObject* parent)
    : TEditButton(editControl, parent) {
    visible_ = true;
    shortCut_ = QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key_Down));
}

// ---- TEditButtons --------------------------------------------------------------------

TEditButtons::TEditButtons(QWidget* editControl, QObject* parent)
    : QObject(parent ? parent : editControl), edit_(editControl) {}

// Each new button's Changed is forwarded to the collection's Changed, and the collection emits
// once more for the addition itself.
TVisibleEditButton* TEditButtons::Add() {
    auto* b = new TVisibleEditButton(edit_, this);
    connect(b, &TEditButton::Changed, this, &TEditButtons::Changed);
    items_.append(b);
    Q_EMIT Changed();
    return b;
}

// An index out of range is ignored and emits nothing. A valid index deletes that button object.
void TEditButtons::Delete(int index) {
    if (index < 0 || index >= items_.size()) return;
    delete items_.takeAt(index);
    Q_EMIT Changed();
}

// Deletes every button and emits Changed even when the list was already empty.
void TEditButtons::Clear() {
    qDeleteAll(items_);
    items_.clear();
    Q_EMIT Changed();
}

// Signals are blocked while clearing and re-adding, so observers get a single Changed at the end
// instead of one per button.
void TEditButtons::Assign(const TEditButtons& source) {
    const QSignalBlocker block(this);
    Clear();
    for (const TVisibleEditButton* s : source.items_)
        Add()->Assign(*s);
    blockSignals(false);
    Q_EMIT Changed();
}

// ---- face painting and its cache --------------------------------------------------

namespace {

// Face shapes for the non-glyph styles. The cache key stores the kind as its integer value, so
// fkDropDown is 0.
enum FaceKind { fkDropDown, fkEllipsis, fkUpDown, fkPlus, fkMinus, fkGlyph };

// One process-wide cache of painted faces, keyed by size and state. It only grows until
// ClearButtonFaceCache empties it.
QHash<QString, QPixmap>& faceCache() {
    static QHash<QString, QPixmap> cache;
    return cache;
}

// Draws three dots centred in r. Dots are 2 px when r is wider than 7 and gaps are 2 px when it is
// wider than 11. For width 13 the total is 3*2 + 2*2 = 10, starting 1 px in from the left.
void drawDots(QPainter& p, const QRect& r, const QColor& c) {
    const int size = r.width() > 7 ? 2 : 1;
    const int gap = r.width() > 11 ? 2 : 1;
    const int total = 3 * size + 2 * gap;
    int x = r.left() + (r.width() - total) / 2;
    const int y = r.top() + (r.height() - size) / 2;
    for (int i = 0; i < 3; ++i, x += size + gap)
        p.fillRect(QRect(x, y, size, size), c);
}

// The bar is four sevenths of the smaller side long and a third of that thick, each at least 1. A
// 14×17 face gives length 8 and thickness 2.
void drawBar(QPainter& p, const QRect& r, const QColor& c, bool plus) {
    const int len = std::max(1, std::min(r.width(), r.height()) * 4 / 7);
    const int thick = std::max(1, len / 3);
    const QPoint mid = r.center();
    p.fillRect(QRect(mid.x() - len / 2, mid.y() - thick / 2, len, thick), c);
    if (plus) p.fillRect(QRect(mid.x() - thick / 2, mid.y() - len / 2, thick, len), c);
}

// Draws one face. The panel uses the style's tool-button primitive, or a plain Button-colour fill
// for a flat face that is neither active nor down, and the shape for the kind is drawn over it.
void paintFace(QPainter& p, const QRect& r, const QWidget* w, FaceKind kind, bool enabled, bool pressed,
               bool flat, bool active, TEditButtonControl::PressedPart part) {
    const QPalette pal = w ? w->palette() : QApplication::palette();
    QStyle* style = w ? w->style() : QApplication::style();
    auto panel = [&](const QRect& rr, bool down) {
        QStyleOptionButton o;
        o.rect = rr;
        o.palette = pal;
        o.state = QStyle::State_Raised;
        if (enabled) o.state |= QStyle::State_Enabled;
        // A pressed panel swaps Raised for Sunken.
        if (down) o.state = (o.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
        if (flat && !active && !down) {
            p.fillRect(rr, pal.color(QPalette::Button));
        } else {
            style->drawPrimitive(QStyle::PE_PanelButtonTool, &o, &p, w);
        }
    };
    auto arrow = [&](const QRect& rr, QStyle::PrimitiveElement pe, bool down) {
        QStyleOption o;
        // A pressed arrow is shifted one pixel down and to the right.
        o.rect = down ? rr.translated(1, 1) : rr;
        o.palette = pal;
        o.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
        style->drawPrimitive(pe, &o, &p, w);
    };
    const QColor text = pal.color(QPalette::ButtonText);
    switch (kind) {
    case fkDropDown:
        panel(r, pressed);
        arrow(r.adjusted(2, 2, -2, -2), QStyle::PE_IndicatorArrowDown, pressed);
        break;
    case fkUpDown: {
        // Up-down faces split the height into two equal halves. With a height of 17, halves of 8
        // rows start at rows 0 and 9, and row 8 between them is filled with the Window colour.
        // With a height of 16 the halves touch, and the fill has zero height.
        const int h = r.height() / 2;
        const QRect up(r.left(), r.top(), r.width(), h);
        const QRect down(r.left(), r.bottom() - h + 1, r.width(), h);
        panel(up, pressed && part == TEditButtonControl::ppUpper);
        panel(down, pressed && part == TEditButtonControl::ppLower);
        arrow(up.adjusted(1, 1, -1, -1), QStyle::PE_IndicatorArrowUp,
              pressed && part == TEditButtonControl::ppUpper);
        arrow(down.adjusted(1, 1, -1, -1), QStyle::PE_IndicatorArrowDown,
              pressed && part == TEditButtonControl::ppLower);
        if (r.height() % 2 == 1 || flat)
            p.fillRect(QRect(r.left(), up.bottom() + 1, r.width(), down.top() - up.bottom() - 1 > 0 ? 1 : 0),
                       pal.color(QPalette::Window));
        break;
    }
    case fkEllipsis:
    case fkPlus:
    case fkMinus: {
        panel(r, pressed);
        QRect inner = pressed ? r.translated(1, 1) : r;
        auto shape = [&](const QRect& rr, const QColor& c) {
            if (kind == fkEllipsis)
                drawDots(p, rr, c);
            else
                drawBar(p, rr, c, kind == fkPlus);
        };
        // A disabled shape is drawn twice, Light offset by one pixel beneath Dark, which gives an
        // etched look.
        if (!enabled) {
            shape(inner.translated(1, 1), pal.color(QPalette::Light));
            shape(inner, pal.color(QPalette::Dark));
        } else {
            shape(inner, text);
        }
        break;
    }
    case fkGlyph:
        panel(r, pressed);
        break;
    }
    // Flat faces get a one-pixel frame in the Window colour.
    if (flat) {
        p.setPen(pal.color(QPalette::Window));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

} // namespace

// Glyph faces are painted directly every time, because the glyph is not part of the cache key.
// Every other style goes through the face cache.
void PaintButtonFace(QPainter& p, const QRect& r, const QWidget* control, TEditButtonStyle style,
                     bool enabled, bool pressed, bool flat, bool active, TEditButtonControl::PressedPart part,
                     const QPixmap& glyph) {
    if (r.isEmpty()) return;
    if (style == ebsGlyph) {
        const QPalette pal = control ? control->palette() : QApplication::palette();
        if (flat)
            p.fillRect(r, pal.color(QPalette::Button));
        else
            paintFace(p, r, control, fkGlyph, enabled, pressed, false, active, part);
        if (!glyph.isNull()) {
            QPixmap g = glyph;
            // A disabled glyph uses QIcon's disabled rendering at the same size.
            if (!enabled) g = QIcon(glyph).pixmap(glyph.size(), QIcon::Disabled);
            // The glyph is centred at its device-independent size and nudged one pixel when
            // pressed.
            QRect gr(QPoint(0, 0), g.deviceIndependentSize().toSize());
            gr.moveCenter(r.center());
            if (pressed) gr.translate(1, 1);
            p.drawPixmap(gr, g);
        }
        // A flat, inactive glyph face gets a Window-colour frame. A flat, active one gets a
        // one-pixel bevel, light on the top and left and dark on the bottom and right, swapped
        // while pressed.
        if (flat && !active) {
            p.setPen(pal.color(QPalette::Window));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        } else if (flat) {
            p.setPen(pressed ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(pressed ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
        return;
    }
    // The ebsGlyph case below cannot be reached here; it only completes the switch.
    FaceKind kind = fkDropDown;
    switch (style) {
    case ebsDropDown:
        kind = fkDropDown;
        break;
    case ebsEllipsis:
        kind = fkEllipsis;
        break;
    case ebsUpDown:
        kind = fkUpDown;
        break;
    case ebsPlus:
        kind = fkPlus;
        break;
    case ebsMinus:
        kind = fkMinus;
        break;
    case ebsGlyph:
        break;
    }
    // The key holds the size, the kind and every state flag. A 13×17 drop-down that is enabled,
    // not pressed, flat and inactive starts with "13x17:0:1010:", followed by the part's value.
    const QString key = QStringLiteral("%1x%2:%3:%4%5%6%7:%8")
                            .arg(r.width())
                            .arg(r.height())
                            .arg(int(kind))
                            .arg(int(enabled))
                            .arg(int(pressed))
                            .arg(int(flat))
                            .arg(int(active))
                            .arg(int(part));
    auto& cache = faceCache();
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Painted at the origin into a transparent pixmap the size of r, then drawn at r's
        // top-left corner.
        QPixmap pm(r.size());
        pm.fill(Qt::transparent);
        QPainter fp(&pm);
        paintFace(fp, QRect(QPoint(0, 0), r.size()), control, kind, enabled, pressed, flat, active, part);
        fp.end();
        it = cache.insert(key, pm);
    }
    p.drawPixmap(r.topLeft(), *it);
}

// After this call every face is painted again the next time it is used.
void ClearButtonFaceCache() {
    faceCache().clear();
}
int ButtonFaceCacheSize() {
    return int(faceCache().size());
}

// ---- TEditButtonControl ----------------------------------------------------------------

TEditButtonControl::TEditButtonControl(QWidget* parent) : QWidget(parent) {
    // Never takes focus, so a click on it leaves focus in the edit. The hover attribute has hover
    // events delivered to it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
}

TEditButtonControl::~TEditButtonControl() = default;

// These setters repaint only when a value changes, except SetGlyph and SetAlwaysDown, which always
// repaint.
void TEditButtonControl::SetStyle(TEditButtonStyle style) {
    if (style_ == style) return;
    style_ = style;
    update();
}

void TEditButtonControl::SetGlyph(const QPixmap& glyph, int numGlyphs) {
    glyph_ = glyph;
    numGlyphs_ = std::clamp(numGlyphs, 1, 4);
    update();
}

void TEditButtonControl::SetFlat(bool flat) {
    if (flat_ == flat) return;
    flat_ = flat;
    update();
}

void TEditButtonControl::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    update();
}

// While always-down, the upper part reads as pressed. Turning it off also clears down_.
void TEditButtonControl::SetAlwaysDown(bool down) {
    alwaysDown_ = down;
    pressedPart_ = down ? ppUpper : ppNone;
    if (!down) down_ = false;
    update();
}

// Faces other than up-down are a single part, reported as ppUpper. For up-down, y below h/2 is
// upper and y above h - h/2 is lower. With h = 17, rows 0 to 7 are upper, 10 to 16 are lower and 8
// to 9 give ppNone.
TEditButtonControl::PressedPart TEditButtonControl::partAt(const QPoint& p) const {
    if (style_ != ebsUpDown) return ppUpper;
    const int h = height();
    if (p.y() < h / 2) return ppUpper;
    if (p.y() > h - h / 2) return ppLower;
    return ppNone;
}

// Passes on whether the top part is meant and whether the call comes from auto-repeat.
void TEditButtonControl::fireDown(bool topButton) {
    if (OnDownNotify) OnDownNotify(this, topButton, autoRepeat_);
}

// Acts on left presses only, and only while enabled. fireDown may run code that destroys this
// widget, so self is checked before any member is touched again.
void TEditButtonControl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(e);
        return;
    }
    QPointer<TEditButtonControl> self(this);
    pressedPart_ = partAt(e->position().toPoint());
    down_ = true;
    tracking_ = true;
    update();
    // Only up-down faces repeat: after a first delay of 400 ms, RepeatTick fires every 100 ms
    // while the button stays held.
    autoRepeat_ = style_ == ebsUpDown;
    // A press in the upper part or the middle gap counts as top; only ppLower counts as the
    // bottom.
    fireDown(pressedPart_ != ppLower);
    if (!self) return;
    // tracking_ is checked again because the down handler may have called CancelMode.
    if (autoRepeat_ && style_ == ebsUpDown && tracking_) {
        if (!repeatTimer_) {
            repeatTimer_ = new QTimer(this);
            connect(repeatTimer_, &QTimer::timeout, this, &TEditButtonControl::RepeatTick);
        }
        repeatTimer_->start(400);
    }
}

// Stops itself once the press has ended or been cancelled. The first tick shortens the interval to
// 100 ms, and a down handler can clear autoRepeat_ to end the repeats.
void TEditButtonControl::RepeatTick() {
    if (!repeatTimer_) return;
    if (!tracking_ || !down_) {
        repeatTimer_->stop();
        return;
    }
    repeatTimer_->setInterval(100);
    autoRepeat_ = true;
    fireDown(pressedPart_ != ppLower);
    if (!autoRepeat_ && repeatTimer_) repeatTimer_->stop();
}

// While tracking, down_ follows whether the pointer is over the part first pressed. Dragging off
// the button, or onto the other half of an up-down face, shows it raised. The move callback runs
// whether or not a press is being tracked.
void TEditButtonControl::mouseMoveEvent(QMouseEvent* e) {
    if (tracking_) {
        const QPoint p = e->position().toPoint();
        const bool inside = rect().contains(p) && partAt(p) == pressedPart_;
        if (inside != down_) {
            down_ = inside;
            update();
        }
    }
    if (OnMouseMoveNotify) OnMouseMoveNotify(this, e);
}

// A release outside the button, or after dragging off it, produces no click.
void TEditButtonControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !tracking_) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    QPointer<TEditButtonControl> self(this);
    const QPoint p = e->position().toPoint();
    const bool inside = rect().contains(p);
    tracking_ = false;
    if (repeatTimer_) repeatTimer_->stop();
    const bool wasDown = down_;
    down_ = false;
    // Unless always-down, the pressed part becomes the part under the pointer, or ppNone when
    // outside.
    if (!alwaysDown_) pressedPart_ = inside ? partAt(p) : ppNone;
    update();
    // An up-down face steps while pressed; its release is no click.
    const bool click = inside && wasDown && !(style_ == ebsUpDown && !alwaysDown_);
    if (click && OnClickNotify) OnClickNotify(this);
    // OnClickNotify may destroy the widget, so the mouse-up callback runs only if the widget still
    // exists.
    if (self && OnMouseUpNotify) OnMouseUpNotify(this, e);
}

// A click from code: a non-repeating down with topButton false, then the click callback unless the
// down handler destroyed the control.
void TEditButtonControl::Click() {
    QPointer<TEditButtonControl> self(this);
    autoRepeat_ = false;
    fireDown(false);
    if (self && OnClickNotify) OnClickNotify(this);
}

// Ends any press without a click and stops the repeats.
void TEditButtonControl::CancelMode() {
    tracking_ = false;
    down_ = false;
    if (repeatTimer_) repeatTimer_->stop();
    update();
}

void TEditButtonControl::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    update();
}

void TEditButtonControl::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    update();
}

void TEditButtonControl::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) update();
}

void TEditButtonControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Active counts as true while hovered. The part is passed only while down, so a released
    // up-down face paints both halves raised.
    PaintButtonFace(p, rect(), this, style_, isEnabled(), IsDown(), flat_, active_ || underMouse(),
                    IsDown() ? pressedPart_ : ppNone, glyph_);
}

// ---- TCalcBtn ---------------------------------------------------------------------------

TCalcBtn::TCalcBtn(QWidget* parent) : TEditButtonControl(parent) {
    // A glyph-style face that is always active. A click is forwarded to OnClick with the button
    // itself.
    SetStyle(ebsGlyph);
    SetActive(true);
    OnClickNotify = [this](TEditButtonControl*) {
        if (OnClick) OnClick(this);
    };
}

void TCalcBtn::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

// The caption is drawn over the face and shifts with it when pressed. It uses the disabled
// ButtonText colour while disabled.
void TCalcBtn::paintEvent(QPaintEvent* e) {
    TEditButtonControl::paintEvent(e);
    if (caption_.isEmpty()) return;
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(IsDown() ? rect().translated(1, 1) : rect(), Qt::AlignCenter, caption_);
}

// ---- TSizeGrip ------------------------------------------------------------------------------

TSizeGrip::TSizeGrip(QWidget* parent) : QWidget(parent) {
    // A square the size of the style's scroll bar width. It filters its parent's events to stay at
    // the parent's corner when the parent is resized.
    const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    resize(w, w);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    if (parent) parent->installEventFilter(this);
    SetGripCorner(gcBottomRight);
}

void TSizeGrip::SetGripCorner(Corner c) {
    corner_ = c;
    // The top-left and bottom-right corners use the falling diagonal cursor; the other two use the
    // rising one.
    setCursor((c == gcTopLeft || c == gcBottomRight) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    applyShape();
    UpdatePosition();
    update();
}

// Moves the grip to the named side and keeps its other axis. For example, bottom-right with gsLeft
// becomes bottom-left, and a side the grip is already on leaves it unchanged.
void TSizeGrip::MoveToSide(Side side) {
    Corner c = corner_;
    switch (side) {
    case gsLeft:
        if (c == gcTopRight) c = gcTopLeft;
        if (c == gcBottomRight) c = gcBottomLeft;
        break;
    case gsRight:
        if (c == gcTopLeft) c = gcTopRight;
        if (c == gcBottomLeft) c = gcBottomRight;
        break;
    case gsTop:
        if (c == gcBottomRight) c = gcTopRight;
        if (c == gcBottomLeft) c = gcTopLeft;
        break;
    case gsBottom:
        if (c == gcTopRight) c = gcBottomRight;
        if (c == gcTopLeft) c = gcBottomLeft;
        break;
    }
    if (c != corner_) SetGripCorner(c);
}

void TSizeGrip::SetTriangleWindow(bool on) {
    triangle_ = on;
    applyShape();
}

// In triangle mode the mask keeps the half whose right angle sits at the grip's corner. Otherwise
// the whole square shows.
void TSizeGrip::applyShape() {
    if (!triangle_) {
        clearMask();
        return;
    }
    const int w = width(), h = height();
    QPolygon tri;
    switch (corner_) {
    case gcBottomRight:
        tri << QPoint(w, 0) << QPoint(w, h) << QPoint(0, h);
        break;
    case gcBottomLeft:
        tri << QPoint(0, 0) << QPoint(w, h) << QPoint(0, h);
        break;
    case gcTopRight:
        tri << QPoint(0, 0) << QPoint(w, 0) << QPoint(w, h);
        break;
    case gcTopLeft:
        tri << QPoint(0, 0) << QPoint(w, 0) << QPoint(0, h);
        break;
    }
    setMask(QRegion(tri));
}

// Aligns the grip with the matching corner of the parent's contents rectangle. Right and bottom
// are inclusive edges, hence the +1.
void TSizeGrip::UpdatePosition() {
    QWidget* p = parentWidget();
    if (!p) return;
    const QRect c = p->contentsRect();
    switch (corner_) {
    case gcBottomRight:
        move(c.right() - width() + 1, c.bottom() - height() + 1);
        break;
    case gcBottomLeft:
        move(c.left(), c.bottom() - height() + 1);
        break;
    case gcTopRight:
        move(c.right() - width() + 1, c.top());
        break;
    case gcTopLeft:
        move(c.left(), c.top());
        break;
    }
}

void TSizeGrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyShape();
}

// Watches only the parent's resizes and never consumes the event.
bool TSizeGrip::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize) UpdatePosition();
    return false;
}

// Draws diagonal lines outward from the corner, cycling Light, Dark, Dark, Button to form the
// stripes. It stops once the offset reaches the longer side.
void TSizeGrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette pal = palette();
    const QColor colours[4] = {pal.color(QPalette::Light), pal.color(QPalette::Dark),
                               pal.color(QPalette::Dark), pal.color(QPalette::Button)};
    const int w = width(), h = height();
    const bool right = corner_ == gcBottomRight || corner_ == gcTopRight;
    const bool bottom = corner_ == gcBottomRight || corner_ == gcBottomLeft;
    for (int i = 0; i < w + h; ++i) {
        p.setPen(colours[i % 4]);
        // Lines parallel to the hypotenuse, starting from the corner's far side.
        const int d = i;
        QPoint a(right ? w - 1 - d : d, bottom ? h - 1 : 0);
        QPoint b(right ? w - 1 : 0, bottom ? h - 1 - d : d);
        if (d >= std::max(w, h)) break;
        p.drawLine(a, b);
    }
}

// Records the screen position and window geometry at the press. Each move is then measured from
// these, not from the previous move.
void TSizeGrip::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !parentWidget()) return;
    pressScreen_ = e->globalPosition().toPoint();
    pressGeometry_ = parentWidget()->window()->geometry();
}

// The edges at the grip's corner move by the drag distance while the opposite edges stay put, and
// the result is clipped to the screen's available area. For example, dragging a bottom-right grip
// by (30, 20) turns a 400×300 window into 430×320.
void TSizeGrip::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || !parentWidget()) return;
    QWidget* win = parentWidget()->window();
    const QPoint d = e->globalPosition().toPoint() - pressScreen_;
    QRect g = pressGeometry_;
    const bool left = corner_ == gcTopLeft || corner_ == gcBottomLeft;
    const bool top = corner_ == gcTopLeft || corner_ == gcTopRight;
    if (left)
        g.setLeft(g.left() + d.x());
    else
        g.setRight(g.right() + d.x());
    if (top)
        g.setTop(g.top() + d.y());
    else
        g.setBottom(g.bottom() + d.y());
    if (QScreen* s = win->screen()) g = g.intersected(s->availableGeometry());
    if (g.size() != win->size() || g.topLeft() != win->pos()) {
        const QSize before = win->size();
        win->setGeometry(g);
        // OnParentResized fires only when the window's size actually changed, not for a move
        // alone.
        if (win->size() != before && OnParentResized) OnParentResized(this);
    }
    UpdatePosition();
}

// ---- TPopupMonthCalendar ------------------------------------------------------------------

TPopupMonthCalendar::TPopupMonthCalendar(QWidget* owner)
    : QFrame(owner, Qt::Popup), owner_(owner), calendar_(new QCalendarWidget(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(calendar_);
    calendar_->setGridVisible(false);
    // Allows any date from year 1 to 9999, and SetDate checks against this same range.
    calendar_->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    setFocusProxy(calendar_);
    // A click on a day accepts; the month buttons and the header do not.
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate) { CloseUp(true); });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate) { CloseUp(true); });
    // Key and wheel events from the calendar's children are filtered here, so Escape, Enter and
    // the wheel work wherever focus sits inside it.
    for (QWidget* w : calendar_->findChildren<QWidget*>())
        w->installEventFilter(this);
    calendar_->installEventFilter(this);
    adjustSize();
}

QDate TPopupMonthCalendar::Date() const {
    return calendar_->selectedDate();
}

// An invalid or out-of-range date leaves the selection unchanged and returns false.
bool TPopupMonthCalendar::SetDate(const QDate& date) {
    if (!date.isValid() || date < calendar_->minimumDate() || date > calendar_->maximumDate()) return false;
    calendar_->setSelectedDate(date);
    return true;
}

// closing_ blocks re-entry: if the owner's CloseUp hides the popup, hideEvent calls
// CloseUp(false), and that nested call is ignored. An owner that is not an IDropDownOwner is not
// told.
void TPopupMonthCalendar::CloseUp(bool accept) {
    if (closing_) return;
    closing_ = true;
    if (auto* o = dynamic_cast<IDropDownOwner*>(owner_)) o->CloseUp(accept);
    closing_ = false;
}

// Enter accepts and Escape cancels; any other key goes to QFrame unaccepted.
void TPopupMonthCalendar::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CloseUp(true);
        break;
    case Qt::Key_Escape:
        CloseUp(false);
        break;
    default:
        QFrame::keyPressEvent(e);
        return;
    }
    e->accept();
}

bool TPopupMonthCalendar::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            CloseUp(false);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            CloseUp(true);
            return true;
        }
    } else if (e->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(e);
        const int dy = w->angleDelta().y();
        // The wheel steps the selected day: turning down moves one day forward and turning up one
        // day back. The event is consumed even when dy is 0.
        if (dy != 0) calendar_->setSelectedDate(calendar_->selectedDate().addDays(dy < 0 ? 1 : -1));
        return true;
    }
    return QFrame::eventFilter(o, e);
}

void TPopupMonthCalendar::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    // Closed by a click outside or by the window system: discard.
    CloseUp(false);
}
