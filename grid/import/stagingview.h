// The table that shows the staging rows of the import window: a read-only
// model over the grid data's visible columns and rows. It stands where the
// grid widget TDBGridQv goes once that widget exists.
#pragma once

#include <QAbstractTableModel>
#include <vector>

class TDBGridQvData;
class TColumnQv;

class TStagingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TStagingModel(TDBGridQvData* grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void reload();
    TDBGridQvData* grid_;
    std::vector<TColumnQv*> columns_;
};
