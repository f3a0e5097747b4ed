/*
 * Runs the import window: it reads a chosen workbook or text file into a staging grid, and on 导入
 * hands control to ImportCallback, whose handler writes the rows. Each long operation sits inside
 * a Busy guard, which puts a progress bar over status panel 1 and, on any exit, frees it and turns
 * the buttons back on. The progress methods repaint through processEvents because the work holds
 * the event loop. Esc and 退出 both go through reject, which empties the staged rows.
 */
#include "grid/import/DBImport.h"

#include "core/sql/dbguard.h"
#include "core/ui/services.h"
#include "core/utl_public.h"
#include "grid/dbgridqv.h"
#include "grid/gridworkbook.h"
#include "ui_DBImport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <algorithm>

namespace {

// Whether a progress report is worth showing: the first and the last row and
// about every two-hundredth of the way. Repainting for each row of a long
// list would cost more than reading it.
bool worthShowing(int total, int current) {
    // Shows every step-th row, where step is total/200 but at least 1. For 1000 rows the step is
    // 5, so rows 1, 5, 10 … 1000 are shown. For 150 rows total/200 is 0, so the max makes the step
    // 1, every row is shown and the divisor is never zero.
    return current <= 1 || current >= total || current % std::max(1, total / 200) == 0;
}

} // namespace

struct TfrmImport::Busy {
    TfrmImport* form;
    // Only shows the bar; each caller turns the buttons off itself.
    explicit Busy(TfrmImport* f) : form(f) {
        form->showBar();
    }
    // Runs on every exit from the scope, whether a return or an exception, so a failed read or
    // import never leaves the buttons disabled or a bar behind.
    ~Busy() {
        form->setButtonsEnabled(true);
        form->freeBar();
    }
};

TfrmImport::TfrmImport(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TfrmImport>()) {
    ui_->setupUi(this);
    grdimport_ = new TDBGridQv(ui_->gridHost);
    grdimport_->setObjectName(QStringLiteral("grdimport"));
    grdimport_->set_UseMultiTitle(false);
    grdimport_->set_QueryAfterInit(true);
    grdimport_->set_UseEmptyRow(true);
    grdimport_->set_AddAfterForceEmptyRow(true);
    grdimport_->set_OrderVisible(false);
    grdimport_->set_CopyMuVisible(false);
    grdimport_->set_MoveUpMuVisible(false);
    grdimport_->set_MoveDownMuVisible(false);
    grdimport_->set_NavMuVisible(false);
    grdimport_->set_UseSumRow(false);
    grdimport_->FixGridlinecolor = QColor(128, 128, 128);
    grdimport_->Gridlinecolor = QColor(128, 128, 128);
    grdimport_->FooterDisplayStyle = false;
    grdimport_->setShowBmp(false);
    grdimport_->UseMenu = true;
    grdimport_->setRowColorFlag(true);
    grdimport_->setRowTwoColor(QColor(255, 251, 240));
    grdimport_->setDrawMemoText(true);
    grdimport_->setFooterColor(grdimport_->palette().color(QPalette::Base));
    grdimport_->setCurDeciNumber(2);
    grdimport_->setCurrencySymBol(QStringLiteral("￥"));
    grdimport_->setCurrencySymBolAlained(false);
    // The staged rows are the operator's to correct before they are written:
    // every edit action works on them.
    grdimport_->setEditActions(geaCutEh | geaCopyEh | geaPasteEh | geaDeleteEh | geaSelectAllEh);
    ui_->gridLayout->addWidget(grdimport_);
    // What fails inside reaches the operator as an error box, after the
    // window has given its buttons back.
    auto guarded = [](auto step) {
        return [step] {
            try {
                step();
            } catch (const std::exception& e) {
                qv::showFailure(e);
            }
        };
    };
    connect(ui_->btnOpen, &QToolButton::clicked, this, guarded([this] { OpenImportFile(); }));
    connect(ui_->btn_insert, &QToolButton::clicked, this, guarded([this] { btn_insertClick(); }));
    // Goes through the reject override, so the exit button empties the staged rows the same way
    // Esc does.
    connect(ui_->btn_exit, &QToolButton::clicked, this, [this] { reject(); });
}

TfrmImport::~TfrmImport() = default;

QString TfrmImport::OpenFilter() {
    return QStringLiteral("Execl文件(*.xls *.xlsx);;文本文件(*.txt)");
}

QString TfrmImport::PanelText(int panel) const {
    switch (panel) {
    case 0:
        return ui_->sbPanel0->text();
    case 2:
        return ui_->sbPanel2->text();
    default:
        return QString();
    }
}

QToolButton* TfrmImport::btnOpen() const {
    return ui_->btnOpen;
}

QToolButton* TfrmImport::btn_insert() const {
    return ui_->btn_insert;
}

QToolButton* TfrmImport::btn_exit() const {
    return ui_->btn_exit;
}

QWidget* TfrmImport::Panel(int panel) const {
    return panel == 0 ? static_cast<QWidget*>(ui_->sbPanel0) : panel == 1 ? static_cast<QWidget*>(ui_->sbPanel1) : ui_->sbPanel2;
}

void TfrmImport::setButtonsEnabled(bool on) {
    ui_->btnOpen->setEnabled(on);
    ui_->btn_insert->setEnabled(on);
    ui_->btn_exit->setEnabled(on);
}

void TfrmImport::showBar() {
    // Drops any bar left from an earlier operation, so two bars never stack in the panel.
    freeBar();
    panel1Rect_ = ui_->sbPanel1->contentsRect();
    bar_ = new QProgressBar(ui_->sbPanel1);
    bar_->setGeometry(panel1Rect_);
    bar_->setMinimum(0);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->show();
}

void TfrmImport::freeBar() {
    // bar_ is a QPointer: it reads null once the bar is gone, so a second free deletes nothing.
    delete bar_.data();
    ui_->sbPanel1->setFixedWidth(300);
}

void TfrmImport::OpenImportFile() {
    Busy busy(this);
    // chosen is passed by pointer, so the filter the operator picked can be compared below.
    QString chosen = OpenFilter().section(QStringLiteral(";;"), 0, 0);
    qv::FileRequest request;
    request.caption = dialogTitle_;
    request.filter = OpenFilter();
    request.selectedFilter = &chosen;
    request.owner = this;
    QString fileName = qv::services().openFileName(request);
    // Declared after busy, so it is destroyed first: the grid is re-enabled and panel 0 cleared,
    // and then Busy frees the bar and restores the buttons.
    struct Done {
        TfrmImport* form;
        ~Done() {
            form->grdimport_->SetControlsEnabled(true);
            form->ui_->sbPanel0->clear();
        }
    } done{this};
    // A cancelled dialog gives an empty name; the guards still run and nothing is read.
    if (fileName.isEmpty()) return;
    setButtonsEnabled(false);
    // Kind 2 when the second, text filter was chosen, otherwise 1. For example, picking the text
    // filter and typing data gives data.txt.
    const int kind = chosen == OpenFilter().section(QStringLiteral(";;"), 1, 1) ? 2 : 1;
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += kind == 1 ? QStringLiteral(".xls") : QStringLiteral(".txt");
    if (!IsExcelFile(fileName)) {
        qv::MessageRequest box;
        box.caption = QStringLiteral("提示");
        box.text = QStringLiteral("您选中的文件不是Excel文件，请重新选择.");
        box.icon = qv::MsgIcon::Information;
        box.buttons = qv::mbOK;
        box.owner = this;
        qv::services().messageBox(box);
        return;
    }
    ui_->sbPanel0->setText(QStringLiteral("正在打开Excel, 请稍候..."));
    QCoreApplication::processEvents();
    // The file is the list: rows staged from an earlier file would otherwise
    // keep the cells the new rows do not reach, or be written again.
    grdimport_->ClearData();
    grdimport_->SetControlsEnabled(false);
    // The two callbacks pass the reader's progress and messages to this window while the read
    // runs.
    ImportIntoGrid(
        kind, grdimport_->Io(), fileName, true,
        [this](TDBGridImportASXls* s, int total, int current) { ReadProgress(s, total, current); },
        [this](TDBGridImportASXls* s, const QString& text) { StatusText(s, text); });
    if (grdimport_->GetRecordCount() > 0) grdimport_->GotoRecord(1);
}

bool TfrmImport::IsExcelFile(const QString& fileName) {
    return qv::compoundClassIdAllowed(fileName);
}

void TfrmImport::StatusText(TDBGridImportASXls*, const QString& text) {
    ui_->sbPanel0->setText(text);
    QCoreApplication::processEvents();
}

void TfrmImport::ReadProgress(TDBGridImportASXls*, int total, int current) {
    if (!worthShowing(total, current)) return;
    ui_->sbPanel0->setText(QStringLiteral("正在读取Excel中的数据...共%1条,当前%2条.").arg(total).arg(current));
    // The bar exists only inside a Busy scope; outside it bar_ is null and only the text changes.
    if (bar_) {
        bar_->setMaximum(total);
        bar_->setValue(current);
    }
    QCoreApplication::processEvents();
}

void TfrmImport::ShowImportProgress(int total, int current) {
    if (!worthShowing(total, current)) return;
    if (bar_) {
        bar_->setMaximum(total);
        bar_->setValue(current);
    }
    ui_->sbPanel0->setText(QStringLiteral("正在导入数据...共%1条,当前第%2条.").arg(total).arg(current));
    QCoreApplication::processEvents();
}

void TfrmImport::btn_insertClick() {
    // The buttons go off before Busy, so the whole handler runs with them disabled until the block
    // ends.
    setButtonsEnabled(false);
    {
        Busy busy(this);
        // Destroyed before busy, so the finishing text appears while the bar is still up, whether
        // the handler returns or throws.
        struct Done {
            TfrmImport* form;
            ~Done() { form->ui_->sbPanel0->setText(QStringLiteral("完成.")); }
        } done{this};
        // With no handler set nothing is written, yet the grid is still told to refresh.
        if (ImportCallback) ImportCallback(ui_->btn_insert);
        // The handler removes the rows it wrote from the staged rows behind
        // the grid's back; the rows left are what the grid shows.
        grdimport_->RowsChangedOutside();
    }
}

void TfrmImport::btn_exitClick() {
    grdimport_->ClearData();
    // Calls the base reject directly; calling reject() here would recurse into this method.
    QDialog::reject();
}

void TfrmImport::reject() {
    btn_exitClick();
}

TDBGridQvData* TfrmImport::grdimport() const {
    return grdimport_->Data();
}

TGridIo* TfrmImport::grdimportIo() const {
    return grdimport_->Io();
}
