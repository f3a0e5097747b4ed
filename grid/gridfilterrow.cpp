/*
 * Turns the text typed into a column's filter cell into a filter for the grid's record set, and
 * draws and edits that row of cells. A cell's text is read either by ParseFilterExpression, or by
 * ParseChoiceExpression when FilterChoices finds rows in the column's list source. The result is
 * written back as normalized text by ShowFilterExpression and as a condition by FilterTextOf.
 * TGridFilterRow paints the cells and keeps one combo-box editor that it moves between columns.
 * Enter in that editor stores the typed text in the column's STFilter.Expression and calls the
 * grid's DoApplyFilter. ApplyFilterRow then parses every column, joins the conditions with AND and
 * refreshes each column's Shown text.
 */
#include "grid/gridfilterrow.h"

#include "controls/xSPbPrc.h"
#include "grid/dbgridqv.h"
#include "grid/gridheaders.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>

namespace {

// Number kinds take their values through QLocale::c() and go into filter text bare, without
// quotes.
bool isNumberKind(qv::FieldKind k) {
    using K = qv::FieldKind;
    return k == K::SmallInt || k == K::Integer || k == K::LargeInt || k == K::Word || k == K::Float || k == K::Bcd ||
           k == K::Currency;
}
bool isDateColumnKind(qv::FieldKind k) {
    return k == qv::FieldKind::Date || k == qv::FieldKind::DateTime;
}

// Tries the ISO-like orders first, with dashes, slashes or dots, and only then the locale's short
// date format, so "2024-3-5" reads the same in any locale.
QDate readDate(const QString& text) {
    for (const QString& format : {QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy.M.d"),
                                  QLocale().dateFormat(QLocale::ShortFormat)}) {
        const QDate d = QDate::fromString(text, format);
        if (d.isValid()) return d;
    }
    return {};
}

// Doubles each embedded single quote, so it's becomes 'it''s'; unquoted reverses this.
QString quoted(const QString& v) {
    return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString unquoted(QString v) {
    v = v.trimmed();
    // Only a value wrapped in quotes at both ends is unwrapped; a lone quote such as "'" stays as
    // it is.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
        v = v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return v;
}

// Takes a leading operator off the text.
QString takeOperator(QString& rest) {
    // Two-character operators come before their one-character prefixes; otherwise "<>5" would be
    // read as "<" followed by ">5".
    static const char* const ops[] = {"<>", ">=", "<=", "=", ">", "<", "~"};
    for (const char* op : ops) {
        if (rest.startsWith(QLatin1String(op))) {
            rest = rest.mid(int(qstrlen(op))).trimmed();
            return QString::fromLatin1(op);
        }
    }
    return {};
}

// The values of a list, split at commas outside quotes, unquoted; empty ones left out.
QStringList splitValues(const QString& list) {
    QStringList values;
    QString part;
    bool inQuote = false;
    // The appended comma flushes the last part. Quote characters stay in the part and are removed
    // by unquoted, so "'a,b',c" gives ["a,b", "c"].
    for (QChar ch : QString(list + QLatin1Char(','))) {
        if (ch == QLatin1Char('\'')) inQuote = !inQuote;
        if (ch == QLatin1Char(',') && !inQuote) {
            if (const QString v = unquoted(part); !v.isEmpty()) values << v;
            part.clear();
        } else {
            part += ch;
        }
    }
    return values;
}

} // namespace

TSTFilterExpression ParseFilterExpression(const QString& text, qv::FieldKind kind) {
    TSTFilterExpression e;
    // Example: ">= (1,2)" loses ">=" and leaves "(1,2)", which becomes the values ["1", "2"].
    QString rest = text.trimmed();
    if (rest.isEmpty()) return e;
    e.op = takeOperator(rest);
    if (rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')'))) {
        e.values = splitValues(rest.mid(1, rest.size() - 2));
        // A list with no operator compares for equality.
        if (e.op.isEmpty()) e.op = QStringLiteral("=");
    } else {
        // Without parentheses, commas stay inside the single value, so for a number column "1,234"
        // becomes one value.
        e.values << unquoted(rest);
    }
    e.values.removeAll(QString());
    // Text that is only an operator, or a list holding only blanks, gives the empty expression,
    // which means no filter.
    if (e.values.isEmpty()) return {};
    for (QString& v : e.values) {
        if (isNumberKind(kind)) {
            bool ok = false;
            // Commas are taken as digit grouping and removed before reading, so "1,234.5" reads as
            // 1234.5.
            const double d = QLocale::c().toDouble(QString(v).remove(QLatin1Char(',')), &ok);
            if (!ok) throw EGridError(QStringLiteral("'%1' is not a number").arg(v));
            // Fifteen significant digits round-trip typical doubles; for example "007" becomes
            // "7".
            v = QString::number(d, 'g', 15);
        } else if (isDateColumnKind(kind)) {
            const QDate d = readDate(v);
            if (!d.isValid()) throw EGridError(QStringLiteral("'%1' is not a date").arg(v));
            // Dates are stored as ISO text; ShowFilterExpression and FilterTextOf read them back
            // in that form.
            v = d.toString(Qt::ISODate);
        }
    }
    // An operator is only inferred for text columns: "ab%" becomes "~ ab%" and "abc" becomes "=
    // abc".
    if (e.op.isEmpty())
        e.op = !isNumberKind(kind) && !isDateColumnKind(kind) &&
                       e.values.first().contains(QRegularExpression(QStringLiteral("[%_]")))
                   ? QStringLiteral("~")
                   : QStringLiteral("=");
    return e;
}

QString ShowFilterExpression(const TSTFilterExpression& e, qv::FieldKind kind) {
    if (e.empty()) return {};
    QStringList shown;
    for (const QString& v : e.values) {
        if (isNumberKind(kind))
            shown << v;
        else if (isDateColumnKind(kind))
            shown << QLocale().toString(QDate::fromString(v, Qt::ISODate), QLocale::ShortFormat);
        else
            shown << quoted(v);
    }
    // One value is shown bare; two or more are put in parentheses, for example "= ('a','b')".
    const QString values = shown.size() > 1 ? QLatin1Char('(') + shown.join(QLatin1Char(',')) + QLatin1Char(')') : shown.first();
    return e.op + QLatin1Char(' ') + values;
}

QString FilterTextOf(const QString& field, const TSTFilterExpression& e, qv::FieldKind kind) {
    if (e.empty()) return {};
    // A pattern is written as LIKE, so "~ ab%" on Name gives [Name] LIKE 'ab%'.
    const QString op = e.op == QLatin1String("~") ? QStringLiteral("LIKE") : e.op;
    QStringList parts;
    for (const QString& v : e.values) {
        // Dates go between # signs, text values between single quotes with inner quotes doubled,
        // and numbers bare.
        const QString literal = isNumberKind(kind) ? v
                                : isDateColumnKind(kind) ? QLatin1Char('#') + v + QLatin1Char('#')
                                                   : quoted(v);
        parts << QStringLiteral("[%1] %2 %3").arg(field, op, literal);
    }
    // Any value of a list; with <> none of them.
    const QString join = e.op == QLatin1String("<>") ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    // Example: field Price, op ">" and values 1 and 2 give "([Price] > 1 OR [Price] > 2)"; with
    // "<>" they give "([Price] <> 1 AND [Price] <> 2)".
    return parts.size() > 1 ? QLatin1Char('(') + parts.join(join) + QLatin1Char(')') : parts.first();
}

std::vector<TSTFilterChoice> FilterChoices(const TSTColumnFilterQv& filter) {
    std::vector<TSTFilterChoice> out;
    const qv::RecordSet* rs = filter.ListSource.get();
    if (!rs) return out;
    const int text = rs->fieldIndex(filter.ListField);
    if (text < 0) return out;
    // With no KeyField each choice's key is its text. A KeyField that names no field gives no
    // choices at all.
    const int key = filter.KeyField.isEmpty() ? text : rs->fieldIndex(filter.KeyField);
    if (key < 0) return out;
    const int n = rs->recordCount();
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const qv::Bookmark b = rs->bookmarkAt(i);
        // Rows are read through bookmarks in record order; both cells are turned into strings.
        out.push_back({rs->cellValue(b, text).toString(), rs->cellValue(b, key).toString()});
    }
    return out;
}

TSTFilterExpression ParseChoiceExpression(const QString& text, const std::vector<TSTFilterChoice>& choices,
                                          qv::FieldKind kind, QString* shown) {
    // shown is cleared first, so it is empty whenever the parse throws or finds no values.
    if (shown) shown->clear();
    QString rest = text.trimmed();
    const QString op = takeOperator(rest);
    // Parentheses are optional here: "Red,Blue" and "(Red,Blue)" both name two choices.
    if (rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')'))) rest = rest.mid(1, rest.size() - 2);
    const QStringList values = splitValues(rest);
    if (values.isEmpty()) return {};
    QStringList keys, texts;
    for (const QString& v : values) {
        // A match on the shown text wins over a match on the key, so a text that equals some other
        // row's key picks the row that shows that text.
        auto it = std::find_if(choices.begin(), choices.end(), [&](const TSTFilterChoice& c) { return c.text == v; });
        if (it == choices.end())
            it = std::find_if(choices.begin(), choices.end(), [&](const TSTFilterChoice& c) { return c.key == v; });
        if (it == choices.end()) throw EGridError(QStringLiteral("'%1' is not in the list").arg(v));
        keys << quoted(it->key);
        texts << quoted(it->text);
    }
    // The keys are rebuilt as a list and parsed again for the field's kind. Example: choices
    // (Red,1) and (Blue,2) with "<> Red,2" give "<>('1','2')", which is read as op "<>" with
    // values 1 and 2, and shown becomes "<> 'Red','Blue'".
    const TSTFilterExpression e =
        ParseFilterExpression(op + QLatin1Char('(') + keys.join(QLatin1Char(',')) + QLatin1Char(')'), kind);
    // The operator is left out of the shown text when it is "=" or absent.
    if (shown) *shown = (op.isEmpty() || op == QLatin1String("=") ? QString() : op + QLatin1Char(' ')) +
                        texts.join(QLatin1Char(','));
    return e;
}

namespace {
// The filter row's editor: a combo box whose list holds the column's choices;
// without choices there is nothing to drop down and no button for it.
class TFilterEditBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // With no items the list never drops down, so an empty popup cannot appear.
    void showPopup() override {
        if (count() > 0) QComboBox::showPopup();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (count() > 0) {
            QComboBox::paintEvent(event);
            return;
        }
        // With no items only the base colour is painted, which hides the arrow button and leaves a
        // plain text field.
        QPainter(this).fillRect(rect(), palette().color(QPalette::Base));
    }
};
} // namespace

// ---- TGridFilterRow ----------------------------------------------------------------------------

TGridFilterRow::TGridFilterRow(TDBGridQv* grid) : QWidget(grid), grid_(grid) {
    // The row starts hidden; setSTFilterVisible shows it.
    hide();
}

int TGridFilterRow::ColumnAt(int x) const {
    return grid_->StripColumnAt(this, x);
}

QRect TGridFilterRow::CellRect(int column) const {
    // The indicator column's width counts only while its header is shown.
    const int indicator = !grid_->IndicatorHeader()->isHidden() ? grid_->IndicatorHeader()->width() : 0;
    // Positions are the view's own, mirrored already with right-to-left
    // reading, where the indicator cell stands at the right edge.
    const int x = (grid_->isRightToLeft() ? 0 : indicator) + grid_->ColumnViewportX(column);
    return QRect(x, 0, grid_->horizontalHeader()->sectionSize(column), height());
}

void TGridFilterRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The cells are drawn 80 percent lighter than the fixed colour, which stays as the background
    // around them.
    const QColor fill = grid_->FixedColor().lighter(100 + 8 * 10);
    p.fillRect(rect(), grid_->FixedColor());
    const QHeaderView* header = grid_->horizontalHeader();
    const int count = std::min(grid_->Columns()->Count(), header->count());
    const int frozen = grid_->FrozenColumnCount();
    // Scrolling columns first, the frozen band over them.
    auto paintColumn = [&](int i) {
        if (header->isSectionHidden(i)) return;
        TColumnQv* c = grid_->Columns()->GetColumn(i);
        const QRect cell = CellRect(i);
        // The fill stops one pixel short, so the right and bottom grid lines drawn next stay
        // visible.
        p.fillRect(cell.adjusted(0, 0, -1, -1), fill);
        p.setPen(grid_->DataLineColor());
        p.drawLine(cell.topRight(), cell.bottomRight());
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        // Columns whose filter is not Visible get an empty cell and no text.
        if (!c->STFilter.Visible) return;
        p.setPen(QColor(0, 0, 255));
        // The text drawn is Shown, the normalized form of the last applied filter, not the raw
        // Expression.
        p.drawText(cell.adjusted(2, 0, -3, -1), Qt::AlignVCenter | Qt::AlignLeft, c->STFilter.Shown);
    };
    for (int i = frozen; i < count; ++i) paintColumn(i);
    if (frozen > 0) {
        const int indicator = !grid_->IndicatorHeader()->isHidden() ? grid_->IndicatorHeader()->width() : 0;
        p.fillRect(grid_->FrozenBand(height()).translated(grid_->isRightToLeft() ? 0 : indicator, 0), grid_->FixedColor());
        for (int i = 0; i < frozen; ++i) paintColumn(i);
    }
}

void TGridFilterRow::mousePressEvent(QMouseEvent* event) {
    const int column = ColumnAt(event->position().toPoint().x());
    // A press outside any column, or on a column without a visible filter, opens nothing.
    if (column < 0 || !grid_->Columns()->GetColumn(column)->STFilter.Visible) return;
    GuardedCall(grid_, [&] { OpenEditor(column); });
}

QLineEdit* TGridFilterRow::Editor() const {
    return editor_ ? editor_->lineEdit() : nullptr;
}

void TGridFilterRow::OpenEditor(int column) {
    // The editor is made once and reused for every column. The event filter on both the box and
    // its text field lets eventFilter see keys and focus changes from either.
    if (!editor_) {
        editor_ = new TFilterEditBox(this);
        editor_->setEditable(true);
        editor_->setFrame(false);
        editor_->setInsertPolicy(QComboBox::NoInsert);
        // The typed text is the filter; the list offers what to type.
        editor_->setCompleter(nullptr);
        editor_->installEventFilter(this);
        editor_->lineEdit()->installEventFilter(this);
    }
    editedColumn_ = column;
    const TSTColumnFilterQv& filter = grid_->Columns()->GetColumn(column)->STFilter;
    editor_->clear();
    // The list is refilled on each opening, so it follows the current contents of the column's
    // list source.
    for (const TSTFilterChoice& c : FilterChoices(filter)) editor_->addItem(c.text, c.key);
    editor_->update();
    // At least one row is shown even when DropDownRows is zero or negative.
    editor_->setMaxVisibleItems(std::max(1, grid_->Columns()->GetColumn(column)->DropDownRows));
    editor_->setGeometry(CellRect(column).adjusted(0, 0, -1, -1));
    // The editor starts with the normalized Shown text, selected so that typing replaces it.
    editor_->setEditText(filter.Shown);
    editor_->lineEdit()->selectAll();
    editor_->show();
    editor_->setFocus();
}

void TGridFilterRow::FollowColumn() {
    if (editor_ && !editor_->isHidden() && editedColumn_ >= 0)
        editor_->setGeometry(CellRect(editedColumn_).adjusted(0, 0, -1, -1));
}

void TGridFilterRow::CloseEditor() {
    if (!editor_ || editor_->isHidden()) return;
    editor_->hide();
    // Closing never applies anything; the typed text is lost unless Enter applied it first.
    editedColumn_ = -1;
    grid_->setFocus();
}

void TGridFilterRow::applyEditor() {
    TColumnQv* c = grid_->Columns()->GetColumn(editedColumn_);
    const int first = grid_->horizontalScrollBar()->value();
    // The destructor also runs when DoApplyFilter throws on text that does not parse. Either way
    // the horizontal scroll position goes back to its earlier value, the open editor follows its
    // column, and the row repaints.
    struct Keep {
        TGridFilterRow* row;
        int first;
        ~Keep() {
            row->grid_->horizontalScrollBar()->setValue(first);
            row->FollowColumn();
            row->update();
        }
    } keep{this, first};
    // The text is stored before applying. A parse error therefore leaves the new Expression in
    // place while Shown keeps its old value.
    c->STFilter.Expression = editor_->currentText();
    grid_->DoApplyFilter();
}

bool TGridFilterRow::eventFilter(QObject* watched, QEvent* event) {
    if (!editor_ || (watched != editor_ && watched != editor_->lineEdit())) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // Its own list, its text field, a pop-up or another window taking
        // the focus is no leaving of the editor.
        const QWidget* now = QApplication::focusWidget();
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a real move of focus away closes the editor: not a popup or window activation, not
        // focus moving inside the box, and not while its list is open.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            !(now && (now == editor_ || editor_->isAncestorOf(now))) && !editor_->view()->isVisible())
            CloseEditor();
        // false lets the focus-out still reach the combo box itself.
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Alt+Down and F4 drop the list down, as in any combo box.
    if (key->modifiers() & Qt::AltModifier) return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        GuardedCall(grid_, [&] { applyEditor(); });
        // Enter applies and leaves the editor open, so other cells can be typed into next.
        return true;
    case Qt::Key_Escape:
        CloseEditor();
        return true;
    case Qt::Key_Down:
        // Down leaves the filter row onto the first record shown.
        CloseEditor();
        grid_->GotoRecord(1);
        return true;
    case Qt::Key_Up:
        // Up is swallowed because there is nothing above the filter row to move to.
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Shift+Tab usually arrives as Backtab; the Shift check also covers a Tab that arrives
        // with Shift held.
        const int dir = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) ? -1 : 1;
        // The search skips hidden columns and columns without a visible filter. If no such column
        // is found in that direction, the editor stays where it is.
        for (int i = editedColumn_ + dir; i >= 0 && i < grid_->Columns()->Count(); i += dir) {
            TColumnQv* c = grid_->Columns()->GetColumn(i);
            if (c->Visible() && c->STFilter.Visible) {
                OpenEditor(i);
                break;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- The grid's side ---------------------------------------------------------------------------

int TDBGridQv::StripColumnAt(const QWidget* strip, int x) const {
    // Maps an x in a strip that is as wide as the grid, such as the filter row or the footer, to a
    // column. The frozen columns are tested first, as they lie over the scrolled ones.
    const int indicator = !IndicatorHeader()->isHidden() ? IndicatorHeader()->width() : 0;
    const QHeaderView* header = horizontalHeader();
    if (isRightToLeft()) {
        // In right-to-left reading the indicator is at the right edge, so x needs no shift there.
        if (x >= strip->width() - indicator) return -1;
    } else {
        x -= indicator;
    }
    if (x < 0) return -1;
    const int frozen = FrozenColumnCount();
    const int count = std::min(Columns()->Count(), header->count());
    auto inside = [&](int i) {
        const int left = ColumnViewportX(i);
        return !header->isSectionHidden(i) && x >= left && x < left + header->sectionSize(i);
    };
    for (int i = 0; i < frozen; ++i)
        if (inside(i)) return i;
    // An x inside the frozen band but on no frozen column hits nothing; a scrolled column hidden
    // under the band must not claim it.
    if (InFrozenBand(x)) return -1;
    for (int i = frozen; i < count; ++i)
        if (inside(i)) return i;
    return -1;
}


void TDBGridQv::setSTFilterVisible(bool on) {
    if (stFilterVisible_ == on) return;
    stFilterVisible_ = on;
    // The editor is closed before the row hides, so no editor stays open on a hidden row.
    if (!on) filterRow_->CloseEditor();
    filterRow_->setVisible(on);
    // The viewport is laid out again to give or take back the row's height.
    updateGeometries();
    repaintAll();
}

void TDBGridQv::DoApplyFilter() {
    // A connected OnApplyFilter handler replaces the built-in filtering; the sums and the row are
    // then refreshed for whatever the handler did.
    if (isSignalConnected(QMetaMethod::fromSignal(&TDBGridQv::OnApplyFilter))) {
        Q_EMIT OnApplyFilter();
        if (SumList()->Active()) SumList()->RecalcAll();
        filterRow_->update();
    } else {
        ApplyFilterRow();
    }
}

void TDBGridQv::ApplyFilterRow() {
    const qv::RecordSet* rs = DataSet();
    if (!rs) return;
    // Everything is read first: one value that does not fit changes nothing.
    QStringList parts;
    std::vector<std::pair<TColumnQv*, QString>> shown;
    for (int i = 0; i < Columns()->Count(); ++i) {
        TColumnQv* c = Columns()->GetColumn(i);
        int f = c->GetField();
        if (!c->STFilter.Visible) continue;
        // A DataField that is set and found in the record set overrides the column's own field.
        const int named = c->STFilter.DataField.isEmpty() ? -1 : rs->fieldIndex(c->STFilter.DataField);
        if (named >= 0) f = named;
        if (f < 0) continue;
        const qv::FieldKind kind = rs->fieldDef(f).kind;
        const std::vector<TSTFilterChoice> choices = FilterChoices(c->STFilter);
        QString texts;
        const TSTFilterExpression e = choices.empty()
                                          ? ParseFilterExpression(c->STFilter.Expression, kind)
                                          : ParseChoiceExpression(c->STFilter.Expression, choices, kind, &texts);
        // With choices the row shows the choices' texts; without them it shows the normalized
        // values. An empty expression shows nothing.
        shown.emplace_back(c, choices.empty() ? ShowFilterExpression(e, kind) : texts);
        const QString text = FilterTextOf(rs->fieldDef(f).name, e, kind);
        if (!text.isEmpty()) parts << text;
    }
    // Conditions from all columns must all hold; if no column has an expression, the filter text
    // is empty.
    data_->SetFilter(parts.join(QStringLiteral(" AND ")));
    for (auto& [c, text] : shown) c->STFilter.Shown = text;
    filterRow_->update();
}
