// The face of a grid that its exports, imports, clipboard operations and
// deletions work on, without any widget: the visible columns in display order,
// the selection, each cell as shown with its font and colours, the footers,
// the look the formatted files copy (lines, fixed colour, title font) and the
// view position they keep. The grid widget implements it over itself;
// TGridDataIo implements it over the grid data (rows and columns) so that the
// file formats work, and are tested, without a window.
#pragma once

#include "core/records/recordset.h"
#include "grid/columnqv.h"

#include <QColor>
#include <QString>
#include <vector>

class TDBGridQvData;

enum TGridSelectionKind { gstNon, gstRecordBookmarks, gstRectangle, gstColumns, gstAll };

struct TGridFont {
    QString name = QStringLiteral("Noto Sans CJK SC");
    int pointSize = 9;
    QColor color = QColor(Qt::black);
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const TGridFont&, const TGridFont&) = default;
};

// What one cell (title, data or footer) looks like in a file.
struct TGridCellParams {
    QString text;
    TAlignment alignment = taLeftJustify;
    QColor background = QColor(Qt::white);
    TGridFont font;
    int imageIndex = -1;
    int checkState = 0;
};

// The operator's selection. Rectangle columns are positions among the visible
// columns; its top and bottom rows are bookmarks, top before bottom.
struct TGridSelection {
    TGridSelectionKind kind = gstNon;
    std::vector<qv::Bookmark> rows; // in the selection's order
    int left = -1;
    int right = -1;
    qv::Bookmark top = qv::NoBookmark;
    qv::Bookmark bottom = qv::NoBookmark;
    std::vector<TColumnQv*> columns; // selected columns, in column order
};

// The grid-wide settings the HTML and RTF files carry.
struct TGridLook {
    QString name;             // the grid's object name (the HTML title)
    bool titles = true;       // dgTitles
    bool colLines = true;     // dgColLines
    bool rowLines = true;     // dgRowLines
    bool ctl3D = true;
    bool flat = false;
    bool confirmDelete = true; // dgConfirmDelete
    bool canAppend = true;     // alopAppendEh
    bool useMultiTitle = false;
    QColor fixedColor = QColor(0xF0, 0xF0, 0xF0);
    QColor buttonFace = QColor(0xF0, 0xF0, 0xF0);
    TGridFont titleFont;
    int vTitleMargin = 10;
    int pixelsPerInch = 96;
};

class TGridIo {
public:
    virtual ~TGridIo();

    // The rows (nullptr while the grid has none).
    virtual qv::RecordSet* DataSet() const = 0;
    // The grid's data side (columns, rows, footers), for the workbook import.
    virtual TDBGridQvData* GridData() const = 0;
    // The visible columns in display order.
    virtual std::vector<TColumnQv*> VisibleColumns() const = 0;
    virtual TGridSelection Selection() const = 0;
    virtual void ClearSelection() = 0;
    virtual TGridLook Look() const = 0;
    // The current column among the visible ones (0-based; -1 none).
    virtual int CurrentColumn() const = 0;
    virtual void SetCurrentColumn(int visibleIndex) = 0;

    // Footers: row count, and the grid's own text of a cell.
    virtual int FooterRowCount() const = 0;
    virtual QString FooterValue(int row, TColumnQv* column) = 0;

    // Title cell of a column: caption, title alignment, colour and font.
    virtual TGridCellParams TitleParams(TColumnQv* column) const;
    // Data cell of the current row: the column's text, alignment, colour and
    // font, then what the grid's cell-parameter handler changes.
    virtual TGridCellParams CellParams(TColumnQv* column) const;
    // Footer cell: the grid's footer-parameter handler may change everything.
    virtual TGridCellParams FooterParams(int row, TColumnQv* column, const QString& text) const;
    virtual int ColumnWidth(TColumnQv* column) const { return column->Width(); }

    // The bound controls (the widget stops repainting and following the cursor).
    virtual void SetControlsEnabled(bool on) = 0;
    // Keeps the current row and the top row of the view; restores them.
    virtual void SaveView();
    virtual void RestoreView();
    // Asks a question before a deletion; true to go on.
    virtual bool Confirm(const QString& question);

protected:
    qv::Bookmark savedRow_ = qv::NoBookmark;
};

// A grid without a window: the grid data's rows and columns, with the
// selection, current column and look held as plain values.
class TGridDataIo : public TGridIo {
public:
    explicit TGridDataIo(TDBGridQvData* grid) : grid_(grid) {}

    qv::RecordSet* DataSet() const override;
    std::vector<TColumnQv*> VisibleColumns() const override;
    TGridSelection Selection() const override { return selection; }
    void ClearSelection() override { selection = TGridSelection(); }
    TGridLook Look() const override { return look; }
    int CurrentColumn() const override { return currentColumn; }
    void SetCurrentColumn(int visibleIndex) override { currentColumn = visibleIndex; }
    int FooterRowCount() const override;
    QString FooterValue(int row, TColumnQv* column) override;
    void SetControlsEnabled(bool on) override;

    TDBGridQvData* GridData() const override { return grid_; }
    TGridSelection selection;
    TGridLook look;
    int currentColumn = 0;

private:
    TDBGridQvData* grid_;
};

// ---- The title tree of grouped captions "a|b|c" -------------------------------

struct TGridTitleNode {
    QString text;
    int height = 0;
    int parent = -1; // index into the tree's nodes; -1 below the root
};

// Neighbouring columns whose captions start with the same segments share the
// nodes of those segments; every column ends in its own leaf, and leaves reach
// down to the bottom of the title, so a shallower column's leaf is higher.
struct TGridTitleTree {
    std::vector<TGridTitleNode> nodes;
    std::vector<int> leaves; // per column
    static TGridTitleTree build(const QStringList& captions);
};

// The header cells of the files: levels top first; at each (level, column)
// the node shown there and its column and row spans (0 where a span covers).
struct TGridTitleCell {
    int node = -1;
    int colSpan = 1;
    int rowSpan = 1;
};
std::vector<std::vector<TGridTitleCell>> titleLevels(const TGridTitleTree& tree);

// ---- Walking rows ---------------------------------------------------------------------

// Calls step on the current row and every row after it, while step returns
// true; nothing on an empty view.
template <class Step>
void walkRowsFromCurrent(qv::RecordSet* rs, Step step) {
    if (rs->isEmpty()) return;
    for (;;) {
        if (!step()) return;
        rs->next();
        if (rs->eof()) return;
    }
}

// From the row top to the row bottom (or the last row), while step returns true.
template <class Step>
void walkRowRange(qv::RecordSet* rs, qv::Bookmark top, qv::Bookmark bottom, Step step) {
    if (!rs->gotoBookmark(top)) return;
    walkRowsFromCurrent(rs, [&] { return step() && rs->bookmark() != bottom; });
}

// The visible columns from position left to right.
std::vector<TColumnQv*> columnRange(const std::vector<TColumnQv*>& visible, int left, int right);
