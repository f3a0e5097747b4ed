/*
 * Shows a laid-out report's pages stacked one below the other in a scroll area; each page is
 * painted once per zoom into an image that is kept in a small cache and then drawn at its place.
 * All geometry follows from pxPerMm: pageTop and pageRectInView turn page numbers and mm boxes
 * into content or viewport pixels, and updateGeometryOfPages sizes the scroll bars from the same
 * numbers. A zoom change must clear the cache and rerun updateGeometryOfPages before the view
 * scrolls to a page. The placing_ flag marks scrolling the view does itself, so followScroll
 * leaves the current page as set; scrolling by the user makes the page under the middle of the
 * view the current one.
 */
#include "report/report_pageview.h"

#include "report/report_render.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <tuple>

using namespace qv::report;

namespace {
// Content pixels above the first page, below each page and left and right of it; pageTop, the
// scroll ranges and the mapping of boxes all count it in.
constexpr int kMargin = 12; // around the pages and between them
// The number of rendered page images held; past it the earliest rendered one is dropped.
constexpr int kCachedPages = 12;
// Both setZoom and applyFit clamp the zoom to these bounds.
constexpr double kMinZoom = 0.1, kMaxZoom = 8.0;
} // namespace

TqvxPageView::TqvxPageView(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    updateCursor();
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

TqvxPageView::~TqvxPageView() = default;

int TqvxPageView::pageCount() const {
    return report_ ? int(report_->pages.size()) : 0;
}

// The old 1-based page is kept, clamped to the new count: page 7 with a new report of 5 pages
// becomes 5. The cache, marks and selection refer to the old pages and are dropped. Only the
// pointer is stored and it is read on every paint, so the report has to outlive its use here.
void TqvxPageView::setReport(const LaidOutReport* report) {
    const int keep = current_;
    report_ = report;
    cache_.clear();
    cacheOrder_.clear();
    marks_.clear();
    selected_.clear();
    currentHit_ = -1;
    shownOnce_ = false;
    // The fit comes first because the scroll ranges set next depend on the zoom.
    applyFit();
    updateGeometryOfPages();
    const int n = pageCount();
    setCurrentPage(n == 0 ? 0 : std::clamp(keep, 1, n));
    viewport()->update();
}

// At 96 logical dpi and zoom 1 this is 96 / 25.4, about 3.78 px per mm.
double TqvxPageView::pxPerMm() const {
    return zoom_ * logicalDpiX() / 25.4;
}

QSize TqvxPageView::pageSizePx() const {
    if (!report_) return {};
    return {int(std::lround(report_->pageWidth * pxPerMm())), int(std::lround(report_->pageHeight * pxPerMm()))};
}

// Content y of a 0-based page: with pages 1000 px high, page 2 starts at 12 + 2 * 1012 = 2036.
int TqvxPageView::pageTop(int page) const {
    return kMargin + page * (pageSizePx().height() + kMargin);
}

// Does nothing in Factor mode. The fit zoom is the free width over the page width at zoom 1, and
// for FitPage the smaller of that and the height fit; free sizes under 50 px count as 50 so the
// zoom stays positive. Example: 96 dpi, viewport 820 px wide with the scroll bar shown, 210 mm
// page: w = 796, z = 796 / (210 * 3.78), about 1.0.
void TqvxPageView::applyFit() {
    if (!report_ || report_->pageWidth <= 0 || report_->pageHeight <= 0 || mode_ == ZoomMode::Factor) return;
    const double dpmm = logicalDpiX() / 25.4;
    // Room for the vertical scroll bar, so that fitting does not make it come and go.
    const int w = viewport()->width() - 2 * kMargin - (verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const int h = viewport()->height() - 2 * kMargin;
    double z = std::max(w, 50) / (report_->pageWidth * dpmm);
    if (mode_ == ZoomMode::FitPage) z = std::min(z, std::max(h, 50) / (report_->pageHeight * dpmm));
    z = std::clamp(z, kMinZoom, kMaxZoom);
    // Only a real change clears the cache and signals, so resizes that keep the fit keep the
    // rendered pages.
    if (std::abs(z - zoom_) > 1e-6) {
        zoom_ = z;
        cache_.clear();
        cacheOrder_.clear();
        emit zoomChanged(zoom_);
    }
}

// Content is one page wide plus two margins and n pages high, each followed by a margin, plus the
// top margin. The range changes can move the scroll value, which placing_ keeps from changing the
// current page.
void TqvxPageView::updateGeometryOfPages() {
    const QSize page = pageSizePx();
    const int n = pageCount();
    const int contentW = page.width() + 2 * kMargin;
    const int contentH = n == 0 ? 0 : kMargin + n * (page.height() + kMargin);
    placing_ = true;
    horizontalScrollBar()->setRange(0, std::max(0, contentW - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, contentH - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    placing_ = false;
}

QRect TqvxPageView::pageRectInView(int page) const {
    const QSize size = pageSizePx();
    const int contentW = size.width() + 2 * kMargin;
    // Centred when the view is wider than the page.
    const int x = contentW < viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                 : kMargin - horizontalScrollBar()->value();
    return {QPoint(x, pageTop(page) - verticalScrollBar()->value()), size};
}

// Emits only when the page really changes.
void TqvxPageView::setCurrent(int page) {
    if (page == current_) return;
    current_ = page;
    emit currentPageChanged(page);
}

// Page 1 lands at scroll value 0, each later page with its top margin at the top of the view. Near
// the end the scroll bar clamps the value, yet the requested page still becomes current because
// placing_ blocks followScroll.
void TqvxPageView::setCurrentPage(int page) {
    const int n = pageCount();
    if (n == 0) {
        setCurrent(0);
        return;
    }
    page = std::clamp(page, 1, n);
    placing_ = true;
    verticalScrollBar()->setValue(pageTop(page - 1) - kMargin);
    placing_ = false;
    setCurrent(page);
    viewport()->update();
}

// The view scrolls vertically only when the box, with a margin, is not fully visible, and then
// puts the box's top a third of the way down; horizontally it puts the box's left edge a margin
// from the view's left.
void TqvxPageView::showPlace(int page, const QRectF& box) {
    if (page < 0 || page >= pageCount()) return;
    const double s = pxPerMm();
    const int top = pageTop(page) + int(box.top() * s);
    const int bottom = pageTop(page) + int(box.bottom() * s);
    QScrollBar* v = verticalScrollBar();
    placing_ = true;
    if (top - kMargin < v->value() || bottom + kMargin > v->value() + viewport()->height())
        v->setValue(top - viewport()->height() / 3);
    const int left = kMargin + int(box.left() * s), right = kMargin + int(box.right() * s);
    QScrollBar* h = horizontalScrollBar();
    if (left < h->value() || right > h->value() + viewport()->width()) h->setValue(left - kMargin);
    placing_ = false;
    setCurrent(page + 1);
    viewport()->update();
}

// The mode turns to Factor even when the factor is unchanged. After the geometry changes the
// current page is scrolled back to its top.
void TqvxPageView::setZoom(double factor) {
    mode_ = ZoomMode::Factor;
    factor = std::clamp(factor, kMinZoom, kMaxZoom);
    if (std::abs(factor - zoom_) < 1e-6) return;
    const int page = current_;
    zoom_ = factor;
    cache_.clear();
    cacheOrder_.clear();
    updateGeometryOfPages();
    if (page > 0) setCurrentPage(page);
    viewport()->update();
    emit zoomChanged(zoom_);
}

// Steps of 1.25; zoomOut undoes zoomIn exactly unless a bound clamped it.
void TqvxPageView::zoomIn() {
    setZoom(zoom_ * 1.25);
}

void TqvxPageView::zoomOut() {
    setZoom(zoom_ / 1.25);
}

void TqvxPageView::fitToWidth() {
    setFit(ZoomMode::FitWidth);
}

void TqvxPageView::fitToPage() {
    setFit(ZoomMode::FitPage);
}

// The fit happens before the geometry and the re-scroll, so the current page is kept at the new
// zoom.
void TqvxPageView::setFit(ZoomMode mode) {
    mode_ = mode;
    const int page = current_;
    applyFit();
    updateGeometryOfPages();
    if (page > 0) setCurrentPage(page);
    viewport()->update();
}

void TqvxPageView::setMarks(std::vector<Mark> marks, int currentHit) {
    marks_ = std::move(marks);
    currentHit_ = currentHit;
    viewport()->update();
}

// The image has the screen's device pixel ratio so pages stay sharp on high-density screens.
const QImage& TqvxPageView::pageImage(int page) {
    auto it = cache_.find(page);
    if (it != cache_.end()) return *it;
    const QSize size = pageSizePx();
    const qreal dpr = devicePixelRatioF();
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // The painter turns mm into pixels by the picture's resolution.
    const int dpm = int(std::lround(pxPerMm() * 1000));
    // At 3.78 px per mm this is 3780 dots per metre.
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PaintReportPage(painter, *report_, page);
    }
    // A cache hit does not move a page in cacheOrder_, so pages leave in the order they were first
    // rendered, not by last use.
    if (cacheOrder_.size() >= kCachedPages) cache_.remove(cacheOrder_.takeFirst());
    cacheOrder_.append(page);
    return *cache_.insert(page, std::move(image));
}

// From the first visible page on, pages are drawn until one starts below the view: a shadow 3 px
// off, the image, a frame. Over them come the find marks (the current hit orange and outlined, the
// others yellow), then the text selection and the dragged rectangle.
void TqvxPageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int n = pageCount();
    if (n == 0) return;
    const int h = pageSizePx().height() + kMargin;
    // The first visible page comes from the scroll value over the page pitch: pitch 1012 and value
    // 3000 give (3000 - 12) / 1012 = 2, page index 2.
    const int firstVisible = std::clamp((verticalScrollBar()->value() - kMargin) / std::max(h, 1), 0, n - 1);
    for (int page = firstVisible; page < n; ++page) {
        const QRect r = pageRectInView(page);
        if (r.top() > viewport()->height()) break;
        if (r.bottom() < 0) continue;
        painter.fillRect(r.translated(3, 3), QColor(0, 0, 0, 60));
        painter.drawImage(r.topLeft(), pageImage(page));
        painter.setPen(QColor(90, 90, 90));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const double s = pxPerMm();
    for (const Mark& m : marks_) {
        const QRect r = pageRectInView(m.page);
        const QRectF box(r.left() + m.box.left() * s, r.top() + m.box.top() * s, m.box.width() * s, m.box.height() * s);
        if (!box.intersects(QRectF(viewport()->rect()))) continue;
        const bool current = m.hit == currentHit_;
        painter.fillRect(box, current ? QColor(255, 140, 0, 110) : QColor(255, 230, 0, 90));
        if (current) {
            painter.setPen(QPen(QColor(230, 100, 0), 1.5));
            painter.drawRect(box);
        }
    }
    if (!selected_.empty() || !band_.isNull()) {
        for (const Selected& sel : selected_) {
            const QRect r = pageRectInView(sel.page);
            const QRectF b = report_->pages[std::size_t(sel.page)].texts[std::size_t(sel.text)].box;
            const QRectF box(r.left() + b.left() * s, r.top() + b.top() * s, b.width() * s, b.height() * s);
            if (box.intersects(QRectF(viewport()->rect()))) painter.fillRect(box, QColor(51, 153, 255, 80));
        }
        if (!band_.isNull()) {
            painter.setPen(QPen(QColor(51, 153, 255), 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(band_);
        }
    }
    // setReport resets shownOnce_, so this signal comes once per report.
    if (!shownOnce_) {
        shownOnce_ = true;
        emit firstPageShown();
    }
}

// In Factor mode a resize leaves the zoom alone, so the page is not scrolled back; in the fit
// modes the zoom may change and the current page is kept.
void TqvxPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const int page = current_;
    applyFit();
    updateGeometryOfPages();
    if (page > 0 && mode_ != ZoomMode::Factor) setCurrentPage(page);
}

// paintEvent places everything from the scroll values, so a repaint is enough and the deltas are
// not needed.
void TqvxPageView::scrollContentsBy(int, int) {
    viewport()->update();
    if (!placing_) followScroll();
}

// Example: pitch 1012, scroll value 1500, view 600 px high: middle = 1500 + 300 - 6 = 1794, and
// 1794 / 1012 + 1 gives page 2.
void TqvxPageView::followScroll() {
    const int n = pageCount();
    if (n == 0) return;
    // The page under the middle of the view is the current one.
    const int h = pageSizePx().height() + kMargin;
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2 - kMargin / 2;
    setCurrent(std::clamp(middle / std::max(h, 1) + 1, 1, n));
}

// Any drag in progress is dropped; only the text tool keeps a selection.
void TqvxPageView::setTool(Tool tool) {
    tool_ = tool;
    dragging_ = false;
    band_ = QRect();
    if (tool != Tool::Text && !selected_.empty()) {
        selected_.clear();
        viewport()->update();
    }
    updateCursor();
}

void TqvxPageView::updateCursor() {
    switch (tool_) {
    case Tool::Hand: viewport()->setCursor(dragging_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor); break;
    case Tool::Zoom: viewport()->setCursor(Qt::CrossCursor); break;
    case Tool::Text: viewport()->setCursor(Qt::IBeamCursor); break;
    }
}

// The press point and the scroll values are kept so a drag works from totals, not from steps.
void TqvxPageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    dragging_ = true;
    dragFrom_ = event->position().toPoint();
    dragScroll_ = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
    if (tool_ == Tool::Text) band_ = QRect(dragFrom_, dragFrom_);
    updateCursor();
}

void TqvxPageView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    // The scroll follows the total offset from the press, so no error builds up over many moves.
    if (tool_ == Tool::Hand) {
        const QPoint d = at - dragFrom_;
        horizontalScrollBar()->setValue(dragScroll_.x() - d.x());
        verticalScrollBar()->setValue(dragScroll_.y() - d.y());
    } else if (tool_ == Tool::Text) {
        band_ = QRect(dragFrom_, at).normalized();
        viewport()->update();
    }
}

void TqvxPageView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return QAbstractScrollArea::mouseReleaseEvent(event);
    dragging_ = false;
    const QPoint at = event->position().toPoint();
    // The zoom tool acts on release, at the point where the mouse is let go.
    if (tool_ == Tool::Zoom) {
        zoomAt(at, event->modifiers().testFlag(Qt::ShiftModifier));
    } else if (tool_ == Tool::Text) {
        selectTexts(QRect(dragFrom_, at).normalized());
        band_ = QRect();
        viewport()->update();
    }
    updateCursor();
}

// The content point under the mouse is rescaled past the margin by the zoom ratio: with k = 1.25,
// content x 512 and mouse x 100, the new value is 500 * 1.25 + 12 - 100 = 537. These values
// replace the scroll to the current page that setZoom made, and followScroll then sets the page,
// as placing_ kept it from doing so.
void TqvxPageView::zoomAt(const QPoint& at, bool out) {
    if (pageCount() == 0) return;
    // The point of the paper under the mouse stays under it.
    const double before = pxPerMm();
    const QPointF content(at.x() + horizontalScrollBar()->value(), at.y() + verticalScrollBar()->value());
    if (out)
        zoomOut();
    else
        zoomIn();
    const double k = pxPerMm() / before;
    placing_ = true;
    horizontalScrollBar()->setValue(int(std::lround((content.x() - kMargin) * k + kMargin - at.x())));
    verticalScrollBar()->setValue(int(std::lround((content.y() - kMargin) * k + kMargin - at.y())));
    placing_ = false;
    followScroll();
    viewport()->update();
}

// The band is in viewport pixels and is turned into the page's mm by the page's offset and the
// scale; a band without size counts as 1 px. Empty texts are never selected. Selection is in page
// and list order; selectedText sorts it.
void TqvxPageView::selectTexts(const QRect& band) {
    selected_.clear();
    const double s = pxPerMm();
    for (int page = 0; page < pageCount(); ++page) {
        const QRect r = pageRectInView(page);
        const QRect on = band.intersected(r);
        // A click without a drag takes the text under it.
        if (on.isNull() && !(band.width() <= 1 && band.height() <= 1 && r.contains(band.topLeft()))) continue;
        const QRectF mm(QPointF(band.left() - r.left(), band.top() - r.top()) / s,
                        QSizeF(std::max(band.width(), 1), std::max(band.height(), 1)) / s);
        const std::vector<PlacedText>& texts = report_->pages[std::size_t(page)].texts;
        for (int i = 0; i < int(texts.size()); ++i)
            if (!texts[std::size_t(i)].text.isEmpty() && texts[std::size_t(i)].box.intersects(mm))
                selected_.push_back({page, i});
    }
}

// Tops 10.1 and 10.2 mm give row keys 20 and 20, so both texts share a row; the stable sort keeps
// list order for equal keys. Texts of a row are joined by tabs, rows and pages by newlines.
QString TqvxPageView::selectedText() const {
    if (!report_ || selected_.empty()) return {};
    // Reading order: page, row (tops to the half millimetre), left to right.
    struct Key {
        int page;
        long long row;
        double left;
        const QString* text;
    };
    std::vector<Key> order;
    for (const Selected& sel : selected_) {
        const PlacedText& t = report_->pages[std::size_t(sel.page)].texts[std::size_t(sel.text)];
        order.push_back({sel.page, std::llround(t.box.top() * 2), t.box.left(), &t.text});
    }
    std::stable_sort(order.begin(), order.end(), [](const Key& a, const Key& b) {
        return std::tie(a.page, a.row, a.left) < std::tie(b.page, b.row, b.left);
    });
    QString out;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0)
            out += order[i].page == order[i - 1].page && order[i].row == order[i - 1].row ? QLatin1Char('\t')
                                                                                        : QLatin1Char('\n');
        out += *order[i].text;
    }
    return out;
}

void TqvxPageView::copySelection() const {
    // With nothing selected the clipboard is left as it is.
    if (!selected_.empty()) QApplication::clipboard()->setText(selectedText());
}

// Each wheel event with Ctrl zooms one step whatever its delta, and is accepted so it does not
// also scroll.
void TqvxPageView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0) zoomIn();
        else if (event->angleDelta().y() < 0) zoomOut();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// Ctrl+PageDown and Ctrl+PageUp move by whole pages, clamped by setCurrentPage; without Ctrl these
// keys go to the scroll area, which scrolls by the page step of one view height.
void TqvxPageView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Home: setCurrentPage(1); return;
    case Qt::Key_End: setCurrentPage(pageCount()); return;
    case Qt::Key_PageDown:
        if (event->modifiers() & Qt::ControlModifier) return setCurrentPage(current_ + 1);
        break;
    case Qt::Key_PageUp:
        if (event->modifiers() & Qt::ControlModifier) return setCurrentPage(current_ - 1);
        break;
    default: break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}
