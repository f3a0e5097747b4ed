/*
 * Builds the print dialog from a printer list, a default printer and a page count, and turns its
 * controls into a PrintChoice when choice() is called.
 */
#include "report/print_dialog.h"

#include "ui_print_dialog.h"

#include <QPushButton>

namespace qv {

TQvPrintDialog::TQvPrintDialog(const QStringList& printers, const QString& defaultPrinter, int pageCount,
                               QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TQvPrintDialog>()), pageCount_(std::max(pageCount, 1)) {
    ui_->setupUi(this);
    ui_->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("打印"));
    ui_->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(ui_->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui_->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui_->cmb_printer->addItems(printers);
    // The default is preselected only when it is in the list. Otherwise the combo box keeps its
    // first item.
    if (const int i = int(printers.indexOf(defaultPrinter)); i >= 0) ui_->cmb_printer->setCurrentIndex(i);
    // Both spin boxes span 1 to pageCount_. pageCount_ is at least 1 even when the count given is
    // 0, so the range is never empty.
    for (QSpinBox* s : {ui_->spn_from, ui_->spn_to}) s->setRange(1, pageCount_);
    ui_->spn_to->setValue(pageCount_);
    // Typing a page number chooses the page range.
    for (QSpinBox* s : {ui_->spn_from, ui_->spn_to})
        connect(s, &QSpinBox::valueChanged, this, [this] { ui_->rb_pages->setChecked(true); });
}

TQvPrintDialog::~TQvPrintDialog() = default;

PrintChoice TQvPrintDialog::choice() const {
    PrintChoice c;
    c.printer = ui_->cmb_printer->currentText();
    c.copies = ui_->spn_copies->value();
    if (ui_->rb_pages->isChecked()) {
        // The two values are ordered, so an entry of 5 to 2 prints pages 2 to 5.
        c.fromPage = std::min(ui_->spn_from->value(), ui_->spn_to->value());
        c.toPage = std::max(ui_->spn_from->value(), ui_->spn_to->value());
    } else {
        // For all pages, fromPage keeps its default of 1.
        c.toPage = pageCount_;
    }
    return c;
}

} // namespace qv
