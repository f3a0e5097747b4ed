// The grid's two right-click menus: the record menu over the data rows, whose
// data items only raise events the list windows answer, and the column menu
// over the titles, which changes the pressed column directly.
#include "controls/xSPbPrc.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/designfieldqv_frm.h"

#include <QActionGroup>
#include <QMenu>

namespace {

// One row of the record-menu table: a null caption marks a separator, and otherwise the caption's
// action emits the grid signal that the member pointer names.
struct RecordItem {
    const char* caption;
    void (TDBGridQv::*signal)();
};

// Depth-first search that returns the first action whose text equals the caption. A submenu's own
// action is compared before its children, so a submenu title such as the navigate or alignment
// menu is found the same way as a plain item.
QAction* findAction(const QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions()) {
        if (a->text() == caption) return a;
        if (a->menu())
            if (QAction* inner = findAction(a->menu(), caption)) return inner;
    }
    return nullptr;
}

// Column data types for which the footer may sum values. UpdateColumnMenu enables the sum item
// only for these types.
bool isNumberType(int type) {
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftFloat || type == ftCurrency;
}

// 0 valid, -2 not a number, -1 below 0, 1 above the maximum.
int checkPrecisionText(const QString& text, int max, int& value) {
    bool ok = false;
    // Surrounding spaces are trimmed before parsing. For example, " 3 " with a max of 2 parses to
    // 3 and returns 1.
    value = text.trimmed().toInt(&ok);
    if (!ok) return -2;
    if (value < 0) return -1;
    if (value > max) return 1;
    return 0;
}

void errorBox(QWidget* owner, const QString& caption, const QString& text) {
    // Every error prompt in this file goes through here: a critical icon, a single OK button, and
    // the grid as owner.
    qv::MessageRequest r;
    r.caption = caption;
    r.text = text;
    r.icon = qv::MsgIcon::Critical;
    r.buttons = qv::mbOK;
    r.owner = owner;
    qv::services().messageBox(r);
}

} // namespace

QString TDBGridQv::TextAfterLastBar(const QString& caption) {
    // A bar at the very end does not count: "a|b|" lists "b|".
    const int bar = caption.lastIndexOf(u'|', caption.size() - 2);
    // For example, "abc" has no bar and comes back whole, while "x|y" gives "y".
    return bar < 0 ? caption : caption.mid(bar + 1);
}

// The record menu is searched before the column menu, so a caption found in both resolves to the
// record-menu action.
QAction* TDBGridQv::MenuItem(const QString& caption) const {
    if (QAction* a = findAction(recordMenu_, caption)) return a;
    return findAction(columnMenu_, caption);
}

void TDBGridQv::buildMenus() {
    recordMenu_ = new QMenu(this);
    columnMenu_ = new QMenu(this);
    // The record menu starts as the active popup menu.
    popupMenu_ = recordMenu_;

    // ---- record menu ----
    const RecordItem recordItems[] = {{"删除(&D)", &TDBGridQv::OnDelRecord},
                                    {"复制(&C)", &TDBGridQv::OnCopyRecord},
                                    {nullptr, nullptr},
                                    {"上移(&U)", &TDBGridQv::OnMoveUp},
                                    {"下移(&D)", &TDBGridQv::OnMoveDown},
                                    {nullptr, nullptr}};
    // Table order is menu order, and each null entry adds a separator where it stands.
    for (const RecordItem& item : recordItems) {
        if (!item.caption) {
            recordMenu_->addSeparator();
            continue;
        }
        QAction* a = recordMenu_->addAction(QString::fromUtf8(item.caption));
        const auto signal = item.signal;
        // The member pointer is copied into the lambda, because the table is a local array that is
        // gone once buildMenus returns.
        connect(a, &QAction::triggered, this, [this, signal] { Q_EMIT(this->*signal)(); });
        a->setVisible(false); // the query grid shows none of them until its window asks
    }
    QAction* sum = recordMenu_->addAction(QStringLiteral("显示合计行(&S)"));
    sum->setCheckable(true);
    // Clicking toggles the sum row: it turns on when the footer currently has no rows and off when
    // it has some. The aboutToShow handler below refreshes the check mark to match.
    connect(sum, &QAction::triggered, this,
            [this] { GuardedCall(this, [&] { set_UseSumRow(FooterRowCount() <= 0); }); });
    recordMenu_->addSeparator();
    // The navigate submenu starts hidden and is filled again on every opening of the record menu.
    QMenu* nav = recordMenu_->addMenu(QStringLiteral("导航"));
    nav->menuAction()->setVisible(false);
    recordMenu_->addSeparator();
    QMenu* saveAs = recordMenu_->addMenu(QStringLiteral("另存为"));
    QAction* excel = saveAs->addAction(QStringLiteral("Execl 文件(&E)"));
    // The Excel export runs under GuardedCall, and the OnExcelItem signal is then emitted so list
    // windows can react.
    connect(excel, &QAction::triggered, this, [this] {
        GuardedCall(this, [&] { ExcelItemClick(); });
        Q_EMIT OnExcelItem();
    });
    // Runs just before each display, so the check mark and the navigate entries reflect the
    // current state and not the state at build time.
    connect(recordMenu_, &QMenu::aboutToShow, this, [this, sum, nav] {
        sum->setChecked(FooterRowCount() > 0);
        // The navigate items of every definition load, in load order.
        nav->clear();
        TQvDBGEvents* events = NavigateEvents();
        for (int i = 0; i < events->Count(); ++i) {
            TQvEvent* item = events->Item(i);
            // Events without a program label get no menu entry.
            if (item->PgmLabel.isEmpty()) continue;
            QAction* a = nav->addAction(item->PgmLabel);
            connect(a, &QAction::triggered, this, [this, item] { GuardedCall(this, [&] { item->Click(); }); });
        }
        // This only ever makes the submenu visible; a hidden state is otherwise left to
        // set_NavMuVisible.
        if (data_->NavigateMenuVisible()) nav->menuAction()->setVisible(true);
    });
    // The data items start both hidden and disabled. A window has to show them through the
    // visibility setters and enable them through EnableRecordItems.
    DisableRecordItems();

    // ---- column menu ----
    auto columnItem = [this](QMenu* menu, const char* caption, std::function<void(TColumnQv*)> action,
                             bool checkable = false) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setCheckable(checkable);
        // Each column item acts on the column under the menu through runMenuColumnItem, not on a
        // column captured when the menu was built.
        connect(a, &QAction::triggered, this, [this, action] { runMenuColumnItem(action); });
        return a;
    };
    auto exclusive = [this](QMenu* menu) {
        // A QActionGroup is exclusive by default, so the checkable items of one submenu behave
        // like radio buttons. The group is parented to the menu and is freed along with it.
        auto* group = new QActionGroup(menu);
        for (QAction* a : menu->actions()) group->addAction(a);
    };
    QMenu* align = columnMenu_->addMenu(QStringLiteral("对齐方式"));
    columnItem(align, "左齐", [](TColumnQv* c) { c->setAlignment(taLeftJustify); }, true);
    columnItem(align, "居中", [](TColumnQv* c) { c->setAlignment(taCenter); }, true);
    columnItem(align, "右齐", [](TColumnQv* c) { c->setAlignment(taRightJustify); }, true);
    exclusive(align);
    columnMenu_->addSeparator();
    QMenu* sort = columnMenu_->addMenu(QStringLiteral("排序特性"));
    // The flag values are 2 for ascending, 1 for descending and 0 for none. UpdateColumnMenu reads
    // OrderFlag back through the same mapping to set the check mark.
    auto sortBy = [this](int flag, TSortMarkerEh marker) {
        return [this, flag, marker](TColumnQv* c) {
            c->OrderFlag = flag;
            c->Title()->setSortMarker(marker);
            ApplyColumnSort(); // the other columns keep their sorts
            ApplyLayout();
            Q_EMIT OnSortChanged(c->FieldName(), marker);
        };
    };
    columnItem(sort, "升序", sortBy(2, smUpEh), true);
    columnItem(sort, "降序", sortBy(1, smDownEh), true);
    columnItem(sort, "不排序", sortBy(0, smNoneEh), true);
    exclusive(sort);
    columnMenu_->addSeparator();
    QMenu* sums = columnMenu_->addMenu(QStringLiteral("统计特性"));
    columnItem(sums, "合计列", [](TColumnQv* c) { c->Footer()->setValueType(fvtSum); }, true);
    columnItem(sums, "一般列", [](TColumnQv* c) { c->Footer()->setValueType(fvtNon); }, true);
    columnItem(sums, "'合计'显示 ", [](TColumnQv* c) {
        c->Footer()->setValueType(fvtStaticText);
        // The footer shows the column's own SumStr when it has one, and the fixed caption
        // otherwise.
        c->Footer()->setValue(c->SumStr.isEmpty() ? QStringLiteral("合计") : c->SumStr);
    }, true);
    exclusive(sums);
    columnMenu_->addSeparator();
    columnItem(columnMenu_, "列隐藏(&H)", [](TColumnQv* c) { c->setVisible(false); });
    QAction* display = columnMenu_->addAction(QStringLiteral("列显示特性(&S)"));
    connect(display, &QAction::triggered, this, [this] { GuardedCall(this, [&] { ShowColumnDialog(); }); });
    columnMenu_->addSeparator();
    columnItem(columnMenu_, "重命名(&R)", [this](TColumnQv* c) {
        // The prompt repeats until the user cancels or enters a non-empty name. An empty entry
        // shows an error and asks again, starting from the unchanged caption.
        for (;;) {
            QString text = c->Title()->Caption();
            if (!qv::services().inputText({QStringLiteral("重命名"), QString(), text, this}, text)) return;
            if (!text.isEmpty()) {
                c->Title()->setCaption(text);
                ApplyLayout();
                return;
            }
            errorBox(this, QStringLiteral("错误"), QStringLiteral("列名不可以为空，请重新输入!"));
        }
    });
    columnItem(columnMenu_, "精度设置(&D)", [this](TColumnQv* c) {
        // The column's Precision is the upper bound, and the prompt is prefilled with the current
        // display precision. For example, with a max of 4, entering "5" hits case 1, shows the max
        // in the error, and prompts again.
        const int max = c->Precision;
        for (;;) {
            QString text = QString::number(c->DispPrecision);
            if (!qv::services().inputText({QStringLiteral("精度设置，最大精度：") + QString::number(max), QString(),
                                           text, this},
                                          text))
                return;
            int value = 0;
            switch (checkPrecisionText(text, max, value)) {
            case -2:
                errorBox(this, QString(), QStringLiteral("设置值需为数字, 请重新输入!"));
                continue;
            case -1:
                errorBox(this, QString(), QStringLiteral("精度不能小于0,  请重新输入!"));
                continue;
            case 1:
                errorBox(this, QString(),
                         QStringLiteral("设置值不能超过最大值：") + QString::number(max) + QStringLiteral(",   请重新输入!"));
                continue;
            default:
                c->DispPrecision = value;
                // The columns collection is told about the change so the new display precision
                // takes effect.
                Columns()->Updated(c);
                return;
            }
        }
    });
    QAction* autoFit = columnMenu_->addAction(QStringLiteral("自动调整列宽(&A)"));
    autoFit->setCheckable(true);
    connect(autoFit, &QAction::triggered, this,
            [this](bool checked) { GuardedCall(this, [&] { setAutoFitColWidths(checked); }); });
    columnMenu_->addSeparator();
    // This item ignores the column and flips a setting of the whole grid.
    columnItem(columnMenu_, "显示金额线(&C)", [this](TColumnQv*) { setCurrencyDraw(!CurrencyDraw()); });
    columnMenu_->addSeparator();
    QAction* save = columnMenu_->addAction(QStringLiteral("格式保存(&S)"));
    connect(save, &QAction::triggered, this, &TDBGridQv::OnFormatSave);
}

// MenuColumn is checked against the column count first, so a menu opened with no column (-1) or a
// stale index does nothing. A repaint follows every action that does run.
void TDBGridQv::runMenuColumnItem(const std::function<void(TColumnQv*)>& action) {
    const int column = MenuColumn();
    if (column < 0 || column >= Columns()->Count()) return;
    GuardedCall(this, [&] { action(Columns()->GetColumn(column)); });
    repaintAll();
}

void TDBGridQv::SetMenuColumn(int index) {
    // -1 is accepted as "no column"; any other index outside the columns is ignored. Setting the
    // current value again is a no-op.
    if (index != -1 && (index < 0 || index >= Columns()->Count())) return;
    if (index == MenuColumn()) return;
    setSelectedColumn(index);
}

void TDBGridQv::UpdateColumnMenu(int column) {
    if (column < 0 || column >= Columns()->Count()) return;
    const TColumnQv* c = Columns()->GetColumn(column);
    auto item = [this](const char* caption) { return MenuItem(QString::fromUtf8(caption)); };
    // Disabling a submenu's action greys out the whole submenu. The check marks below are set only
    // when the matching feature is allowed.
    item("对齐方式")->setEnabled(c->CanBeAlignment);
    if (c->CanBeAlignment) {
        const TAlignment a = c->Alignment();
        item(a == taCenter ? "居中" : a == taRightJustify ? "右齐" : "左齐")->setChecked(true);
    }
    item("排序特性")->setEnabled(c->CanBeSort);
    if (c->CanBeSort) item(c->OrderFlag == 1 ? "降序" : c->OrderFlag == 2 ? "升序" : "不排序")->setChecked(true);
    item("统计特性")->setEnabled(c->CanBeSum);
    if (c->CanBeSum) {
        const bool number = isNumberType(c->DataType);
        item("合计列")->setEnabled(number);
        const TFooterValueType t = c->Footer()->ValueType();
        // A static-text footer wins. A sum footer counts as a sum only on a numeric column; on any
        // other column the plain item is checked instead.
        const char* checked = t == fvtStaticText ? "'合计'显示 " : (number && t == fvtSum) ? "合计列" : "一般列";
        item(checked)->setChecked(true);
    }
    item("列隐藏(&H)")->setEnabled(c->CanBeDisplay);
    // Precision can be set only on float and currency columns, which matches the precision
    // prompt's purpose.
    item("精度设置(&D)")->setEnabled(c->DataType == ftFloat || c->DataType == ftCurrency);
}

void TDBGridQv::DisableRecordItems() {
    for (const char* caption : {"删除(&D)", "复制(&C)", "上移(&U)", "下移(&D)"})
        if (QAction* a = findAction(recordMenu_, QString::fromUtf8(caption))) a->setEnabled(false);
}

void TDBGridQv::EnableRecordItems() {
    // Items stay as they are only when the view is empty and the dataset is also absent or empty.
    // Move up and move down also depend on UpEnable and DownEnable.
    if (IsViewEmpty() && (!DataSet() || DataSet()->isEmpty())) return;
    findAction(recordMenu_, QStringLiteral("删除(&D)"))->setEnabled(true);
    findAction(recordMenu_, QStringLiteral("复制(&C)"))->setEnabled(true);
    findAction(recordMenu_, QStringLiteral("上移(&U)"))->setEnabled(UpEnable());
    findAction(recordMenu_, QStringLiteral("下移(&D)"))->setEnabled(DownEnable());
}

// Each use defines a getter and a setter that look the action up by caption on every call. For the
// navigate entry, this finds the submenu's own action.
#define QV_RECORD_ITEM_VISIBLE(getter, setter, caption)                                                           \
    bool TDBGridQv::getter() const { return findAction(recordMenu_, QStringLiteral(caption))->isVisible(); }        \
    void TDBGridQv::setter(bool on) { findAction(recordMenu_, QStringLiteral(caption))->setVisible(on); }
QV_RECORD_ITEM_VISIBLE(DelMuVisible, set_DelMuVisible, "删除(&D)")
QV_RECORD_ITEM_VISIBLE(CopyMuVisible, set_CopyMuVisible, "复制(&C)")
QV_RECORD_ITEM_VISIBLE(MoveUpMuVisible, set_MoveUpMuVisible, "上移(&U)")
QV_RECORD_ITEM_VISIBLE(MoveDownMuVisible, set_MoveDownMuVisible, "下移(&D)")
QV_RECORD_ITEM_VISIBLE(NavMuVisible, set_NavMuVisible, "导航")
#undef QV_RECORD_ITEM_VISIBLE

void TDBGridQv::set_OrderVisible(bool on) {
    // Both move items are shown or hidden together.
    set_MoveUpMuVisible(on);
    set_MoveDownMuVisible(on);
}

void TDBGridQv::ShowColumnDialog() {
    // The dialog is modal, and its choices are applied only when it is accepted.
    TDesignQv_frm dialog(this);
    FillColumnDialog(dialog);
    if (dialog.exec() == QDialog::Accepted) ApplyColumnDialog(dialog);
}

void TDBGridQv::FillColumnDialog(TDesignQv_frm& dialog) const {
    const TDBGridColumnsQv* cols = Columns();
    for (int i = 0; i < cols->Count(); ++i) {
        const TColumnQv* c = cols->GetColumn(i);
        // Only columns allowed to display are listed, each with its real column index, so
        // ApplyColumnDialog can map a line back even though some columns are skipped.
        if (c->CanBeDisplay) dialog.AddColumn(TextAfterLastBar(c->Title()->Caption()), i, c->Visible());
    }
}

void TDBGridQv::ApplyColumnDialog(const TDesignQv_frm& dialog) {
    for (int line = 0; line < dialog.ItemsCount(); ++line) {
        const int index = dialog.ColumnIndexOf(line);
        // Each dialog line's column index is bounds-checked before its check state is applied as
        // visibility.
        if (index >= 0 && index < Columns()->Count()) Columns()->GetColumn(index)->setVisible(dialog.IsColumnChecked(line));
    }
}
