// The preview of a prepared report: the pages in a page view of our own, an
// outline of the report's groups beside them, a find bar, and a toolbar of
// 打印, 打开, 保存, 导出 (the registered export classes), 查找, 大纲, 页面设置,
// 工具 (the hand, zoom and text tools of the page view), zoom, the navigator
// (first, previous, page number, next, last page) and, where the form places
// the designer, 编辑. Nothing in it asks the print
// system before the operator prints.
#pragma once

#include "report/report_pageview.h"
#include "report/report_prepared.h"

#include <QDialog>
#include <QPageLayout>
#include <memory>
#include <vector>

namespace Ui {
class TqvxPageSetupDialog;
}
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TqvxReport;

// 页面设置: paper, orientation and margins of the report's template.
class TqvxPageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit TqvxPageSetupDialog(QWidget* parent = nullptr);
    ~TqvxPageSetupDialog() override;
    Ui::TqvxPageSetupDialog* form() const { return ui_.get(); }

    void setPage(const qv::report::ReportTemplate& t);
    QPageLayout pageLayout() const;

private:
    std::unique_ptr<Ui::TqvxPageSetupDialog> ui_;
};

class TqvxPreviewDialog : public QDialog {
    Q_OBJECT
public:
    TqvxPreviewDialog(TqvxReport& report, QWidget* parent = nullptr);
    ~TqvxPreviewDialog() override;

    TqvxPageView* pageView() const { return view_; }
    // The toolbar's commands by their texts ("打印", "导出", "页面设置", …).
    QAction* action(const QString& text) const;
    // The export menu's entries (one per registered export class).
    QList<QAction*> exportActions() const;
    // 1-based.
    int currentPage() const;
    QSpinBox* pageNumberEdit() const { return pageEdit_; }

    // The find bar.
    QLineEdit* findEdit() const { return findEdit_; }
    QCheckBox* wholeWordBox() const { return wholeWord_; }
    QCheckBox* caseBox() const { return matchCase_; }
    const std::vector<qv::report::FindHit>& hits() const { return hits_; }
    int currentHit() const { return currentHit_; }
    void findNext();
    void findPrevious();

    QTreeWidget* outlineTree() const { return outline_; }

    // The report changed under the preview (page setup, a template from the
    // designer, a loaded file): pages, outline and hits follow.
    void reportChanged();

private:
    void print();
    void pageSetup();
    void save();
    void load();
    void design();
    void refreshNavigator();
    void rebuildOutline();
    void runFind();
    void showHit(int index);
    std::vector<TqvxPageView::Mark> hitMarks() const;
    void outlineClicked(QTreeWidgetItem* item);
    void enableCommands(bool enabled);

    TqvxReport& report_;
    QToolBar* bar_ = nullptr;
    TqvxPageView* view_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTreeWidget* outline_ = nullptr;
    QWidget* findBar_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QLabel* findResult_ = nullptr;
    QSpinBox* pageEdit_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QToolButton* exportButton_ = nullptr;
    std::vector<qv::report::FindHit> hits_;
    int currentHit_ = -1;
};
