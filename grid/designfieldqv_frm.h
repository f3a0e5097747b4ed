// The small dialog in which the operator ticks which columns of a list grid
// are shown. Each line remembers the grid column it stands for; any number of
// lines works.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class TDesignQv_frm;
}

class TDesignQv_frm : public QDialog {
    Q_OBJECT
public:
    explicit TDesignQv_frm(QWidget* parent = nullptr);
    ~TDesignQv_frm() override;

    int ItemsCount() const;
    // Appends a line for grid column columnIndex, ticked or not.
    void AddColumn(const QString& caption, int columnIndex, bool checked);
    bool IsColumnChecked(int line) const;
    void SetColumnChecked(int line, bool checked);
    // The grid column of a line; -1 for a line that does not exist.
    int ColumnIndexOf(int line) const;

private:
    std::unique_ptr<Ui::TDesignQv_frm> ui_;
    std::vector<int> columns_;
};
