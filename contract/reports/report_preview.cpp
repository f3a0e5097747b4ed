/*
 * A dialog that shows a report's prepared pages in Qt's print preview and drives printing, export,
 * page setup, zoom and page moves from a toolbar. The preview asks for pages through
 * paintRequested, and paintPages answers by painting every page of the report's prepared layout
 * onto the preview's printer. Page setup changes the report's layout, copies it back onto that
 * printer and asks the preview to repaint. Toolbar actions take their texts as object names, so
 * action() finds them by findChild.
 */
#include "contract/reports/report_preview.h"

#include "contract/reports/qvxReport.h"
#include "contract/reports/report_export.h"
#include "contract/reports/report_render.h"
#include "core/services.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qv::report;

TqvxPreviewDialog::TqvxPreviewDialog(TqvxReport& report, QWidget* parent)
    : QDialog(parent), report_(report), printer_(std::make_unique<QPrinter>(QPrinter::ScreenResolution)) {
    // Full-page mode puts the painter's origin at the paper's corner, matching the millimetre
    // positions PaintReportPage draws from.
    printer_->setFullPage(true);
    printer_->setPageLayout(report_.PageLayout());
    printer_->setDocName(report_.Title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setZoomMode(QPrintPreviewWidget::FitToWidth);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &TqvxPreviewDialog::paintPages);
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &TqvxPreviewDialog::refreshPageLabel);

    // The object name set here is what action() looks up.
    auto add = [&](const QString& text, const QIcon& icon, auto slot) {
        QAction* a = bar->addAction(icon, text);
        a->setObjectName(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("打印"), QIcon::fromTheme(QStringLiteral("document-print")), [this] { report_.Print(); });

    auto* exportMenu = new QMenu(this);
    // One menu entry per registered export class; each passes its class name to report_.Export.
    for (const QString& className : RegisteredReportExports()) {
        const auto exporter = CreateReportExport(className);
        QAction* a = exportMenu->addAction(exporter->Caption());
        a->setData(className);
        connect(a, &QAction::triggered, this, [this, className] { report_.Export(className); });
    }
    exportButton_ = new QToolButton(this);
    exportButton_->setText(QStringLiteral("导出"));
    exportButton_->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    exportButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportButton_->setPopupMode(QToolButton::InstantPopup);
    exportButton_->setMenu(exportMenu);
    // With no export class registered, the button is disabled rather than opening an empty menu.
    exportButton_->setEnabled(!exportMenu->isEmpty());
    // addWidget returns the toolbar's action for the button; naming it lets action("导出") find it
    // like the other commands.
    QAction* exportAction = bar->addWidget(exportButton_);
    exportAction->setObjectName(QStringLiteral("导出"));
    exportAction->setText(QStringLiteral("导出"));

    add(QStringLiteral("页面设置"), style()->standardIcon(QStyle::SP_FileDialogDetailedView), [this] { pageSetup(); });
    bar->addSeparator();
    add(QStringLiteral("放大"), style()->standardIcon(QStyle::SP_ArrowUp), [this] { preview_->zoomIn(); });
    add(QStringLiteral("缩小"), style()->standardIcon(QStyle::SP_ArrowDown), [this] { preview_->zoomOut(); });
    add(QStringLiteral("适合宽度"), style()->standardIcon(QStyle::SP_TitleBarMaxButton), [this] { preview_->fitToWidth(); });
    add(QStringLiteral("整页"), style()->standardIcon(QStyle::SP_TitleBarNormalButton), [this] { preview_->fitInView(); });
    bar->addSeparator();
    // The page label is refreshed here directly after each page move.
    add(QStringLiteral("首页"), style()->standardIcon(QStyle::SP_MediaSkipBackward), [this] { preview_->setCurrentPage(1); refreshPageLabel(); });
    add(QStringLiteral("上页"), style()->standardIcon(QStyle::SP_MediaSeekBackward),
        [this] { preview_->setCurrentPage(preview_->currentPage() - 1); refreshPageLabel(); });
    pageLabel_ = new QLabel(this);
    pageLabel_->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(pageLabel_);
    add(QStringLiteral("下页"), style()->standardIcon(QStyle::SP_MediaSeekForward),
        [this] { preview_->setCurrentPage(preview_->currentPage() + 1); refreshPageLabel(); });
    add(QStringLiteral("末页"), style()->standardIcon(QStyle::SP_MediaSkipForward),
        [this] { preview_->setCurrentPage(preview_->pageCount()); refreshPageLabel(); });
    bar->addSeparator();
    add(QStringLiteral("关闭"), style()->standardIcon(QStyle::SP_DialogCloseButton), [this] { reject(); });

    layout->addWidget(bar);
    layout->addWidget(preview_, 1);
    resize(1000, 760);
    refreshPageLabel();
}

TqvxPreviewDialog::~TqvxPreviewDialog() = default;

QAction* TqvxPreviewDialog::action(const QString& text) const {
    // findChild searches all descendants by object name and returns the first match, or nullptr.
    return findChild<QAction*>(text);
}

QList<QAction*> TqvxPreviewDialog::exportActions() const {
    return exportButton_->menu()->actions();
}

int TqvxPreviewDialog::currentPage() const {
    return preview_->currentPage();
}

void TqvxPreviewDialog::paintPages(QPrinter* printer) {
    const LaidOutReport* report = report_.Prepared();
    // Without a prepared report, the preview gets no pages.
    if (!report) return;
    QPainter painter(printer);
    for (int i = 0; i < int(report->pages.size()); ++i) {
        // A new page comes before every page except the first, so the printer holds exactly one
        // page per laid-out page.
        if (i > 0) printer->newPage();
        PaintReportPage(painter, *report, i);
    }
}

void TqvxPreviewDialog::pageSetup() {
    // The dialog works on a separate printer, so a cancelled dialog leaves the preview's printer
    // untouched; the margins are seeded from the template in millimetres.
    QPrinter setup(QPrinter::ScreenResolution);
    setup.setPageLayout(report_.PageLayout());
    if (const auto* r = report_.Prepared()) {
        const ReportTemplate& t = *r->tmpl;
        setup.setPageMargins(QMarginsF(t.marginLeft, t.marginTop, t.marginRight, t.marginBottom), QPageLayout::Millimeter);
    }
    QPageSetupDialog dialog(&setup, this);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    if (qv::services().runDialog(dialog, true) != QDialog::Accepted) return;
    QPageLayout chosen = setup.pageLayout();
    chosen.setUnits(QPageLayout::Millimeter);
    // If the report rejects the chosen layout, the printer and preview keep their current one.
    if (!report_.ApplyPageLayout(chosen)) return;
    printer_->setPageLayout(report_.PageLayout());
    preview_->updatePreview();
}

void TqvxPreviewDialog::refreshPageLabel() {
    // The total comes from the report's own page count, not from the preview widget's.
    pageLabel_->setText(QStringLiteral("第 %1 / %2 页").arg(preview_->currentPage()).arg(report_.PageCount()));
}
