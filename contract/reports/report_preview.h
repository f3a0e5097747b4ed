// The preview of a prepared report: Qt's print preview widget with a toolbar
// of 打印, 导出 (the registered export classes), 页面设置, zoom and page moves.
#pragma once

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QToolButton;
class TqvxReport;

class TqvxPreviewDialog : public QDialog {
    Q_OBJECT
public:
    TqvxPreviewDialog(TqvxReport& report, QWidget* parent = nullptr);
    ~TqvxPreviewDialog() override;

    QPrintPreviewWidget* previewWidget() const { return preview_; }
    // The toolbar's commands by their texts ("打印", "导出", "页面设置", …).
    QAction* action(const QString& text) const;
    // The export menu's entries (one per registered export class).
    QList<QAction*> exportActions() const;
    int currentPage() const;

private:
    void paintPages(QPrinter* printer);
    void pageSetup();
    void refreshPageLabel();

    TqvxReport& report_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QToolButton* exportButton_ = nullptr;
};
