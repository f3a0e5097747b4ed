/*
 * Provides the page-setup dialog and the preview window that sits around a TqvxReport. The
 * preview's toolbar, find bar and outline tree all read the report's current prepared pages.
 * Whenever those change through page setup, opening a file or the designer, reportChanged reloads
 * the page view, rebuilds the outline, reruns the search and refreshes the page navigator. Actions
 * are found later by object name, which is their visible text, so changing a label changes the key
 * action() uses. Searching keeps hits_ and currentHit_, and every rerun of the search resets both.
 */
#include "report/report_preview.h"

#include "core/ui/services.h"
#include "report/qvxReport.h"
#include "report/report_designer.h"
#include "report/report_export.h"
#include "report/report_pageview.h"
#include "report/report_paper.h"
#include "report/report_render.h"
#include "ui_report_pagesetup.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace qv::report;

namespace {
// Offered by both the open and the save requests.
const QString kReportFilter = QStringLiteral("报表文件 (*.qvxp)");
} // namespace

// ---- 页面设置 ----------------------------------------------------------------------

TqvxPageSetupDialog::TqvxPageSetupDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TqvxPageSetupDialog>()) {
    ui_->setupUi(this);
    // Entries come from papers(), so their text is exactly what paperNamed matches in pageLayout.
    for (const Paper& p : papers()) ui_->cmb_size->addItem(QString::fromLatin1(p.name));
    ui_->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    ui_->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(ui_->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui_->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TqvxPageSetupDialog::~TqvxPageSetupDialog() = default;

void TqvxPageSetupDialog::setPage(const ReportTemplate& t) {
    // A name not in the list leaves the combo box on its current entry.
    ui_->cmb_size->setCurrentText(t.pageSizeName);
    (t.landscape ? ui_->rb_landscape : ui_->rb_portrait)->setChecked(true);
    ui_->spn_left->setValue(t.marginLeft);
    ui_->spn_top->setValue(t.marginTop);
    ui_->spn_right->setValue(t.marginRight);
    ui_->spn_bottom->setValue(t.marginBottom);
}

// Falls back to the first paper when the combo text names none; sizes and margins are in
// millimetres.
QPageLayout TqvxPageSetupDialog::pageLayout() const {
    const Paper* paper = paperNamed(ui_->cmb_size->currentText());
    QPageLayout layout(QPageSize(paper ? paper->id : papers().front().id), ui_->rb_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
    // Margins as typed: the paper sets no minimum here.
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(QMarginsF(ui_->spn_left->value(), ui_->spn_top->value(), ui_->spn_right->value(),
                                ui_->spn_bottom->value()));
    return layout;
}

// ---- the preview --------------------------------------------------------------------

TqvxPreviewDialog::TqvxPreviewDialog(TqvxReport& report, QWidget* parent) : QDialog(parent), report_(report) {
    // Builds the toolbar, find bar and outline-and-pages splitter, then calls reportChanged once
    // so every control starts from the report's pages.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new QToolBar(this);
    bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    view_ = new TqvxPageView(this);

    // Each action's object name is its text, which is how action() finds it later; a slot taking a
    // bool receives the triggered signal's checked flag.
    auto add = [&](const QString& text, const QIcon& icon, auto slot) {
        QAction* a = bar_->addAction(icon, text);
        a->setObjectName(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Falls back to a standard style icon when the icon theme lacks the named one.
    auto icon = [&](const char* theme, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QString::fromLatin1(theme), style()->standardIcon(fallback));
    };
    add(QStringLiteral("打印"), icon("document-print", QStyle::SP_FileIcon), [this] { print(); })
        ->setShortcut(QKeySequence::Print);
    add(QStringLiteral("打开"), icon("document-open", QStyle::SP_DialogOpenButton), [this] { load(); });
    add(QStringLiteral("保存"), icon("document-save", QStyle::SP_DialogSaveButton), [this] { save(); })
        ->setShortcut(QKeySequence::Save);

    auto* exportMenu = new QMenu(this);
    // One menu entry per registered export class; an exporter is created here only to read its
    // caption.
    for (const QString& className : RegisteredReportExports()) {
        const auto exporter = CreateReportExport(className);
        QAction* a = exportMenu->addAction(exporter->Caption());
        a->setData(className);
        // className is captured by value, and the report itself performs the export.
        connect(a, &QAction::triggered, this, [this, className] { report_.Export(className); });
    }
    exportButton_ = new QToolButton(this);
    exportButton_->setText(QStringLiteral("导出"));
    exportButton_->setIcon(icon("document-save-as", QStyle::SP_DriveFDIcon));
    exportButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportButton_->setPopupMode(QToolButton::InstantPopup);
    exportButton_->setMenu(exportMenu);
    // With no export registered the button is disabled.
    exportButton_->setEnabled(!exportMenu->isEmpty());
    QAction* exportAction = bar_->addWidget(exportButton_);
    exportAction->setObjectName(QStringLiteral("导出"));
    exportAction->setText(QStringLiteral("导出"));

    // Hiding the bar clears the hits and the marks; showing it reruns the search, because runFind
    // finds nothing while the bar is hidden.
    QAction* find = add(QStringLiteral("查找"), icon("edit-find", QStyle::SP_FileDialogContentsView), [this](bool on) {
        findBar_->setVisible(on);
        if (on) {
            findEdit_->setFocus();
            findEdit_->selectAll();
            runFind();
        } else {
            hits_.clear();
            currentHit_ = -1;
            view_->setMarks({}, -1);
        }
    });
    find->setCheckable(true);
    find->setShortcut(QKeySequence::Find);
    QAction* outline = add(QStringLiteral("大纲"), icon("view-list-tree", QStyle::SP_FileDialogListView),
                           [this](bool on) { outline_->setVisible(on); });
    outline->setCheckable(true);
    add(QStringLiteral("页面设置"), icon("document-properties", QStyle::SP_FileDialogDetailedView), [this] { pageSetup(); });

    // 工具: what the mouse does on the pages.
    auto* toolMenu = new QMenu(this);
    auto* tools = new QActionGroup(this);
    // Hand starts checked; the action group lets only one tool be checked at a time.
    const std::pair<const char*, TqvxPageView::Tool> toolList[] = {{"手形工具", TqvxPageView::Tool::Hand},
                                                                  {"缩放工具", TqvxPageView::Tool::Zoom},
                                                                  {"文本工具", TqvxPageView::Tool::Text}};
    for (const auto& [text, tool] : toolList) {
        QAction* a = toolMenu->addAction(QString::fromUtf8(text));
        a->setObjectName(a->text());
        a->setCheckable(true);
        a->setChecked(tool == TqvxPageView::Tool::Hand);
        tools->addAction(a);
        // tool = tool copies the structured binding into the lambda, since structured bindings
        // cannot be captured directly before C++20.
        connect(a, &QAction::triggered, this, [this, tool = tool] { view_->setTool(tool); });
    }
    auto* toolButton = new QToolButton(this);
    toolButton->setText(QStringLiteral("工具"));
    toolButton->setIcon(icon("applications-accessories", QStyle::SP_ToolBarHorizontalExtensionButton));
    toolButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolButton->setPopupMode(QToolButton::InstantPopup);
    toolButton->setMenu(toolMenu);
    QAction* toolAction = bar_->addWidget(toolButton);
    toolAction->setObjectName(QStringLiteral("工具"));
    toolAction->setText(QStringLiteral("工具"));
    bar_->addSeparator();
    add(QStringLiteral("放大"), icon("zoom-in", QStyle::SP_ArrowUp), [this] { view_->zoomIn(); })
        ->setShortcut(QKeySequence::ZoomIn);
    add(QStringLiteral("缩小"), icon("zoom-out", QStyle::SP_ArrowDown), [this] { view_->zoomOut(); })
        ->setShortcut(QKeySequence::ZoomOut);
    add(QStringLiteral("适合宽度"), icon("zoom-fit-width", QStyle::SP_TitleBarMaxButton), [this] { view_->fitToWidth(); });
    add(QStringLiteral("整页"), icon("zoom-fit-best", QStyle::SP_TitleBarNormalButton), [this] { view_->fitToPage(); });
    bar_->addSeparator();
    // The view counts pages from 1.
    add(QStringLiteral("首页"), icon("go-first", QStyle::SP_MediaSkipBackward), [this] { view_->setCurrentPage(1); });
    add(QStringLiteral("上页"), icon("go-previous", QStyle::SP_MediaSeekBackward),
        [this] { view_->setCurrentPage(view_->currentPage() - 1); });
    pageEdit_ = new QSpinBox(this);
    pageEdit_->setObjectName(QStringLiteral("页码"));
    pageEdit_->setPrefix(QStringLiteral("第 "));
    pageEdit_->setSuffix(QStringLiteral(" 页"));
    // The page changes on Enter or when focus leaves, not on every keystroke.
    pageEdit_->setKeyboardTracking(false);
    pageEdit_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    pageEdit_->setAlignment(Qt::AlignCenter);
    pageEdit_->setMinimumWidth(90);
    // Moves the view only when the number differs from its current page.
    connect(pageEdit_, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != view_->currentPage()) view_->setCurrentPage(page);
    });
    bar_->addWidget(pageEdit_);
    pageCountLabel_ = new QLabel(this);
    pageCountLabel_->setContentsMargins(4, 0, 6, 0);
    bar_->addWidget(pageCountLabel_);
    add(QStringLiteral("下页"), icon("go-next", QStyle::SP_MediaSeekForward),
        [this] { view_->setCurrentPage(view_->currentPage() + 1); });
    add(QStringLiteral("末页"), icon("go-last", QStyle::SP_MediaSkipForward),
        [this] { view_->setCurrentPage(view_->pageCount()); });
    bar_->addSeparator();
    QAction* edit = add(QStringLiteral("编辑"), icon("document-edit", QStyle::SP_FileDialogInfoView), [this] { design(); });
    // Hidden when the report has no designer; its enabled state follows CanDesign in
    // reportChanged.
    edit->setVisible(report_.HasDesigner);
    add(QStringLiteral("关闭"), icon("window-close", QStyle::SP_DialogCloseButton), [this] { reject(); });

    // The find bar, shown by 查找.
    findBar_ = new QWidget(this);
    auto* findLayout = new QHBoxLayout(findBar_);
    findLayout->setContentsMargins(6, 3, 6, 3);
    findLayout->addWidget(new QLabel(QStringLiteral("查找内容:"), findBar_));
    findEdit_ = new QLineEdit(findBar_);
    findEdit_->setObjectName(QStringLiteral("查找内容"));
    findEdit_->setMinimumWidth(220);
    findEdit_->setClearButtonEnabled(true);
    findLayout->addWidget(findEdit_);
    wholeWord_ = new QCheckBox(QStringLiteral("全字匹配"), findBar_);
    matchCase_ = new QCheckBox(QStringLiteral("区分大小写"), findBar_);
    findLayout->addWidget(wholeWord_);
    findLayout->addWidget(matchCase_);
    auto* previous = new QPushButton(QStringLiteral("上一个"), findBar_);
    auto* next = new QPushButton(QStringLiteral("下一个"), findBar_);
    previous->setAutoDefault(false);
    next->setAutoDefault(false);
    findLayout->addWidget(previous);
    findLayout->addWidget(next);
    findResult_ = new QLabel(findBar_);
    findLayout->addWidget(findResult_);
    findLayout->addStretch(1);
    findBar_->hide();
    // Every edit or option change reruns the whole search and drops the current hit.
    connect(findEdit_, &QLineEdit::textChanged, this, [this] { runFind(); });
    connect(wholeWord_, &QCheckBox::toggled, this, [this] { runFind(); });
    connect(matchCase_, &QCheckBox::toggled, this, [this] { runFind(); });
    connect(findEdit_, &QLineEdit::returnPressed, this, [this] { findNext(); });
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(previous, &QPushButton::clicked, this, [this] { findPrevious(); });
    // Shortcut-only actions added to the dialog, so the platform's find-next and find-previous
    // keys work even while the find bar is hidden; findNext and findPrevious then open it.
    auto* nextKey = new QAction(this);
    nextKey->setShortcut(QKeySequence::FindNext);
    connect(nextKey, &QAction::triggered, this, [this] { findNext(); });
    auto* previousKey = new QAction(this);
    previousKey->setShortcut(QKeySequence::FindPrevious);
    connect(previousKey, &QAction::triggered, this, [this] { findPrevious(); });
    addActions({nextKey, previousKey});

    // The outline beside the pages, shown by 大纲.
    splitter_ = new QSplitter(Qt::Horizontal, this);
    outline_ = new QTreeWidget(splitter_);
    outline_->setObjectName(QStringLiteral("大纲"));
    outline_->setHeaderHidden(true);
    outline_->setColumnCount(1);
    outline_->setMinimumWidth(160);
    connect(outline_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { outlineClicked(item); });
    connect(outline_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { outlineClicked(item); });
    splitter_->addWidget(outline_);
    splitter_->addWidget(view_);
    // The page view takes all the extra width.
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({220, 800});

    layout->addWidget(bar_);
    layout->addWidget(findBar_);
    layout->addWidget(splitter_, 1);
    resize(1000, 760);

    // Every page change the view reports updates the spin box, the count and the navigation
    // buttons.
    connect(view_, &TqvxPageView::currentPageChanged, this, [this] { refreshNavigator(); });
    // Runs after every widget exists, since it touches the view, the outline, the find bar and the
    // actions.
    reportChanged();
    // A report with groups opens with its outline.
    outline->setChecked(outline_->topLevelItemCount() > 0);
    outline_->setVisible(outline->isChecked());
    view_->setFocus();
}

TqvxPreviewDialog::~TqvxPreviewDialog() = default;

// Finds by object name, which add() sets to the action's text; null if no action has that name.
QAction* TqvxPreviewDialog::action(const QString& text) const {
    return findChild<QAction*>(text);
}

// In the order the constructor added them, one per registered export.
QList<QAction*> TqvxPreviewDialog::exportActions() const {
    return exportButton_->menu()->actions();
}

int TqvxPreviewDialog::currentPage() const {
    return view_->currentPage();
}

// Page setup is enabled only for pages prepared in this session, not loaded from a file, matching
// pageSetup's own check.
void TqvxPreviewDialog::reportChanged() {
    view_->setReport(report_.Prepared());
    rebuildOutline();
    runFind();
    const bool fresh = !report_.IsLoaded();
    action(QStringLiteral("页面设置"))->setEnabled(fresh && report_.Prepared());
    action(QStringLiteral("编辑"))->setEnabled(report_.CanDesign());
    // An empty title keeps the window's previous title.
    if (!report_.Title.isEmpty()) setWindowTitle(report_.Title);
    refreshNavigator();
}

// With no pages the range is 0 to 0, so the spin box shows 0; otherwise it is 1 to n. Signals are
// blocked so that setting the value does not call back into the view. On page 1 of 3, 首页 and 上页
// are off and 下页 and 末页 are on.
void TqvxPreviewDialog::refreshNavigator() {
    const int n = view_->pageCount();
    const QSignalBlocker block(pageEdit_);
    pageEdit_->setRange(n == 0 ? 0 : 1, n);
    pageEdit_->setValue(view_->currentPage());
    pageCountLabel_->setText(QStringLiteral("共 %1 页").arg(n));
    const int page = view_->currentPage();
    action(QStringLiteral("首页"))->setEnabled(page > 1);
    action(QStringLiteral("上页"))->setEnabled(page > 1);
    action(QStringLiteral("下页"))->setEnabled(page < n);
    action(QStringLiteral("末页"))->setEnabled(page < n);
}

// Turns off the toolbar and the find bar but leaves the page view usable.
void TqvxPreviewDialog::enableCommands(bool enabled) {
    bar_->setEnabled(enabled);
    findBar_->setEnabled(enabled);
}

void TqvxPreviewDialog::print() {
    // The print system may keep the operator waiting; the pages stay on the
    // screen and the commands wait for it.
    enableCommands(false);
    report_.Print();
    enableCommands(true);
}

// Returns without asking when there are no pages or they were loaded from a file; after the dialog
// is accepted, the preview refreshes only if ApplyPageLayout reports success.
void TqvxPreviewDialog::pageSetup() {
    const LaidOutReport* r = report_.Prepared();
    if (!r || report_.IsLoaded()) return;
    TqvxPageSetupDialog dialog(this);
    dialog.setPage(*r->tmpl);
    if (qv::services().runDialog(dialog, true) != QDialog::Accepted) return;
    if (report_.ApplyPageLayout(dialog.pageLayout())) reportChanged();
}

void TqvxPreviewDialog::save() {
    if (!report_.Prepared()) return;
    qv::FileRequest request;
    request.caption = QStringLiteral("保存报表");
    request.filter = kReportFilter;
    // A title "Sales" suggests "Sales.qvxp"; an empty title suggests 报表.qvxp.
    request.defaultName = (report_.Title.isEmpty() ? QStringLiteral("报表") : report_.Title) + QStringLiteral(".qvxp");
    request.owner = this;
    QString path = qv::services().saveFileName(request);
    if (path.isEmpty()) return;
    // A name typed without any suffix gets .qvxp; a name with another suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".qvxp");
    report_.SavePreparedReport(path);
}

void TqvxPreviewDialog::load() {
    qv::FileRequest request;
    request.caption = QStringLiteral("打开报表");
    request.filter = kReportFilter;
    request.owner = this;
    const QString path = qv::services().openFileName(request);
    if (path.isEmpty()) return;
    // If loading fails, the pages already shown stay.
    if (report_.LoadPreparedReport(path)) reportChanged();
}

// runDialog blocks until the designer closes; the template is replaced only if the designer saved
// and ReplaceTemplate accepts the bytes.
void TqvxPreviewDialog::design() {
    if (!report_.CanDesign()) return;
    TqvxDesignerDialog designer(report_, this);
    qv::services().runDialog(designer, true);
    // What the designer saved is the template from now on.
    if (designer.saved() && report_.ReplaceTemplate(designer.savedBytes())) reportChanged();
}

// ---- outline --------------------------------------------------------------------

void TqvxPreviewDialog::rebuildOutline() {
    // parents holds the chain of open items by level, parents[k] being the latest item at level k.
    // Truncating it to e.level and pushing the new item makes each entry a child of the latest
    // shallower one: levels 0, 1, 1, 0 give A, B under A, C under A, then D at the top.
    outline_->clear();
    const LaidOutReport* r = report_.Prepared();
    if (!r) return;
    std::vector<QTreeWidgetItem*> parents;
    for (int i = 0; i < int(r->outline.size()); ++i) {
        const OutlineEntry& e = r->outline[std::size_t(i)];
        const QString text = e.text.isEmpty() ? QStringLiteral("(空)") : e.text;
        parents.resize(std::min<std::size_t>(parents.size(), std::size_t(e.level)));
        auto* item = parents.empty() ? new QTreeWidgetItem(outline_, {text}) : new QTreeWidgetItem(parents.back(), {text});
        // Stores the outline index, which outlineClicked checks against the current outline before
        // use.
        item->setData(0, Qt::UserRole, i);
        item->setToolTip(0, QStringLiteral("%1 (第 %2 页)").arg(text).arg(e.page + 1));
        parents.push_back(item);
    }
    // Expands the top-level items so that second-level entries show.
    outline_->expandToDepth(0);
}

void TqvxPreviewDialog::outlineClicked(QTreeWidgetItem* item) {
    const LaidOutReport* r = report_.Prepared();
    if (!r || !item) return;
    const int i = item->data(0, Qt::UserRole).toInt();
    if (i < 0 || i >= int(r->outline.size())) return;
    const OutlineEntry& e = r->outline[std::size_t(i)];
    // Asks the view for a strip one unit tall across the page's full width at the entry's y.
    view_->showPlace(e.page, QRectF(0, e.y, r->pageWidth, 1));
}

// ---- find --------------------------------------------------------------------------

std::vector<TqvxPageView::Mark> TqvxPreviewDialog::hitMarks() const {
    // TextRangeBoxes may give several boxes for one hit; each box carries the hit's index so the
    // view can pick out the current hit.
    std::vector<TqvxPageView::Mark> marks;
    const LaidOutReport* r = report_.Prepared();
    if (!r) return marks;
    for (int i = 0; i < int(hits_.size()); ++i) {
        const FindHit& h = hits_[std::size_t(i)];
        for (const QRectF& box : TextRangeBoxes(*r, r->pages[std::size_t(h.page)].texts[std::size_t(h.text)], h.from, h.length))
            marks.push_back({h.page, box, i});
    }
    return marks;
}

// Always resets the current hit; with no pages, a hidden bar or an empty search, the marks are
// cleared and no hits are kept.
void TqvxPreviewDialog::runFind() {
    hits_.clear();
    currentHit_ = -1;
    const LaidOutReport* r = report_.Prepared();
    const QString what = findEdit_->text();
    if (r && findBar_->isVisibleTo(this) && !what.isEmpty())
        hits_ = FindInReport(*r, what, wholeWord_->isChecked(), matchCase_->isChecked());
    view_->setMarks(hitMarks(), -1);
    if (what.isEmpty()) findResult_->clear();
    else if (hits_.empty()) findResult_->setText(QStringLiteral("找不到 \"%1\"").arg(what));
    else findResult_->setText(QStringLiteral("共 %1 处").arg(hits_.size()));
}

void TqvxPreviewDialog::showHit(int index) {
    if (hits_.empty()) return;
    const int n = int(hits_.size());
    // With 5 hits, index -1 gives 4 and index 5 gives 0.
    currentHit_ = ((index % n) + n) % n; // past the last hit comes the first again
    const FindHit& h = hits_[std::size_t(currentHit_)];
    view_->setMarks(hitMarks(), currentHit_);
    // Scrolls to the box of the whole placed text, not only the matched characters.
    view_->showPlace(h.page, report_.Prepared()->pages[std::size_t(h.page)].texts[std::size_t(h.text)].box);
    findResult_->setText(QStringLiteral("第 %1 处，共 %2 处").arg(currentHit_ + 1).arg(n));
}

void TqvxPreviewDialog::findNext() {
    // Opening the bar through its action runs the search, so hits_ is current before stepping.
    if (!findBar_->isVisibleTo(this)) action(QStringLiteral("查找"))->trigger();
    if (hits_.empty()) return;
    // Once a hit has been shown, steps on from it whatever page is on the screen.
    if (currentHit_ >= 0) return showHit(currentHit_ + 1);
    // The first hit from the page on the screen onwards.
    const int page = view_->currentPage() - 1;
    int first = 0;
    while (first < int(hits_.size()) && hits_[std::size_t(first)].page < page) ++first;
    showHit(first == int(hits_.size()) ? 0 : first);
}

void TqvxPreviewDialog::findPrevious() {
    if (!findBar_->isVisibleTo(this)) action(QStringLiteral("查找"))->trigger();
    if (hits_.empty()) return;
    if (currentHit_ >= 0) return showHit(currentHit_ - 1);
    // Views count pages from 1 and hits from 0, hence the minus one.
    const int page = view_->currentPage() - 1;
    int last = int(hits_.size()) - 1;
    while (last >= 0 && hits_[std::size_t(last)].page > page) --last;
    showHit(last < 0 ? int(hits_.size()) - 1 : last);
}
