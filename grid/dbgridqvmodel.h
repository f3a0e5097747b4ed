// The table model of the list grid: one row per record the grid's record set
// shows (in its sort and filter order), one column per grid column. Cells are
// read by position without moving the record set's cursor, so a view paints
// a page for the same cost at a thousand rows as at a million. Sorting and
// filtering stay in the record set; the model only follows it.
#pragma once

#include "grid/columnqv.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

class TDBGridQvData;

// What the grid's options decide about shown cells, beside the columns.
struct TGridCellFormat {
    bool HideZeros = true;
    QString CurrencySymBol = QStringLiteral("￥");
    bool RowColorFlag = true;
    QColor RowOneColor = QColor(Qt::white);
    QColor RowTwoColor = QColor(255, 251, 240);
    QColor SelColColor = QColor(255, 251, 240);
    // The column chosen through its title menu (-1: none).
    int SelectedColumn = -1;
};

// The text of a data cell as the grid shows it: sequence columns the record
// number, "0" empty while zeros are hidden, float and currency columns with
// thousands separators and their display precision (currency behind the symbol).
QString ShownCellText(const TColumnQv& column, qv::Bookmark row, int recNo, const TGridCellFormat& format);
// The text of a footer cell as the sum row shows it (footer row 0; the rows
// below it are blank).
QString ShownFooterText(TDBGridQvData& grid, const TColumnQv& column, int footerRow, const TGridCellFormat& format);
// The background of a data cell: the column colour, the alternating row
// colours by record number, the chosen column's colour.
QColor CellBackground(const TColumnQv& column, int columnIndex, int recNo, const TGridCellFormat& format);

class TDBGridQvModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        // The amount a money cell paints (qv::Currency), read back from its text.
        AmountRole = Qt::UserRole + 1,
        // The cell's record number (1-based).
        RecNoRole,
        // Written to a lookup cell: the key (a list for several key fields)
        // its key fields take.
        LookupKeyRole,
    };

    TDBGridQvModel(TDBGridQvData* grid, const TGridCellFormat* format, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Follows the grid's rows after a change: rows added or taken at the end,
    // cells repainted; a new record set or new fields start the model afresh.
    void SyncRows();
    // Follows the columns after a change of the collection.
    void SyncColumns();
    // Every cell and title is to be read again.
    void RefreshAll();

    TColumnQv* ColumnAt(int column) const;
    qv::Bookmark BookmarkAt(int row) const;

private:
    TDBGridQvData* grid_;
    const TGridCellFormat* format_;
    int rows_ = 0;
    int columns_ = 0;
    const qv::RecordSet* rs_ = nullptr;
    int fieldCount_ = -1;
};
