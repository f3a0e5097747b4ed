// The grid widget as its exports, imports, clipboard operations and deletions
// see it: its shown columns in display order, its selection, each cell as the
// widget shows it (after its cell-parameter handlers), its footers and look,
// and the view position it keeps while a walk moves the current row.
#pragma once

#include "grid/gridio.h"

class TDBGridQv;

class TDBGridQvIo : public TGridIo {
public:
    explicit TDBGridQvIo(TDBGridQv* grid) : grid_(grid) {}

    qv::RecordSet* DataSet() const override;
    TDBGridQvData* GridData() const override;
    std::vector<TColumnQv*> VisibleColumns() const override;
    TGridSelection Selection() const override;
    void ClearSelection() override;
    TGridLook Look() const override;
    int CurrentColumn() const override;
    void SetCurrentColumn(int visibleIndex) override;
    int FooterRowCount() const override;
    QString FooterValue(int row, TColumnQv* column) override;
    TGridCellParams TitleParams(TColumnQv* column) const override;
    TGridCellParams CellParams(TColumnQv* column) const override;
    TGridCellParams FooterParams(int row, TColumnQv* column, const QString& text) const override;
    int ColumnWidth(TColumnQv* column) const override;
    void SetControlsEnabled(bool on) override;
    void SaveView() override;
    void RestoreView() override;

private:
    TDBGridQv* grid_;
    int savedTop_ = 0;
    int savedLeft_ = 0;
};

// A font as the files write it.
TGridFont gridFontOf(const QFont& font, const QColor& color);
