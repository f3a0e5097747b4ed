/*
 * Runs the grid's find dialog: fields for the text, the column, the match kind and the direction,
 * gathered into a TFindRequest. Prepare refills the column choice each time before showing, so
 * that Request can map a choice back to a grid column. FindNext hands that request to the grid's
 * FindText. Of keeps one dialog per grid, stored as the grid's direct child.
 */
#include "grid/gridfinddialog.h"

#include "controls/xSPbPrc.h"
#include "core/ui/services.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The order must match the items added to match_, as Request compares currentIndex against these
// values.
enum Match { MatchPart, MatchWhole, MatchStart };
}

TDBGridQvFindDlg::TDBGridQvFindDlg(TDBGridQv* grid) : QDialog(grid), grid_(grid) {
    setObjectName(QStringLiteral("TDBGridQvFindDlg"));
    setWindowTitle(QStringLiteral("查找"));
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("edtFindText"));
    column_ = new QComboBox(this);
    column_->setObjectName(QStringLiteral("cbxFindIn"));
    match_ = new QComboBox(this);
    match_->setObjectName(QStringLiteral("cbxMatch"));
    // The items are added in MatchPart, MatchWhole, MatchStart order.
    match_->addItems({QStringLiteral("字段的任一部分"), QStringLiteral("整个字段"), QStringLiteral("字段开头")});
    direction_ = new QComboBox(this);
    direction_->setObjectName(QStringLiteral("cbxDirection"));
    direction_->addItems({QStringLiteral("向下"), QStringLiteral("向上")});

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容(&N):"), text_);
    form->addRow(QStringLiteral("查找范围(&L):"), column_);
    form->addRow(QStringLiteral("匹配(&H):"), match_);
    form->addRow(QStringLiteral("搜索(&S):"), direction_);

    find_ = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
    find_->setObjectName(QStringLiteral("btnFindNext"));
    find_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(find_);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
    text_->setMinimumWidth(220);

    // GuardedCall wraps FindNext when the button is pressed.
    connect(find_, &QPushButton::clicked, this, [this] { GuardedCall(this, [&] { FindNext(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The find button is enabled only while there is text to look for, which agrees with the check
    // at the start of FindNext.
    connect(text_, &QLineEdit::textChanged, this, [this](const QString& t) { find_->setEnabled(!t.isEmpty()); });
    find_->setEnabled(false);
}

void TDBGridQvFindDlg::Prepare() {
    column_->clear();
    columns_.clear();
    // The first item stands for all columns and has no entry in columns_; Request maps it to -1.
    column_->addItem(QStringLiteral("所有列"));
    if (!grid_) return;
    const int current = grid_->currentIndex().column();
    for (TColumnQv* c : grid_->VisibleColumns()) {
        columns_.push_back(c->Index());
        column_->addItem(TDBGridQv::TextAfterLastBar(c->Title()->Caption()));
        // The grid's current column is preselected; if it is not among the shown columns, the
        // first item stays chosen.
        if (c->Index() == current) column_->setCurrentIndex(column_->count() - 1);
    }
    text_->selectAll();
    text_->setFocus();
}

TDBGridQv::TFindRequest TDBGridQvFindDlg::Request() const {
    TDBGridQv::TFindRequest r;
    r.Text = text_->text();
    // The index is shifted by one to skip the all-columns item. Example: item 2 is columns_[1].
    const int choice = column_->currentIndex() - 1;
    r.Column = choice >= 0 && std::size_t(choice) < columns_.size() ? columns_[std::size_t(choice)] : -1;
    r.WholeField = match_->currentIndex() == MatchWhole;
    r.FromStart = match_->currentIndex() == MatchStart;
    // Index 1 is the second direction item, the upward one.
    r.Backward = direction_->currentIndex() == 1;
    return r;
}

bool TDBGridQvFindDlg::FindNext() {
    if (!grid_ || text_->text().isEmpty()) return false;
    if (grid_->FindText(Request())) return true;
    qv::MessageRequest m;
    m.caption = windowTitle();
    m.text = QStringLiteral("没有找到“%1”。").arg(text_->text());
    m.icon = qv::MsgIcon::Information;
    m.owner = this;
    qv::services().messageBox(m);
    return false;
}

TDBGridQvFindDlg* TDBGridQvFindDlg::Of(TDBGridQv* grid) {
    // Only direct children are searched, so a dialog belonging to a nested grid isn't taken.
    auto* dialog = grid->findChild<TDBGridQvFindDlg*>(QString(), Qt::FindDirectChildrenOnly);
    // Owned by the grid, shown as a window of its own beside it.
    if (!dialog) dialog = new TDBGridQvFindDlg(grid);
    return dialog;
}
