/*
 * Builds and runs a table's selection dialog. The constructor lays out a button bar above a grid.
 * InitDialog loads the grid definition and runs the opening query filtered by the typed text. The
 * query button narrows the list through the table's combined-query dialog, and OK records the
 * current row's rid. RunSelectDialog then rereads that rid through the table's Query and returns
 * it only when exactly one row comes back.
 */
#include "sysmgmt/refdata/maintenance/selectdialog.h"

#include "core/files/ufo_QvDbGrid.h"
#include "core/records/recordset.h"
#include "core/utl_public.h"
#include "grid/dbgridqv.h"
#include "sysmgmt/refdata/entity/entity.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kRidColumn = QStringLiteral("rid");
} // namespace

QString SelectDialogDesc::GridFileName() const {
    if (!GridFile.isEmpty()) return GridFile;
    // For a table named unit with no GridFile, this gives
    // Console\RunTimeData\grid\grd_unit_sel.txt. The same name serves both loading and saving the
    // layout.
    return QStringLiteral("Console\\RunTimeData\\grid\\grd_") + Table->table + QStringLiteral("_sel.txt");
}

TQvSelectDialog::TQvSelectDialog(QWidget* owner, SelectDialogDesc desc)
    : QDialog(owner), desc_(std::move(desc)) {
    setWindowTitle(desc_.Caption);
    resize(420, 340);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* pnlButton = new QWidget(this);
    pnlButton->setObjectName(QStringLiteral("pnl_button"));
    auto* bar = new QHBoxLayout(pnlButton);
    bar->setContentsMargins(4, 3, 4, 3);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, pnlButton);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(60);
        // No button becomes the dialog's default, so Enter is left to the grid's OnKeyDown
        // handling.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    btnOk_ = button("btn_ok", QStringLiteral("确认"));
    btnQuery_ = button("btn_qryblur", QStringLiteral("查询"));
    btnCancel_ = button("btn_cancel", QStringLiteral("取消"));
    bar->addStretch(1);
    top->addWidget(pnlButton);
    auto* pnlFrm = new QWidget(this);
    pnlFrm->setObjectName(QStringLiteral("pnl_frm"));
    auto* frame = new QVBoxLayout(pnlFrm);
    frame->setContentsMargins(0, 0, 0, 0);
    gridWidget_ = new TDBGridQv(pnlFrm);
    gridWidget_->setObjectName(QStringLiteral("grd_") + desc_.Table->table);
    grid_ = gridWidget_->Data();
    SetUpListGrid(gridWidget_, false);
    frame->addWidget(gridWidget_);
    top->addWidget(pnlFrm, 1);
    gridWidget_->installEventFilter(this);
    connect(gridWidget_, &TDBGridQv::OnKeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) OnGridEnter();
    });
    connect(gridWidget_, &TDBGridQv::OnDblClick, this, &TQvSelectDialog::OnGridEnter);
    connect(gridWidget_, &TDBGridQv::OnFormatSave, this, &TQvSelectDialog::OnGridFormatSave);
    connect(btnOk_, &QPushButton::clicked, this, &TQvSelectDialog::btn_okClick);
    connect(btnQuery_, &QPushButton::clicked, this, &TQvSelectDialog::btn_qryblurClick);
    connect(btnCancel_, &QPushButton::clicked, this, &TQvSelectDialog::btn_cancelClick);
    // The first row of a list is current at once: no placeholder row here.
    grid_->set_UseEmptyRow(false);
}

TQvSelectDialog::~TQvSelectDialog() = default;

void TQvSelectDialog::InitDialog(const QVariant& Env, const QString& SearchText, const QVariant& Params_) {
    EnvParams.SetData(Env);
    Params.SetData(Params_);
    QVariant data;
    if (LoadServerFile(Env, desc_.GridFileName(), data)) grid_->LoadGridDefinition(data);
    grid_->ClearConditions();
    // FixedWhere receives Opening=true here and false in the combined query, so a table can shape
    // its condition differently on each path.
    if (desc_.FixedWhere) grid_->FixedWhere = desc_.FixedWhere(Params, true);
    grid_->SetBlurText(SearchText);
    QString sql;
    grid_->GetComposedSql(sql);
    QVariant rows;
    // When the opening query fails, nothing is loaded. grd_SetRid then finds an empty view and
    // sets SelectedRid to 0.
    if (RunGridQuery(Env, sql, rows)) {
        grid_->ClearData();
        grid_->LoadRecordset(rows);
        showFirstRow();
    }
    grd_SetRid();
    // The entry is blanked only after FixedWhere(Params, true) has run, so only the opening
    // condition can use the caller's code.
    Params.SetParam(QStringLiteral("code"), QVariant());
}

void TQvSelectDialog::showFirstRow() {
    // No placeholder row here: the first row is current.
    grid_->GotoRecord(1);
}

void TQvSelectDialog::grd_SetRid() {
    // The rid is read under the table-qualified column name; for table unit that is unit_rid.
    SelectedRid = grid_->IsViewEmpty() ? 0 : grid_->GetFieldValue(desc_.Table->table + QLatin1Char('_') + kRidColumn).toInt();
}

void TQvSelectDialog::btn_okClick() {
    if (!btnOk_->isEnabled()) return;
    btnOk_->setFocus(Qt::OtherFocusReason);
    // The rid is taken again at OK so it follows the row the user last moved to.
    grd_SetRid();
    done(1);
}

void TQvSelectDialog::btn_cancelClick() {
    done(2);
}

void TQvSelectDialog::btn_qryblurClick() {
    if (!btnQuery_->isEnabled() || !desc_.QueryDialog) return;
    QVariant answer = QStringLiteral("");
    // A cancelled combined query (answer 2) leaves the list and its conditions as they were.
    if (desc_.QueryDialog(EnvParams.GetData(), QStringLiteral("请输入组合查询字段"), Params.GetData(), answer) == 2)
        return;
    grid_->ClearConditions();
    QueryParams.SetData(answer);
    // Conditions are cleared first so earlier queries do not pile up. Each answer entry then sets
    // a condition on the table-qualified column: "name" becomes unit_name.
    for (int i = 0; i < QueryParams.Count(); ++i)
        grid_->SetColumnParam(desc_.Table->table + QLatin1Char('_') + QueryParams.ParamNames(i),
                              QueryParams.ParamValues(i));
    if (desc_.FixedWhere) grid_->FixedWhere = desc_.FixedWhere(Params, false);
    // The data is cleared before the query runs, so a failed query leaves the list empty.
    grid_->ClearData();
    QString sql;
    grid_->GetComposedSql(sql);
    QVariant rows;
    if (!RunGridQuery(EnvParams.GetData(), sql, rows)) return;
    grid_->LoadRecordset(rows);
    showFirstRow();
    gridWidget_->setFocus(Qt::OtherFocusReason);
}

QVariant TQvSelectDialog::BuildResult() {
    int code = 0;
    QString msg;
    QVariant rows;
    // Only the row count decides the result. A rid whose row has since been deleted, or a read
    // that returns nothing, yields an empty bag.
    desc_.Query(EnvParams.GetData(), SelectedRid, code, msg, rows);
    TQvParameters bag;
    if (const qv::RecordSetPtr rs = qv::recordSetFrom(rows); rs && rs->recordCount() == 1)
        bag.SetParam(kRidColumn, SelectedRid);
    return bag.GetData();
}

void TQvSelectDialog::OnGridFormatSave() {
    QVariant data;
    grid_->SaveGridDefinition(data);
    try {
        // A failed save is shown in an information box, and the changed layout stays in the grid
        // for this session.
        SaveServerFile(EnvParams.GetData(), desc_.GridFileName(), data.toByteArray());
    } catch (const std::exception& e) {
        ShowInfo(QString::fromUtf8(e.what()), MB_OK | MB_ICONINFORMATION);
    }
}

void TQvSelectDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    gridWidget_->setFocus(Qt::OtherFocusReason);
}

bool TQvSelectDialog::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // F3 counts only without modifiers; Esc counts with any modifier.
        if ((k->key() == Qt::Key_F3 && k->modifiers() == Qt::NoModifier) || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TQvSelectDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F3 && e->modifiers() == Qt::NoModifier) {
        btnQuery_->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        btn_cancelClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

int RunSelectDialog(const SelectDialogDesc& desc, const QVariant& Env, const QString& SearchText,
                    const QVariant& Params, QVariant& Result) {
    Result = QVariant();
    TQvSelectDialog dialog(nullptr, desc);
    dialog.InitDialog(Env, SearchText, Params);
    int ret = dialog.exec();
    // Any close other than done(1), such as the window's close box, is reported as 2.
    if (ret != 1) ret = 2;
    // BuildResult runs after a cancel as well. Result can then hold the rid taken from the first
    // listed row at start-up, so the return value is what tells a confirmed row from a cancel.
    Result = dialog.BuildResult();
    return ret;
}
