// The print dialog: the printer, the pages and the copies. It is filled from
// printers already looked up, so showing it never asks the print system.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TQvPrintDialog;
}

namespace qv {

struct PrintChoice {
    QString printer;
    int fromPage = 1, toPage = 1; // 1-based, inclusive
    int copies = 1;
};

class TQvPrintDialog : public QDialog {
    Q_OBJECT
public:
    TQvPrintDialog(const QStringList& printers, const QString& defaultPrinter, int pageCount, QWidget* parent = nullptr);
    ~TQvPrintDialog() override;

    PrintChoice choice() const;
    Ui::TQvPrintDialog* form() const { return ui_.get(); }

private:
    std::unique_ptr<Ui::TQvPrintDialog> ui_;
    int pageCount_;
};

} // namespace qv
