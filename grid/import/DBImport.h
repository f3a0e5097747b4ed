// The import window "导入": a staging grid that a workbook or tab-separated
// text file is read into (打开), and 导入, which hands the rows to the
// maintenance window's import callback; 退出 (and Esc) empties it.
#pragma once

#include "grid/gridio.h"

#include <QDialog>
#include <QPointer>
#include <QProgressBar>
#include <functional>
#include <memory>


class TDBGridQv;
class TDBGridImportASXls;
class TDBGridQvData;
class QToolButton;

namespace Ui {
class TfrmImport;
}

class TfrmImport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImport(QWidget* parent = nullptr);
    ~TfrmImport() override;

    // The import callback (the component's DoImport).
    std::function<void(QObject* sender)> ImportCallback;

    // The staging grid: its data and its face for the readers.
    TDBGridQvData* grdimport() const;
    TGridIo* grdimportIo() const;
    // The staging grid's widget.
    TDBGridQv* StagingGrid() const { return grdimport_; }

    void SetDialogTitle(const QString& text) { dialogTitle_ = text; }
    QString DialogTitle() const { return dialogTitle_; }
    static QString OpenFilter();

    void OpenImportFile();
    void btn_insertClick();
    void btn_exitClick();
    void ReadProgress(TDBGridImportASXls* sender, int total, int current);
    void StatusText(TDBGridImportASXls* sender, const QString& text);
    void ShowImportProgress(int total, int current);
    static bool IsExcelFile(const QString& fileName);

    // The status panel texts and the progress bar (nullptr outside an operation).
    QString PanelText(int panel) const;
    QProgressBar* ProgressBar() const { return bar_; }
    QToolButton* btnOpen() const;
    QToolButton* btn_insert() const;
    QToolButton* btn_exit() const;
    // The status panel's widgets (0 to 2).
    QWidget* Panel(int panel) const;

    // Esc and 退出.
    void reject() override;

private:
    // The progress bar over status panel 1, the buttons off, for one operation.
    struct Busy;
    void setButtonsEnabled(bool on);
    void showBar();
    void freeBar();

    std::unique_ptr<Ui::TfrmImport> ui_;
    TDBGridQv* grdimport_ = nullptr;
    QPointer<QProgressBar> bar_;
    QString dialogTitle_;
    QRect panel1Rect_;
};
