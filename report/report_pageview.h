// The pages of a prepared report on the screen, drawn by the report layer's
// own painter (no printer is asked for anything): one below the other, zoomed
// to the width, the whole page or a factor; Ctrl + wheel zooms. The mouse
// works by the tool chosen: the hand drags the pages, the zoom tool zooms in
// where it clicks (out with Shift), the text tool selects the texts its
// rectangle touches, which Ctrl+C copies. Places found in the pages are
// marked over them.
#pragma once

#include "report/report_layout.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <vector>

class TqvxPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { FitWidth, FitPage, Factor };
    enum class Tool { Hand, Zoom, Text };

    // A marked place: a page (0-based), a box on it in mm, and the find hit
    // it belongs to.
    struct Mark {
        int page = 0;
        QRectF box;
        int hit = 0;
    };

    explicit TqvxPageView(QWidget* parent = nullptr);
    ~TqvxPageView() override;

    // The pages to show (null: none); the view keeps its page where it can.
    void setReport(const qv::report::LaidOutReport* report);
    const qv::report::LaidOutReport* report() const { return report_; }
    int pageCount() const;

    // 1-based; 0 without pages.
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    // Brings a place of a page (0-based, mm) into view, its page current.
    void showPlace(int page, const QRectF& box);

    // 1.0 shows the paper at its size on the screen.
    double zoom() const { return zoom_; }
    ZoomMode zoomMode() const { return mode_; }
    void setZoom(double factor);
    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void fitToPage();

    // The marks and the hit whose marks are the current ones (-1: none).
    void setMarks(std::vector<Mark> marks, int currentHit);

    // The page's rectangle in the viewport's pixels (0-based page).
    QRect pageRectInView(int page) const;

    Tool tool() const { return tool_; }
    void setTool(Tool tool);
    // The texts the text tool selected, by page and place: a line per row of
    // texts, the texts of a row apart by tabs; what Ctrl+C copies.
    QString selectedText() const;
    void copySelection() const;

signals:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);
    // Once per setReport, when the first page has been drawn on the screen.
    void firstPageShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double pxPerMm() const;
    QSize pageSizePx() const;
    int pageTop(int page) const; // in content pixels
    void updateGeometryOfPages();
    void applyFit();
    void setFit(ZoomMode mode);
    void followScroll();
    const QImage& pageImage(int page);
    void setCurrent(int page);
    void zoomAt(const QPoint& at, bool out);
    void selectTexts(const QRect& band);
    void updateCursor();

    const qv::report::LaidOutReport* report_ = nullptr;
    double zoom_ = 1.0;
    ZoomMode mode_ = ZoomMode::FitWidth;
    int current_ = 0;
    bool placing_ = false; // the view scrolls itself: the current page stays as set
    bool shownOnce_ = false;
    QHash<int, QImage> cache_;
    QList<int> cacheOrder_;
    std::vector<Mark> marks_;
    int currentHit_ = -1;
    QPoint dragFrom_;
    QPoint dragScroll_;
    bool dragging_ = false;
    Tool tool_ = Tool::Hand;
    QRect band_; // the text tool's rectangle while it is dragged
    struct Selected {
        int page, text;
    };
    std::vector<Selected> selected_;
};
