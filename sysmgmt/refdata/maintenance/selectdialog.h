// The selection dialog of a table (Tfrm_X_sel behind X_sel): the rows that
// match a typed text in a definition-driven grid, narrowed by the table's
// combined query, and the rid of the row the user confirms, checked to still
// exist. A dialog is its description (SelectDialogDesc) on this template.
//
// The list is a grid widget in the dialog's frame; Enter and a double click
// in it call OnGridEnter, its layout save OnGridFormatSave.
#pragma once

#include "core/records/QvParameters.h"
#include "sysmgmt/refdata/maintenance/listwindow.h"

#include <QDialog>
#include <functional>
#include <memory>

class QPushButton;
class TDBGridQv;
class TDBGridQvData;

struct SelectDialogDesc {
    const qv::TableDesc* Table = nullptr;
    QString Caption;  // "单位设置(客户/供应商)选择"
    QString GridFile; // empty: "Console\RunTimeData\grid\grd_<table>_sel.txt"
    // Reads one row by rid (the table facade's Query).
    std::function<int(const QVariant& Env, int rid, int&, QString&, QVariant&)> Query;
    QueryDialogEntry QueryDialog;
    // The condition the list always keeps, from the caller's filter bag; the
    // opening query passes true, the combined query false. Empty: none.
    std::function<QString(const TQvParameters& Params, bool Opening)> FixedWhere;

    QString GridFileName() const;
};

class TQvSelectDialog : public QDialog {
    Q_OBJECT
public:
    TQvSelectDialog(QWidget* owner, SelectDialogDesc desc);
    ~TQvSelectDialog() override;

    TDBGridQvData* Grid() const { return grid_; }
    TDBGridQv* GridWidget() const { return gridWidget_; }
    QPushButton* OkButton() const { return btnOk_; }
    QPushButton* QueryButton() const { return btnQuery_; }
    QPushButton* CancelButton() const { return btnCancel_; }

    // Start-up: the bags, the definition, the opening query and the first
    // row's rid; the caller's "code" entry goes before the combined query sees it.
    void InitDialog(const QVariant& Env, const QString& SearchText, const QVariant& Params);
    // The bag {"rid"} of the remembered row when it still exists, else empty.
    QVariant BuildResult();

    void btn_okClick();
    void btn_cancelClick();
    void btn_qryblurClick();
    void grd_SetRid();
    void OnGridEnter() { btn_okClick(); }
    void OnGridFormatSave();

    int SelectedRid = 0;
    TQvParameters EnvParams;
    TQvParameters Params;
    TQvParameters QueryParams;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // F3 and Esc reach the dialog before the grid.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showFirstRow();
    SelectDialogDesc desc_;
    TDBGridQv* gridWidget_ = nullptr;
    TDBGridQvData* grid_ = nullptr; // gridWidget_->Data()
    QPushButton* btnOk_;
    QPushButton* btnQuery_;
    QPushButton* btnCancel_;
};

// The entry of a selection dialog: 1 when a row was confirmed, 2 when cancelled;
// Result a bag holding at most "rid".
int RunSelectDialog(const SelectDialogDesc& desc, const QVariant& Env, const QString& SearchText,
                    const QVariant& Params, QVariant& Result);
