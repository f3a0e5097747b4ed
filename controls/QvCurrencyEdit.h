// The money-line painter: an amount drawn the way accounting ledgers print it,
// one cell per digit, thin lines between the cells, a coloured line before
// every group of three integer digits and another where the decimal point
// would be, the currency symbol in the cell before the first digit.
//
// TQvCurrencyEdit is no window: it is the settings object that a data grid owns
// and configures; PaintCurrency paints one amount into a rectangle with it.
// Where every character lands is computed first, without any widget
// (LayoutCurrency), and painted after.
#pragma once

#include "controls/ControlTypes.h"
#include "core/records/variant.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <algorithm>

class QPainter;

class TQvCurrencyEdit : public QObject {
    Q_OBJECT
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool FixColWidth READ FixColWidth WRITE SetFixColWidth)
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int CellWidth READ CellWidth WRITE SetCellWidth)
    Q_PROPERTY(QString CurrencySymbol READ CurrencySymbol WRITE SetCurrencySymbol)
    Q_PROPERTY(bool CurrencySymbolAligned READ CurrencySymbolAligned WRITE SetCurrencySymbolAligned)
    Q_PROPERTY(int DecimalNumber READ DecimalNumber WRITE SetDecimalNumber)
    Q_PROPERTY(QColor DecimalSeparatorColor READ DecimalSeparatorColor WRITE SetDecimalSeparatorColor)
    Q_PROPERTY(int DigitalNumber READ DigitalNumber WRITE SetDigitalNumber)
    Q_PROPERTY(QColor FocusedColor READ FocusedColor WRITE SetFocusedColor)
    Q_PROPERTY(QString ChineseCurrencyStr READ ChineseCurrencyStr WRITE SetChineseCurrencyStr)
    Q_PROPERTY(QColor GridLineColor READ GridLineColor WRITE SetGridLineColor)
    Q_PROPERTY(int GridLineWidth READ GridLineWidth WRITE SetGridLineWidth)
    Q_PROPERTY(QColor KilobitSeparatorColor READ KilobitSeparatorColor WRITE SetKilobitSeparatorColor)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool MoveOutAllowed READ MoveOutAllowed WRITE SetMoveOutAllowed)
    Q_PROPERTY(QColor NegativeColor READ NegativeColor WRITE SetNegativeColor)
    Q_PROPERTY(QFont NegativeFont READ NegativeFont WRITE SetNegativeFont)
    Q_PROPERTY(QColor NegativeFontColor READ NegativeFontColor WRITE SetNegativeFontColor)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowNegativeColor READ ShowNegativeColor WRITE SetShowNegativeColor)
    Q_PROPERTY(bool ShowNegativeFont READ ShowNegativeFont WRITE SetShowNegativeFont)
    Q_PROPERTY(bool ShowNegativeSign READ ShowNegativeSign WRITE SetShowNegativeSign)
    Q_PROPERTY(TTextLayout TextLayout READ TextLayout WRITE SetTextLayout)
    Q_PROPERTY(bool ZeroEmpty READ ZeroEmpty WRITE SetZeroEmpty)

public:
    enum TBorderStyle { bsNone, bsSingle };
    Q_ENUM(TBorderStyle)
    enum TTextLayout { tlTop, tlCenter, tlBottom };
    Q_ENUM(TTextLayout)

    // The most cells the settings accept (the painter itself may use more, see
    // PaintCurrency).
    static constexpr int MaxCells = 14;

    explicit TQvCurrencyEdit(QObject* parent = nullptr);

    QFont Font() const { return font_; }
    void SetFont(const QFont& f) { font_ = f; }
    // The colour of the font of non-negative amounts.
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& c) { fontColor_ = c; }
    QColor Color() const { return color_; }
    void SetColor(const QColor& c) { color_ = c; }
    bool FixColWidth() const { return fixColWidth_; }
    void SetFixColWidth(bool v) { fixColWidth_ = v; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s) { borderStyle_ = s; }
    int CellWidth() const { return cellWidth_; }
    void SetCellWidth(int w) { cellWidth_ = w; }
    QString CurrencySymbol() const { return currencySymbol_; }
    void SetCurrencySymbol(const QString& s) { currencySymbol_ = s; }
    bool CurrencySymbolAligned() const { return symbolAligned_; }
    void SetCurrencySymbolAligned(bool v) { symbolAligned_ = v; }
    int DecimalNumber() const { return decimalNumber_; }
    // Accepted only when 0 <= value < DigitalNumber.
    void SetDecimalNumber(int v);
    QColor DecimalSeparatorColor() const { return decimalColor_; }
    void SetDecimalSeparatorColor(const QColor& c) { decimalColor_ = c; }
    int DigitalNumber() const { return digitalNumber_; }
    // Accepted only when DecimalNumber <= value <= 14.
    void SetDigitalNumber(int v);
    QColor FocusedColor() const { return focusedColor_; }
    void SetFocusedColor(const QColor& c) { focusedColor_ = c; }
    // Value in Chinese capital numerals; writing recomputes it from Value.
    QString ChineseCurrencyStr() const { return chinese_; }
    void SetChineseCurrencyStr(const QString&);
    QColor GridLineColor() const { return gridColor_; }
    void SetGridLineColor(const QColor& c) { gridColor_ = c; }
    int GridLineWidth() const { return gridWidth_; }
    void SetGridLineWidth(int w) { gridWidth_ = std::max(0, w); }
    QColor KilobitSeparatorColor() const { return kilobitColor_; }
    void SetKilobitSeparatorColor(const QColor& c) { kilobitColor_ = c; }
    int MaxLength() const { return maxLength_; }
    // Accepted only when 0 <= value <= 14.
    void SetMaxLength(int v);
    bool MoveOutAllowed() const { return moveOutAllowed_; }
    void SetMoveOutAllowed(bool v) { moveOutAllowed_ = v; }
    QColor NegativeColor() const { return negativeColor_; }
    void SetNegativeColor(const QColor& c) { negativeColor_ = c; }
    QFont NegativeFont() const { return negativeFont_; }
    void SetNegativeFont(const QFont& f) { negativeFont_ = f; }
    QColor NegativeFontColor() const { return negativeFontColor_; }
    void SetNegativeFontColor(const QColor& c) { negativeFontColor_ = c; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool ShowNegativeColor() const { return showNegativeColor_; }
    void SetShowNegativeColor(bool v) { showNegativeColor_ = v; }
    bool ShowNegativeFont() const { return showNegativeFont_; }
    void SetShowNegativeFont(bool v) { showNegativeFont_ = v; }
    bool ShowNegativeSign() const { return showNegativeSign_; }
    void SetShowNegativeSign(bool v) { showNegativeSign_ = v; }
    TTextLayout TextLayout() const { return textLayout_; }
    void SetTextLayout(TTextLayout l) { textLayout_ = l; }
    bool ZeroEmpty() const { return zeroEmpty_; }
    void SetZeroEmpty(bool v) { zeroEmpty_ = v; }

    // The object's own amount, kept rounded to two decimals.
    qv::Currency Value() const { return sign_ < 0 ? -magnitude_ : magnitude_; }
    void SetValue(qv::Currency v);
    void SetValue(double v) { SetValue(qv::Currency::fromDouble(v)); }

    TNotifyEvent OnBeforeChange() const { return onBeforeChange_; }
    void setOnBeforeChange(TNotifyEvent e) { onBeforeChange_ = std::move(e); }
    TNotifyEvent OnChange() const { return onChange_; }
    void setOnChange(TNotifyEvent e) { onChange_ = std::move(e); }
    TKeyEvent OnMoveOut() const { return onMoveOut_; }
    void setOnMoveOut(TKeyEvent e) { onMoveOut_ = std::move(e); }

    // Painting writes the number of cells that fit a fixed-width rectangle here,
    // past the setter's limits.
    void StoreCellCount(int n) { digitalNumber_ = n; }

protected:
    virtual void BeforeChange() {
        if (onBeforeChange_) onBeforeChange_(this);
    }
    virtual void Change() {
        if (onChange_) onChange_(this);
    }

private:
    QFont font_, negativeFont_;
    QColor fontColor_ = Qt::black, negativeFontColor_ = Qt::black;
    QColor color_;
    bool fixColWidth_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    int cellWidth_ = -1;
    QString currencySymbol_ = QStringLiteral("￥");
    bool symbolAligned_ = false;
    int decimalNumber_ = 2;
    QColor decimalColor_ = QColor(0xFF, 0x00, 0x00);
    int digitalNumber_ = 14;
    QColor focusedColor_ = QColor(0xFF, 0xFF, 0xE1);
    QString chinese_;
    QColor gridColor_ = QColor(0xC0, 0xC0, 0xC0);
    int gridWidth_ = 1;
    QColor kilobitColor_ = QColor(0x00, 0x80, 0x00);
    int maxLength_ = 14;
    bool moveOutAllowed_ = false;
    QColor negativeColor_ = QColor(0xFF, 0x00, 0x00);
    bool readOnly_ = false;
    bool showNegativeColor_ = false;
    bool showNegativeFont_ = false;
    bool showNegativeSign_ = true;
    TTextLayout textLayout_ = tlCenter;
    bool zeroEmpty_ = true;
    qv::Currency magnitude_;
    int sign_ = 1;
    TNotifyEvent onBeforeChange_, onChange_;
    TKeyEvent onMoveOut_;
};

// The magnitude of an amount in Chinese capital numerals, each digit followed by
// the unit of its position, no zero dropped: 1234.5 gives 壹千贰佰叁拾肆元伍角零分整.
QString ChineseCurrencyText(qv::Currency amount);

// What the painter needs to know of the font.
struct CurrencyMetrics {
    int zeroWidth = 0;   // width of "0"
    int symbolWidth = 0; // width of the currency symbol
    int textHeight = 0;  // height of "0"
};

// Where everything of one amount lands in its rectangle.
struct CurrencyLayout {
    enum LineKind { GridLine, KilobitLine, DecimalLine };
    struct Line {
        int x; // left edge of the line (GridLineWidth pixels wide)
        LineKind kind;
    };

    int cellCount = 0; // N: the cells that were laid out
    int cellWidth = 0; // C
    int gridWidth = 0; // G
    int slack = 0;     // S: free pixels left of cell 0
    QRect rect;        // the whole rectangle
    QList<Line> lines;
    bool negative = false;
    bool empty = false; // a zero shown as empty cells: only the lines
    // One character per cell (a blank for an empty cell); the decimal point is
    // never written, the decimal line stands for it.
    QString cells;
    // Symbol: the clip box it is written in (cell box or the block of slack and
    // cell 0) and its left edge; an empty box when no symbol is drawn.
    QRect symbolBox;
    int symbolX = 0;
    int textY = 0; // top of the characters

    QRect CellRect(int k) const;
    // The characters of cells [from, to] (inclusive) as one text.
    QString CellText(int from, int to) const { return cells.mid(from, to - from + 1); }
};

// Lays an amount out in `rect` by the settings. With FixColWidth the number of
// cells follows the width (LayoutCurrency does not store it; PaintCurrency does).
CurrencyLayout LayoutCurrency(const TQvCurrencyEdit& settings, const QRect& rect, qv::Currency amount,
                              const CurrencyMetrics& metrics);

// Paints an amount into a rectangle; the painter's pen, brush and font are the
// same afterwards as before.
void PaintCurrency(QPainter& painter, const QRect& rect, TQvCurrencyEdit& settings, qv::Currency amount);
void PaintCurrency(QPainter& painter, const QRect& rect, TQvCurrencyEdit& settings, double amount);
