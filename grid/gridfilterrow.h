// The grid's filter row (shown with STFilter visible): under the titles each
// column's filter expression, typed into an editor opened by a press on its
// cell; Enter applies every column's filter through the record set.
//
// An expression is an optional operator (=, <>, >, <, >=, <=, or ~ for a
// pattern with % and _), then one value, or a list of values in parentheses
// separated by "," (any of them). Without an operator a value is compared for
// equality, a text holding % or _ as a pattern.
#pragma once

#include "core/records/recordset.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class TDBGridQv;
class QComboBox;
class QLineEdit;

struct TSTFilterExpression {
    QString op; // "=", "<>", ">", "<", ">=", "<=", "~"
    QStringList values;
    bool empty() const { return values.isEmpty(); }
};

// Reads an expression for a field of the kind; throws EGridError naming what
// does not fit (a number or date that does not read). Blank text: empty.
TSTFilterExpression ParseFilterExpression(const QString& text, qv::FieldKind kind);
// How the filter row shows it: numbers as numbers, dates in the short date
// format, other values in single quotes, a list in parentheses.
QString ShowFilterExpression(const TSTFilterExpression& e, qv::FieldKind kind);
// The record set's filter text of a field's expression.
QString FilterTextOf(const QString& field, const TSTFilterExpression& e, qv::FieldKind kind);

struct TSTColumnFilterQv;
// One choice of a filter cell with a list source: what it shows and its key.
struct TSTFilterChoice {
    QString text;
    QString key;
};
// The list source's rows as choices in their order; none without a source
// or when it lacks the list field.
std::vector<TSTFilterChoice> FilterChoices(const TSTColumnFilterQv& filter);
// A filter cell with choices: the text names choices by what they show (or
// by key), one or several separated by ",", after an optional operator. The
// expression compares the keys, read for the filtered field's kind; shown
// gets the choices' texts, each in single quotes, separated by ",". Throws
// EGridError for a value that is no choice.
TSTFilterExpression ParseChoiceExpression(const QString& text, const std::vector<TSTFilterChoice>& choices,
                                          qv::FieldKind kind, QString* shown);

class TGridFilterRow : public QWidget {
    Q_OBJECT
public:
    explicit TGridFilterRow(TDBGridQv* grid);
    // The column whose cell is at x (frozen columns first), -1 when none.
    int ColumnAt(int x) const;
    QRect CellRect(int column) const;
    // Opens the editor on a column's cell with its expression, its list
    // holding the column's choices.
    void OpenEditor(int column);
    void CloseEditor();
    // An open editor moves with its column when the grid scrolls or resizes.
    void FollowColumn();
    // The editor's text field, null before the first use.
    QLineEdit* Editor() const;
    QComboBox* EditorBox() const { return editor_; }
    int EditedColumn() const { return editedColumn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyEditor();
    TDBGridQv* grid_;
    QComboBox* editor_ = nullptr;
    int editedColumn_ = -1;
};
