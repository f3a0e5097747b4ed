/*
 * Provides the drop-down list of a lookup column: a popup frame with an optional special row above
 * a read-only grid of the lookup source's rows, and a size grip when the column allows sizing.
 * Setup loads the column's lookup definition, drop-down options and columns into the inner grid
 * and routes that grid's events to the column's drop-down handlers. The editor then sizes the list
 * with OpeningSize, puts it on a key with LocateKey, moves with Step and StepToEnd, and reads the
 * choice through CurrentKey and CurrentText; a click on either kind of row emits Chosen.
 */
#include "grid/gridlookuplist.h"

#include "grid/displayformat.h"
#include "grid/gridheaders.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSizeGrip>
#include <QVBoxLayout>

namespace {

// Splits at semicolons, trims and drops empty names: " a; ;b " gives a and b.
QStringList fieldList(const QString& list) {
    QStringList out;
    for (const QString& n : list.split(u';', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty()) out << n.trimmed();
    return out;
}

bool sameLookupKey(const QVariant& a, const QVariant& b) {
    // Two empty values match only each other; a list on either side compares element by element;
    // otherwise the same value or the same text matches, so 5 and "5" are equal.
    const bool na = qv::isEmptyValue(a), nb = qv::isEmptyValue(b);
    if (na || nb) return na == nb;
    if (a.typeId() == QMetaType::QVariantList || b.typeId() == QMetaType::QVariantList) return a.toList() == b.toList();
    return a == b || a.toString() == b.toString();
}

} // namespace

// The special row above the list's rows: its text, highlighted while chosen.
class TSpecRowBar : public QWidget {
public:
    explicit TSpecRowBar(TPopupDataGridQv* list) : QWidget(list), list_(list) {
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
    }
    QString Text;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TDBGridQv* grid = list_->Grid();
        const bool chosen = list_->SpecRowSelected();
        // Unchosen, the bar takes the grid's own background like the list's rows.
        const QColor back = chosen ? palette().color(QPalette::Highlight) : grid->Color();
        p.fillRect(rect(), back);
        p.setFont(grid->font());
        p.setPen(chosen ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
        p.drawText(rect().adjusted(grid->HasOption(dgIndicator) ? 14 : 3, 0, -3, -1), Qt::AlignLeft | Qt::AlignVCenter,
                   Text);
        p.setPen(QColor(128, 128, 128));
        p.drawLine(rect().bottomLeft(), rect().bottomRight());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        // Chosen first, so whoever handles Chosen reads the special row through CurrentKey and
        // CurrentText.
        list_->SelectSpecRow(true);
        Q_EMIT list_->Chosen();
    }

private:
    TPopupDataGridQv* list_;
};

TPopupDataGridQv::TPopupDataGridQv(QWidget* owner) : QFrame(owner, Qt::Popup) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // Its size is the editor's to give: narrower and lower than a grid would ask.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    specialRowBar_ = new TSpecRowBar(this);
    layout->addWidget(specialRowBar_);
    grid_ = new TDBGridQv(this);
    grid_->setObjectName(QStringLiteral("lookupList"));
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->set_UseEmptyRow(false);
    grid_->UseMenu = false;
    grid_->setReadOnly(true);
    grid_->setInitRecordMode(irmClone);
    // A 1×1 minimum lets the editor make the frame smaller than the grid's size hint.
    grid_->setMinimumSize(1, 1);
    layout->addWidget(grid_);
    grip_ = new QSizeGrip(this);
    grip_->hide();
}

TPopupDataGridQv::~TPopupDataGridQv() = default;

bool TPopupDataGridQv::Setup(TColumnQv* column) {
    const qv::LookupDef* lookup = column ? column->LookupField() : nullptr;
    const qv::RecordSetPtr source = column ? column->LookupSourceSet() : nullptr;
    // Without a lookup definition and source rows the list is left as it was and false returned.
    if (!lookup || !source) return false;
    {
        // The column's events as they are now, raised by the list's grid for it.
        column_ = column;
        // Dropping earlier connections keeps a list set up for several columns from raising each
        // event once per Setup.
        grid_->disconnect(this);
        // A click on a row chooses it.
        connect(grid_, &TDBGridQv::OnCellClick, this, [this](TColumnQv*) {
            SelectSpecRow(false);
            Q_EMIT Chosen();
        });
        connect(grid_, &TDBGridQv::OnGetCellParams, this, [this](TColumnQv* listColumn, TColCellParamsQv& params) {
            if (column_->OnDropDownBoxGetCellParams) column_->OnDropDownBoxGetCellParams(column_, listColumn, params);
        });
        connect(grid_, &TDBGridQv::OnDrawColumnCell, this,
                [this](QPainter& p, const QRect& rect, TColumnQv* listColumn, bool selected) {
                    if (column_->OnDropDownBoxDrawColumnCell)
                        column_->OnDropDownBoxDrawColumnCell(column_, p, rect, listColumn, selected);
                });
        connect(grid_, &TDBGridQv::OnTitleBtnClick, this, [this](TColumnQv* listColumn) {
            if (column_->OnDropDownBoxTitleBtnClick) column_->OnDropDownBoxTitleBtnClick(column_, listColumn);
        });
        // Other handlers are checked at each event; this one is connected only if the column has
        // it at Setup.
        if (column->OnDropDownBoxSortMarkingChanged)
            connect(grid_, &TDBGridQv::OnSortMarkingChanged, this,
                    [this] { column_->OnDropDownBoxSortMarkingChanged(column_); });
        // A single callback, so this replaces the previous column's.
        grid_->OnCheckButton = [this](TColumnQv* listColumn, bool& enabled) {
            if (column_->OnDropDownBoxCheckButton) column_->OnDropDownBoxCheckButton(column_, listColumn, enabled);
        };
    }
    lookupKeys_ = fieldList(lookup->lookupKeyFields);
    resultField_ = lookup->lookupResultField.trimmed();

    const TColumnDropDownBoxQv& box = column->DropDownBox;
    TGridOptions options = dgRowSelect | dgAlwaysShowSelection;
    if (column->DropDownShowTitles()) options |= dgTitles;
    if (box.Options & dlgColLinesEh) options |= dgColLines;
    if (box.Options & dlgRowLinesEh) options |= dgRowLines;
    if (box.Options & dlgColumnResizeEh) options |= dgColumnResize;
    grid_->setOptions(options);
    // Both sort-marking flags are cleared before the box's options set them, so none carries over
    // from defaults or an earlier Setup.
    TGridOptionsEh optionsEh = grid_->OptionsEh() & ~(dghAutoSortMarking | dghMultiSortMarking);
    if (box.Options & dlgAutoSortMarkingEh) optionsEh |= dghAutoSortMarking;
    if (box.Options & dlgMultiSortMarkingEh) optionsEh |= dghMultiSortMarking;
    grid_->setOptionsEh(optionsEh);
    grid_->set_UseMultiTitle(box.UseMultiTitle);
    grid_->setAutoFitColWidths(box.AutoFitColWidths);
    if (parentWidget()) grid_->setFont(parentWidget()->font());

    TDBGridColumnsQv* columns = grid_->Columns();
    // Columns defined on the drop-down box win; without any, one column per lookup display field.
    if (box.Columns()->Count() > 0) {
        grid_->setColumns(*box.Columns());
    } else {
        columns->BeginUpdate();
        columns->Clear();
        for (const QString& name : fieldList(column->LookupDisplayFields()))
            columns->Add()->setFieldName(name);
        columns->EndUpdate();
    }
    grid_->LoadRecordset(qv::toVariant(source));

    const TSpecRowQv& specialRow = column->DropDownSpecRow();
    specialRowBar_->Text = specialRow.CellsText;
    specialRowBar_->setVisible(specialRow.Visible);
    specialRowBar_->setFixedHeight(grid_->RowPitch());
    // Reset directly, not through SelectSpecRow: the options set above already carry
    // dgAlwaysShowSelection, as an unchosen special row needs.
    specSelected_ = false;
    grip_->setVisible(column->DropDownSizing());
    return true;
}

int TPopupDataGridQv::chromeHeight() const {
    // The frame line on both sides, the layout's 1-pixel margins and the grid's frame; then the
    // title and special rows when shown.
    int h = 2 * lineWidth() + 2 + 2 * grid_->frameWidth();
    if (grid_->HasOption(dgTitles)) h += grid_->TitleRowHeight();
    if (column_ && column_->DropDownSpecRow().Visible) h += grid_->RowPitch();
    return h;
}

QSize TPopupDataGridQv::OpeningSize(int editorWidth) const {
    const qv::RecordSet* rs = grid_->DataSet();
    const int count = rs ? rs->recordCount() : 0;
    const int dropDownRows = column_ ? std::max(1, column_->DropDownRows) : 7;
    // Count capped at DropDownRows (7 with no column), never below 1: 3 rows under 7 give 3, 20
    // give 7, an empty list opens one row high.
    const int rows = std::max(1, std::min(count, dropDownRows));
    const int height = chromeHeight() + rows * grid_->RowPitch();
    int width = editorWidth;
    const int wanted = column_ ? column_->DropDownWidth : 0;
    // -1 sums the list's visible columns, indicator and column lines, plus a scroll bar only when
    // rows exceed those shown; a positive width is taken as is; 0 keeps the editor's. Never
    // narrower than the editor.
    if (wanted == -1) {
        // As wide as the list's own columns.
        width = 2 * lineWidth() + 2 + 2 * grid_->frameWidth();
        if (grid_->HasOption(dgIndicator)) width += TGridIndicatorHeader::IndicatorWidth;
        for (const TColumnQv* c : grid_->VisibleColumns())
            width += c->Width() + (grid_->HasOption(dgColLines) ? 1 : 0);
        if (count > rows) width += grid_->verticalScrollBar()->sizeHint().width();
    } else if (wanted > 0) {
        width = wanted;
    }
    return QSize(std::max(width, editorWidth), height);
}

int TPopupDataGridQv::RowsShown() const {
    // Whole rows fitting the viewport, at least 1; a zero pitch counts as 1.
    return std::max(1, grid_->viewport()->height() / std::max(1, grid_->RowPitch()));
}

bool TPopupDataGridQv::LocateKey(const QVariant& key) {
    const TSpecRowQv& specialRow = column_->DropDownSpecRow();
    // A key equal to the visible special row's value chooses it before any search.
    if (specialRow.Visible && sameLookupKey(key, specialRow.Value)) {
        SelectSpecRow(true);
        return true;
    }
    SelectSpecRow(false);
    qv::RecordSet* rs = grid_->DataSet();
    if (!rs || rs->isEmpty() || qv::isEmptyValue(key)) return false;
    // A list key is split into fields only with several key fields; with one, even a list is
    // searched as one value.
    const QVariantList keys = lookupKeys_.size() > 1 && key.typeId() == QMetaType::QVariantList ? key.toList()
                                                                                                 : QVariantList{key};
    // The lookup field's own index finds the row when the list lists the rows it looks in.
    const qv::RecordSet* owner = column_->DataSet();
    const int f = column_->GetField();
    const qv::LookupDef* lookup = column_->LookupField();
    int at = -1;
    // When the list shares rows with the lookup data set, the owner's lookup index gives the row;
    // otherwise a clone is searched so the list's current row does not move while looking.
    if (owner && f >= 0 && lookup && lookup->lookupDataSet && rs->sharesRowsWith(*lookup->lookupDataSet)) {
        at = rs->viewIndexOf(owner->lookupBookmark(f, keys));
    } else {
        const qv::RecordSetPtr scan = rs->clone();
        if (scan->locate(lookupKeys_.join(u';'), keys)) at = rs->viewIndexOf(scan->bookmark());
    }
    if (at < 0) return false;
    // viewIndexOf is 0-based, record numbers 1-based. With no match the row stays put, the special
    // row unchosen.
    grid_->SetCurrentRecNo(at + 1);
    return true;
}

void TPopupDataGridQv::SelectSpecRow(bool on) {
    // Only a column showing a special row can choose it; setting the present state does nothing.
    on = on && column_ && column_->DropDownSpecRow().Visible;
    if (on == specSelected_) return;
    specSelected_ = on;
    // The list's rows show no current row while the special row is chosen.
    grid_->setOptions(on ? grid_->Options() & ~dgAlwaysShowSelection : grid_->Options() | dgAlwaysShowSelection);
    specialRowBar_->update();
}

QVariant TPopupDataGridQv::CurrentKey() const {
    if (specSelected_) return column_->DropDownSpecRow().Value;
    const qv::RecordSet* rs = grid_->DataSet();
    if (!rs || rs->isEmpty()) return qv::Null();
    QVariantList key;
    for (const QString& k : lookupKeys_)
        key << (rs->hasField(k) ? rs->value(k) : qv::Null());
    // Null for a key field the rows lack; one key field gives the plain value, several a list, the
    // shape LocateKey takes.
    return key.size() == 1 ? key.first() : QVariant(key);
}

QString TPopupDataGridQv::CurrentText() const {
    if (specSelected_) return column_->DropDownSpecRow().CellsText;
    const qv::RecordSet* rs = grid_->DataSet();
    if (!rs || rs->isEmpty()) return QString();
    const int f = rs->fieldIndex(resultField_);
    // Without the result field, the first visible column's cell text.
    if (f >= 0) return qv::editText(rs->value(f), rs->fieldDef(f).kind);
    const std::vector<TColumnQv*> shown = grid_->VisibleColumns();
    return shown.empty() ? QString() : shown.front()->CellText();
}

void TPopupDataGridQv::Step(int rows) {
    const qv::RecordSet* rs = grid_->DataSet();
    const int count = rs ? rs->recordCount() : 0;
    const bool specialRow = column_ && column_->DropDownSpecRow().Visible;
    // From the special row only a downward step leaves, to row min(rows, count): 1 gives row 1, 7
    // over 3 rows gives row 3.
    if (specSelected_) {
        if (rows > 0 && count > 0) {
            SelectSpecRow(false);
            grid_->SetCurrentRecNo(std::min(rows, count));
        }
        return;
    }
    if (count == 0) {
        if (specialRow) SelectSpecRow(true);
        return;
    }
    const int to = rs->recNo() + rows;
    // Above row 1 goes to the special row when shown, else row 1: from row 2, -5 gives -3.
    if (to < 1 && specialRow) {
        SelectSpecRow(true);
        return;
    }
    grid_->SetCurrentRecNo(std::clamp(to, 1, count));
}

void TPopupDataGridQv::StepToEnd(bool last) {
    const qv::RecordSet* rs = grid_->DataSet();
    const int count = rs ? rs->recordCount() : 0;
    // The start is the special row when shown; otherwise row 1 or the last row, nothing on an
    // empty list.
    if (!last && column_ && column_->DropDownSpecRow().Visible) {
        SelectSpecRow(true);
        return;
    }
    if (count == 0) return;
    SelectSpecRow(false);
    grid_->SetCurrentRecNo(last ? count : 1);
}

void TPopupDataGridQv::showEvent(QShowEvent* event) {
    resized_ = false;
    QFrame::showEvent(event);
}

void TPopupDataGridQv::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (grip_->isVisible()) {
        const QSize s = grip_->sizeHint();
        // Bottom-right, 1 pixel inside the frame line, raised above the grid that would cover it.
        grip_->setGeometry(width() - s.width() - 1, height() - s.height() - 1, s.width(), s.height());
        grip_->raise();
    }
    // Sized while shown: the operator's grip.
    if (isVisible()) resized_ = true;
}
