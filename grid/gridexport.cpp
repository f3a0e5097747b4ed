/*
 * Writes a grid's rows to a stream in one of six formats. TDBGridQvExport::SaveToStream fixes the
 * columns from the selection, caches each column's field facts, then calls WriteHeader,
 * WriteTitleRow, WriteDataRow for each row walked, WriteFooterRow for each footer row and
 * WriteTrailer; each subclass overrides these. Footer sums and counts are added up from every
 * written row. Text goes into a buffer that is encoded to GBK in pieces, and bytes collect in a
 * buffer written to the stream once it holds at least 65536 bytes. The RTF exporter first renders
 * the body into memory so it can put the colour and font tables it gathered in front.
 */
#include "grid/gridexport.h"

#include "core/ui/services.h"
#include "core/utl_public.h"
#include "grid/displayformat.h"
#include "grid/xlswriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include <map>

using qv::FieldKind;

namespace {

// The byte buffer is written out once it reaches this many bytes (65536); the text buffer is
// encoded at half this many characters.
constexpr qsizetype FlushAt = 1 << 16;

QByteArray num(qint64 v) {
    return QByteArray::number(v);
}

// Restores the view and the bound controls however the walk ends.
struct WalkGuard {
    TGridIo* grid;
    // Controls are disabled and the view saved for the walk; the destructor undoes both on normal
    // exit and when an exception leaves the scope.
    explicit WalkGuard(TGridIo* g) : grid(g) {
        grid->SetControlsEnabled(false);
        grid->SaveView();
    }
    ~WalkGuard() {
        grid->RestoreView();
        grid->SetControlsEnabled(true);
    }
};

} // namespace

TDBGridQvExport::~TDBGridQvExport() = default;

QByteArray TDBGridQvExport::gbk(const QString& text) {
    return qv::exportGbk(encoder_, text);
}

// The text gathered so far is encoded in one step; resize(0) empties it but keeps its capacity.
void TDBGridQvExport::flushText() {
    if (textBuf_.isEmpty()) return;
    buf_.append(gbk(textBuf_));
    textBuf_.resize(0); // keeps its room for the next piece
    if (buf_.size() >= FlushAt) flushOut();
}

void TDBGridQvExport::write(const QByteArray& bytes) {
    // Pending text is encoded first so bytes and text reach the stream in the order they were
    // written.
    flushText();
    buf_.append(bytes);
    if (buf_.size() >= FlushAt) flushOut();
}

void TDBGridQvExport::write(const char* latin1) {
    write(QByteArray(latin1));
}

void TDBGridQvExport::writeText(const QString& text) {
    textBuf_ += text;
    if (textBuf_.size() >= FlushAt / 2) flushText();
}

// A single character does not trigger encoding; the next write or text call that reaches the
// threshold takes it along.
void TDBGridQvExport::writeText(QChar ch) {
    textBuf_ += ch;
}

void TDBGridQvExport::writeLine(const QByteArray& bytes) {
    write(bytes);
    write("\r\n");
}

// With no stream set, the bytes stay in the buffer. A short write throws, so a partial file is
// reported instead of passing silently.
void TDBGridQvExport::flushOut() {
    if (!textBuf_.isEmpty()) {
        buf_.append(gbk(textBuf_));
        textBuf_.resize(0);
    }
    if (buf_.isEmpty() || !stream_) return;
    if (stream_->write(buf_) != buf_.size())
        throw EGridExportError(QStringLiteral("Could not write: ") + stream_->errorString());
    buf_.resize(0);
}

void TDBGridQvExport::SaveToStream(QIODevice* stream, bool allRows) {
    stream_ = stream;
    buf_.clear();
    const TGridSelection sel = grid_->Selection();
    const TGridSelectionKind kind = allRows ? gstAll : sel.kind;
    // With no selection, nothing at all is written, not even a header.
    if (kind == gstNon) return;
    qv::RecordSet* rs = dataSet();
    if (!rs) throw EGridExportError(QStringLiteral("The grid has no rows"));
    // The look is read once per save; the format writers read look_ instead of the grid.
    look_ = grid_->Look();
    {
        // The guard is scoped so the view is restored before the trailer and the final flush,
        // which do not need the data set.
        WalkGuard guard(grid_);
        const std::vector<TColumnQv*> visible = grid_->VisibleColumns();
        columns_.clear();
        switch (kind) {
        case gstRectangle:
            columns_ = columnRange(visible, sel.left, sel.right);
            break;
        case gstColumns:
            columns_ = sel.columns;
            break;
        default:
            columns_ = visible;
        }
        prepareColumns();
        footerRows_ = grid_->FooterRowCount();
        // One accumulator per footer row and column, row-major: footer row r, column c is at r *
        // columns + c.
        footerAcc_.assign(std::size_t(footerRows_) * columns_.size(), 0);
        WriteHeader();
        if (look_.titles) WriteTitleRow(columns_);
        auto writeRow = [&] {
            WriteDataRow(columns_);
            accumulate();
            return true;
        };
        switch (kind) {
        case gstRecordBookmarks:
            // Marked rows whose bookmark can no longer be reached are skipped.
            for (qv::Bookmark b : sel.rows)
                if (rs->gotoBookmark(b)) writeRow();
            break;
        case gstRectangle:
            walkRowRange(rs, sel.top, sel.bottom, writeRow);
            break;
        default:
            rs->first();
            walkRowsFromCurrent(rs, writeRow);
        }
        for (int r = 0; r < footerRows_; ++r) WriteFooterRow(columns_, r);
    }
    WriteTrailer();
    flushOut();
}

void TDBGridQvExport::prepareColumns() {
    const qv::RecordSet* rs = dataSet();
    fields_.clear();
    kinds_.clear();
    plain_.clear();
    keyPick_.clear();
    for (const TColumnQv* c : columns_) {
        // The per-column caches are filled in the order of columns_, so index i in fields_,
        // kinds_, plain_ and keyPick_ always refers to columns_[i].
        keyPick_.push_back(c->ClassifyColumn() == TColumnQv::ckKeyPickList);
        const int f = c->GetField();
        fields_.push_back(f);
        kinds_.push_back(f >= 0 ? rs->fieldDef(f).kind : FieldKind::Text);
        // Columns whose text is the field's plain display text.
        plain_.push_back(f >= 0 && c->KeyList.isEmpty() && c->DisplayFormat().isEmpty() &&
                         kinds_.back() != FieldKind::Memo);
    }
}

QString TDBGridQvExport::cellText(std::size_t i) const {
    if (!plain_[i]) return columns_[i]->CellText();
    const qv::RecordSet* rs = dataSet();
    // The value is read at the data set's current record, so this works only while the walk is
    // positioned on the row being written.
    return qv::displayText(rs->cellValue(rs->bookmark(), fields_[i]), kinds_[i]);
}

void TDBGridQvExport::SaveToFile(const QString& fileName, bool allRows) {
    // QSaveFile writes to a temporary file; commit replaces the target only after a full write, so
    // an exception in SaveToStream leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EGridExportError(QStringLiteral("Could not open %1: %2").arg(fileName, file.errorString()));
    SaveToStream(&file, allRows);
    if (!file.commit())
        throw EGridExportError(QStringLiteral("Could not write %1: %2").arg(fileName, file.errorString()));
}

namespace {
// The field a footer adds up: its own field name, else the column's.
int footerField(const qv::RecordSet* rs, const TColumnQv* column, const TColumnFooterQv* footer) {
    const QString name = footer->FieldName().isEmpty() ? column->FieldName() : footer->FieldName();
    // -1 when there is no data set, no name, or the name is not a field; callers skip such
    // footers.
    return rs && !name.isEmpty() ? rs->fieldIndex(name) : -1;
}
} // namespace

// Accumulators hold values times 10000: a count adds 10000 per row, so 3 rows give 30000, read
// back as 3; a float sum of 1.25 adds 12500.
void TDBGridQvExport::accumulate() {
    if (footerRows_ == 0) return;
    qv::RecordSet* rs = dataSet();
    const std::size_t n = columns_.size();
    for (int r = 0; r < footerRows_; ++r) {
        for (std::size_t c = 0; c < n; ++c) {
            const TColumnFooterQv* footer = columns_[c]->FooterOfRow(r);
            if (footer->ValueType() != fvtSum && footer->ValueType() != fvtCount) continue;
            const int f = footerField(rs, columns_[c], footer);
            if (f < 0) continue;
            qint64& acc = footerAcc_[std::size_t(r) * n + c];
            if (footer->ValueType() == fvtCount) {
                acc += 10000;
                continue;
            }
            qv::Field field(rs, f);
            // Null fields add nothing to a sum; counts, handled above, include null rows.
            if (field.isNull()) continue;
            const FieldKind kind = field.kind();
            if (kind == FieldKind::Bcd || kind == FieldKind::Currency)
                acc += field.asCurrency().raw();
            else if (qv::isNumericKind(kind))
                acc = std::llround(double(acc) + field.asFloat() * 10000.0);
        }
    }
}

// Only sum and count footers give a number, which the spreadsheet writes as a number cell; false
// sends other footers to their text.
bool TDBGridQvExport::footerNumber(int footerRow, int position, double* value) const {
    const TColumnFooterQv* footer = columns_[std::size_t(position)]->FooterOfRow(footerRow);
    if (footer->ValueType() != fvtSum && footer->ValueType() != fvtCount) return false;
    *value = double(footerAcc_[std::size_t(footerRow) * columns_.size() + std::size_t(position)]) / 10000.0;
    return true;
}

QString TDBGridQvExport::footerText(int footerRow, int position, TColumnQv* column) {
    const TColumnFooterQv* footer = column->FooterOfRow(footerRow);
    const qint64 acc = footerAcc_[std::size_t(footerRow) * columns_.size() + std::size_t(position)];
    const double value = double(acc) / 10000.0;
    // Counts are shown as plain numbers; footer types other than sum and count take the grid's own
    // footer text.
    if (footer->ValueType() == fvtCount) return QString::number(value, 'g', 15);
    if (footer->ValueType() != fvtSum) return grid_->FooterValue(footerRow, column);
    const qv::RecordSet* rs = dataSet();
    const int f = footerField(rs, column, footer);
    if (f < 0) return QString();
    const QString format = column->DisplayFormat();
    const qv::Currency money = qv::Currency::fromRaw(acc);
    switch (rs->fieldDef(f).kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Word:
        // Integer sums are rounded, e.g. an accumulator of 25000 gives 2.5 and then "3" after
        // rounding.
        return format.isEmpty() ? QString::number(std::llround(value)) : qv::formatFloat(format, value);
    case FieldKind::Float:
        return format.isEmpty() ? QString::number(value, 'g', 15) : qv::formatFloat(format, value);
    case FieldKind::Currency:
        return format.isEmpty() ? qv::moneyText(money) : qv::formatCurrency(format, money);
    case FieldKind::Bcd:
        return format.isEmpty() ? money.toString() : qv::formatCurrency(format, money);
    default:
        return QString();
    }
}

void TDBGridQvExport::WriteDataRow(const std::vector<TColumnQv*>& columns) {
    for (TColumnQv* column : columns) WriteCell(column, grid_->CellParams(column));
}

void TDBGridQvExport::WriteFooterRow(const std::vector<TColumnQv*>& columns, int footerRow) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const QString text = footerText(footerRow, int(c), columns[c]);
        WriteFooterValue(int(c), footerRow, grid_->FooterParams(footerRow, columns[c], text), columns[c]);
    }
}

// ---- Text and CSV -------------------------------------------------------------------

void TDBGridQvExportAsText::SaveToStream(QIODevice* stream, bool allRows) {
    // Reset per save so the first line is not preceded by a line break.
    firstLine_ = true;
    TDBGridQvExport::SaveToStream(stream, allRows);
}

void TDBGridQvExportAsText::StartLine() {
    if (firstLine_) {
        firstLine_ = false;
    } else {
        writeText(QChar(u'\r'));
        writeText(QChar(u'\n'));
    }
}

void TDBGridQvExportAsText::StartCell() {
    if (firstCell_)
        firstCell_ = false;
    else
        writeText(QChar::fromLatin1(separator_));
}

void TDBGridQvExportAsText::writeValue(const QString& text) {
    writeText(text);
}

void TDBGridQvExportAsText::WriteTitleRow(const std::vector<TColumnQv*>& columns) {
    StartLine();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        writeValue(columns[i]->Title()->Caption());
        // The separator is written between captions here instead of through StartCell, since title
        // rows do not reset firstCell_.
        if (i + 1 < columns.size()) writeText(QChar::fromLatin1(separator_));
    }
}

void TDBGridQvExportAsText::WriteDataRow(const std::vector<TColumnQv*>& columns) {
    StartLine();
    // firstCell_ is reset per row so no separator comes before the first cell.
    firstCell_ = true;
    // The files carry the display texts only, whatever the cell looks like.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        StartCell();
        writeValue(cellText(i));
    }
}

void TDBGridQvExportAsText::WriteFooterRow(const std::vector<TColumnQv*>& columns, int footerRow) {
    StartLine();
    firstCell_ = true;
    TDBGridQvExport::WriteFooterRow(columns, footerRow);
}

void TDBGridQvExportAsText::WriteFooterValue(int, int, const TGridCellParams& params, TColumnQv*) {
    StartCell();
    writeValue(params.text);
}

// Every value is quoted, and inner quotes are doubled: ab"c becomes "ab""c".
void TDBGridQvExportAsCSV::writeValue(const QString& text) {
    writeText(QChar(u'"'));
    if (text.contains(u'"')) {
        QString quoted = text;
        quoted.replace(u'"', QStringLiteral("\"\""));
        writeText(quoted);
    } else {
        writeText(text);
    }
    writeText(QChar(u'"'));
}

// ---- Excel ----------------------------------------------------------------------------

TDBGridQvExportAsXLS::TDBGridQvExportAsXLS(TGridIo* grid) : TDBGridQvExport(grid) {}
TDBGridQvExportAsXLS::~TDBGridQvExportAsXLS() = default;

void TDBGridQvExportAsXLS::SaveToStream(QIODevice* stream, bool allRows) {
    col_ = 0;
    row_ = 0;
    // The writer lives only for one save and is dropped on both the normal and the error path; its
    // errors are turned into EGridExportError.
    xls_ = std::make_unique<qv::XlsWriter>(stream);
    try {
        TDBGridQvExport::SaveToStream(stream, allRows);
    } catch (const qv::XlsWriteError& e) {
        xls_.reset();
        throw EGridExportError(e.message());
    }
    xls_.reset();
}

// Position moves along the row and wraps to the next row after the last column, so each cell
// written must call this exactly once or later cells land in the wrong place.
void TDBGridQvExportAsXLS::advance() {
    if (++col_ >= int(columns_.size())) {
        col_ = 0;
        ++row_;
    }
}

void TDBGridQvExportAsXLS::WriteHeader() {
    xls_->beginFile();
}

void TDBGridQvExportAsXLS::WriteTrailer() {
    xls_->endFile();
}

void TDBGridQvExportAsXLS::WriteTitleRow(const std::vector<TColumnQv*>& columns) {
    for (TColumnQv* column : columns) {
        xls_->text(row_, col_, column->Title()->Caption());
        advance();
    }
}

void TDBGridQvExportAsXLS::WriteDataRow(const std::vector<TColumnQv*>& columns) {
    qv::RecordSet* rs = dataSet();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int f = fieldOf(i);
        if (f < 0) {
            xls_->blank(row_, col_);
            advance();
            continue;
        }
        // Key-pick columns write their shown text, not the stored key.
        if (keyPickOf(i)) {
            xls_->text(row_, col_, cellText(i));
            advance();
            continue;
        }
        qv::Field field(rs, f);
        if (field.isNull()) {
            xls_->blank(row_, col_);
        } else {
            // Integer kinds become integer cells and float, currency and BCD become number cells;
            // all other kinds, LargeInt included, are written as the cell's text.
            switch (field.kind()) {
            case FieldKind::SmallInt:
            case FieldKind::Integer:
            case FieldKind::Word:
                xls_->integer(row_, col_, field.asInteger());
                break;
            case FieldKind::Float:
            case FieldKind::Currency:
            case FieldKind::Bcd:
                xls_->number(row_, col_, field.asFloat());
                break;
            default:
                xls_->text(row_, col_, cellText(i));
            }
        }
        advance();
    }
}

void TDBGridQvExportAsXLS::WriteFooterValue(int position, int footerRow, const TGridCellParams& params,
                                            TColumnQv*) {
    double value = 0;
    if (footerNumber(footerRow, position, &value))
        xls_->number(row_, col_, value);
    else
        xls_->text(row_, col_, params.text);
    advance();
}

// ---- HTML -------------------------------------------------------------------------------

namespace {

// The colour is packed as 0xRRGGBB and written as 6 uppercase hex digits: red 255, green 0, blue 0
// gives FF0000. An invalid colour gives 000000.
QByteArray htmlColor(const QColor& c) {
    if (!c.isValid()) return "000000";
    return QByteArray::number((c.red() << 16) | (c.green() << 8) | c.blue(), 16).toUpper().rightJustified(6, '0');
}

const char* htmlAlign(TAlignment a) {
    return a == taRightJustify ? "RIGHT" : a == taCenter ? "CENTER" : "LEFT";
}

const char* rtfAlign(TAlignment a) {
    return a == taRightJustify ? "\\qr" : a == taCenter ? "\\qc" : "\\ql";
}

QStringList titleCaptions(const std::vector<TColumnQv*>& columns) {
    QStringList captions;
    for (const TColumnQv* c : columns) captions << c->Title()->Caption();
    return captions;
}

} // namespace

void TDBGridQvExportAsHTML::fontRun(const QString& text, const TGridFont& f) {
    write("<FONT STYLE=\"font-family: ");
    writeText(f.name);
    write("; font-size: " + num(f.pointSize) + "pt; color: #" + htmlColor(f.color) + "\">");
    if (f.bold) write("<B>");
    if (f.italic) write("<I>");
    if (f.underline) write("<U>");
    if (f.strikeOut) write("<STRIKE>");
    // An empty cell gets a non-breaking space so the table cell is not collapsed.
    if (text.isEmpty()) {
        write("&nbsp");
    } else {
        QString t = text;
        // & is replaced first so the & of the later replacements is not replaced again.
        t.replace(u'&', QStringLiteral("&amp"));
        t.replace(u'<', QStringLiteral("&lt"));
        t.replace(u'>', QStringLiteral("&gt"));
        t.replace(u'"', QStringLiteral("&quot"));
        writeText(t);
    }
    if (f.bold) write("</B>");
    if (f.italic) write("</I>");
    if (f.underline) write("</U>");
    if (f.strikeOut) write("</STRIKE>");
    write("</FONT>");
}

void TDBGridQvExportAsHTML::WriteHeader() {
    writeLine("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">");
    writeLine("<HTML>");
    writeLine("<HEAD>");
    // The bytes are GBK; without the declaration a browser guesses.
    writeLine("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gbk\">");
    writeLine("<TITLE>");
    writeLine(gbk(look_.name));
    writeLine("</TITLE>");
    writeLine("</HEAD>");
    writeLine("<BODY>");
    QByteArray border;
    // No lines gives no border and no spacing; 3D gives a border of 1; lines without 3D give 1
    // pixel of cell spacing. Padding is 1 for the flat look, else 2.
    if (!look_.colLines && !look_.rowLines)
        border = "BORDER=0 CELLSPACING=0 CELLPADDING=";
    else if (look_.ctl3D)
        border = "BORDER=1 CELLSPACING=0 CELLPADDING=";
    else
        border = "BORDER=0 CELLSPACING=1 CELLPADDING=";
    writeLine("<TABLE " + border + (look_.flat ? "1" : "2") + " BGCOLOR=#" + htmlColor(look_.fixedColor) + ">\r\n");
}

void TDBGridQvExportAsHTML::WriteTrailer() {
    writeLine("</TABLE>");
    writeLine("</BODY>");
    writeLine("</HTML>");
}

void TDBGridQvExportAsHTML::WriteTitleRow(const std::vector<TColumnQv*>& columns) {
    if (!look_.useMultiTitle) {
        writeLine("<TR>");
        for (TColumnQv* c : columns) {
            const TGridCellParams p = grid_->TitleParams(c);
            write("  <TD WIDTH=" + num(grid_->ColumnWidth(c)) + " ALIGN=\"" + htmlAlign(p.alignment) + "\">");
            fontRun(p.text, p.font);
            writeLine("</TD>");
        }
        writeLine("</TR>");
        return;
    }
    // The captions are split into a tree and laid out by level; positions whose node is negative
    // are covered by a span from another cell and get no TD.
    const TGridTitleTree tree = TGridTitleTree::build(titleCaptions(columns));
    const auto levels = titleLevels(tree);
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const bool bottom = l + 1 == levels.size();
        writeLine("<TR>");
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const TGridTitleCell& cell = levels[l][c];
            if (cell.node < 0) continue;
            // Only the bottom level carries column widths and the column's title font; upper
            // levels use the grid's title font.
            write(bottom ? "  <TD WIDTH=" + num(grid_->ColumnWidth(columns[c])) + " ALIGN=\"CENTER\""
                         : QByteArray("  <TD ALIGN=\"CENTER\""));
            if (cell.colSpan > 1) write(" COLSPAN = \"" + num(cell.colSpan) + "\"");
            if (cell.rowSpan > 1) write(" ROWSPAN = \"" + num(cell.rowSpan) + "\"");
            write(">");
            fontRun(tree.nodes[std::size_t(cell.node)].text,
                    bottom ? grid_->TitleParams(columns[c]).font : look_.titleFont);
            writeLine("</TD>");
        }
        writeLine("</TR>");
    }
}

void TDBGridQvExportAsHTML::WriteDataRow(const std::vector<TColumnQv*>& columns) {
    writeLine("<TR>");
    TDBGridQvExport::WriteDataRow(columns);
    writeLine("</TR>");
}

void TDBGridQvExportAsHTML::WriteCell(TColumnQv* column, const TGridCellParams& p) {
    write("  <TD WIDTH=" + num(grid_->ColumnWidth(column)) + " ALIGN=\"" + htmlAlign(p.alignment) +
          "\" BGCOLOR=#" + htmlColor(p.background) + ">");
    fontRun(p.text, p.font);
    writeLine("</TD>");
}

void TDBGridQvExportAsHTML::WriteFooterRow(const std::vector<TColumnQv*>& columns, int footerRow) {
    writeLine("<TR>");
    TDBGridQvExport::WriteFooterRow(columns, footerRow);
    writeLine("</TR>");
}

void TDBGridQvExportAsHTML::WriteFooterValue(int, int, const TGridCellParams& p, TColumnQv* column) {
    WriteCell(column, p);
}

// ---- RTF ----------------------------------------------------------------------------------

QByteArray rtfEscape(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() * 2);
    static const char hex[] = "0123456789abcdef";
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '{' || ch == '}') {
            out += '\\';
            out += ch;
        } else if (b >= 0x80) {
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Colours are kept once each in a table; the key is the three components as 3-wide decimals, and
// the returned index is the colour's place in the RTF colour table.
int TDBGridQvExportAsRTF::colorIndex(const QColor& c) {
    const QColor v = c.isValid() ? c : QColor(Qt::black);
    const QString key = QString::asprintf("%3d%3d%3d", v.red(), v.green(), v.blue());
    int at = int(colors_.indexOf(key));
    if (at < 0) {
        colors_ << key;
        colorValues_.push_back(v);
        at = int(colors_.size()) - 1;
    }
    return at;
}

int TDBGridQvExportAsRTF::fontIndex(const QString& name) {
    int at = int(fonts_.indexOf(name));
    if (at < 0) {
        fonts_ << name;
        at = int(fonts_.size()) - 1;
    }
    return at;
}

// 1440 twips per inch: 96 pixels at 96 per inch give 1440. A missing pixels-per-inch value falls
// back to 96.
int TDBGridQvExportAsRTF::twips(int pixels) const {
    return int(std::lround(double(pixels) / double(look_.pixelsPerInch > 0 ? look_.pixelsPerInch : 96) * 1440.0));
}

QByteArray TDBGridQvExportAsRTF::spacing() const {
    return look_.flat ? "12" : "24";
}

// Edges are running totals of column widths in twips, e.g. widths of 96 and 48 pixels at 96 per
// inch give 1440 and 2160.
std::vector<int> TDBGridQvExportAsRTF::rightEdges() const {
    std::vector<int> edges;
    int x = 0;
    for (TColumnQv* c : columns_) {
        x += twips(grid_->ColumnWidth(c));
        edges.push_back(x);
    }
    return edges;
}

void TDBGridQvExportAsRTF::SaveToStream(QIODevice* stream, bool allRows) {
    colors_.clear();
    colorValues_.clear();
    fonts_.clear();
    const TGridLook look = grid_->Look();
    // Black, white and the button face are entered first as indices 0, 1 and 2; the border
    // commands refer to colour 0, which is black.
    colorIndex(Qt::black);
    colorIndex(Qt::white);
    colorIndex(look.buttonFace);
    // The body goes to memory first because the colour and font tables are only complete after
    // every cell has been written, and they must come before the body.
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    TDBGridQvExport::SaveToStream(&body, allRows);
    // An empty body, as when nothing is selected, writes nothing to the stream.
    if (body.data().isEmpty()) return;
    QByteArray head = "{\\rtf0\\ansi\\ansicpg936\r\n{\\colortbl";
    for (const QColor& c : colorValues_)
        head += "\\red" + num(c.red()) + "\\green" + num(c.green()) + "\\blue" + num(c.blue()) + ";";
    head += "}\r\n{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i) head += "\\f" + num(i) + "\\fnil " + rtfEscape(gbk(fonts_.at(i))) + ";";
    head += "}\r\n";
    if (stream->write(head) != head.size() || stream->write(body.data()) != body.data().size())
        throw EGridExportError(QStringLiteral("Could not write: ") + stream->errorString());
}

void TDBGridQvExportAsRTF::WriteTrailer() {
    write("}");
}

// Each cell gets its borders from its flags, a full shading of its background colour and its right
// edge; the edges come from columns_, so cells may not outnumber those columns. The row opens a
// group that the closing row command ends.
void TDBGridQvExportAsRTF::rowDefinition(const std::vector<std::pair<int, QColor>>& cells) {
    const std::vector<int> edges = rightEdges();
    write("\\trowd");
    writeLine("\\trgaph40");
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int borders = cells[i].first;
        if (borders & bLeft) writeLine("\\clbrdrl\\brdrs\\brdrcf0");
        if (borders & bTop) writeLine("\\clbrdrt\\brdrs\\brdrcf0");
        if (borders & bBottom) writeLine("\\clbrdrb\\brdrs\\brdrcf0");
        if (borders & bRight) writeLine("\\clbrdrr\\brdrs\\brdrcf0");
        write("\\clshdng10000\\clcfpat" + num(colorIndex(cells[i].second)));
        writeLine("\\cellx" + num(edges[i]));
    }
    writeLine("{\\trrh0");
}

void TDBGridQvExportAsRTF::cell(TAlignment alignment, const QByteArray& s, const QString& text, const TGridFont& f,
                                const QColor& background) {
    write(QByteArray("\\pard\\intbl{") + rtfAlign(alignment) + "\\sb" + s + "\\sa" + s);
    // RTF font sizes are in half points, so 9 points gives \fs18.
    QByteArray run = "\\fs" + num(f.pointSize * 2);
    if (f.bold) run += "\\b";
    if (f.italic) run += "\\i";
    if (f.strikeOut) run += "\\strike";
    if (f.underline) run += "\\ul";
    run += "\\f" + num(fontIndex(f.name)) + "\\cf" + num(colorIndex(f.color)) + "\\cb" + num(colorIndex(background)) + " ";
    write(run);
    // Braces and backslashes would end or change the document; the bytes of
    // Chinese text go as \'hh under the declared code page.
    write(rtfEscape(gbk(text)));
    writeLine("\\cell}");
}

void TDBGridQvExportAsRTF::WriteTitleRow(const std::vector<TColumnQv*>& columns) {
    if (!look_.useMultiTitle) {
        std::vector<std::pair<int, QColor>> defs;
        std::vector<TGridCellParams> params;
        for (TColumnQv* c : columns) {
            params.push_back(grid_->TitleParams(c));
            defs.push_back({bAll, params.back().background});
        }
        rowDefinition(defs);
        for (const TGridCellParams& p : params) cell(p.alignment, spacing(), p.text, p.font, p.background);
        writeLine("\\pard\\intbl\\row}");
        return;
    }
    const double ppi = look_.pixelsPerInch > 0 ? look_.pixelsPerInch : 96;
    // The space above and below a header cell is half the vertical title margin in twips, less 20:
    // a margin of 8 pixels at 96 per inch gives 60 - 20 = 40.
    const QByteArray s = num(std::lround(double(look_.vTitleMargin) / 2.0 / ppi * 1440.0 - 20.0));
    const TGridTitleTree tree = TGridTitleTree::build(titleCaptions(columns));
    const auto levels = titleLevels(tree);
    const std::size_t rows = levels.size();
    const std::size_t n = columns.size();
    // The header cell that covers each position, to draw only outer borders.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> owner(rows, std::vector<std::pair<std::size_t, std::size_t>>(n));
    for (std::size_t l = 0; l < rows; ++l)
        for (std::size_t c = 0; c < n; ++c) {
            const TGridTitleCell& cell = levels[l][c];
            if (cell.node < 0) continue;
            // Every position a spanning cell covers records that cell as its owner.
            for (std::size_t i = l; i < l + std::size_t(cell.rowSpan); ++i)
                for (std::size_t j = c; j < c + std::size_t(cell.colSpan); ++j) owner[i][j] = {l, c};
        }
    for (std::size_t l = 0; l < rows; ++l) {
        const bool bottom = l + 1 == rows;
        std::vector<std::pair<int, QColor>> defs;
        for (std::size_t c = 0; c < n; ++c) {
            const auto [ol, oc] = owner[l][c];
            const TGridTitleCell& o = levels[ol][oc];
            int borders = 0;
            // Borders are drawn only on the outer edges of each spanning cell: a cell spanning
            // columns 0 and 1 gives column 0 a left border and column 1 a right border, and none
            // between them.
            if (c == oc) borders |= bLeft;
            if (l == ol) borders |= bTop;
            if (l + 1 == ol + std::size_t(o.rowSpan)) borders |= bBottom;
            if (c + 1 == oc + std::size_t(o.colSpan)) borders |= bRight;
            defs.push_back({borders, bottom ? grid_->TitleParams(columns[c]).background : look_.fixedColor});
        }
        rowDefinition(defs);
        for (std::size_t c = 0; c < n; ++c) {
            const TGridTitleCell& tc = levels[l][c];
            const QString text = tc.node >= 0 ? tree.nodes[std::size_t(tc.node)].text : QString();
            if (bottom) {
                const TGridCellParams p = grid_->TitleParams(columns[c]);
                cell(taCenter, s, text, p.font, p.background);
            } else {
                cell(taCenter, s, text, look_.titleFont, look_.fixedColor);
            }
        }
        writeLine("\\pard\\intbl\\row}");
    }
}

void TDBGridQvExportAsRTF::WriteDataRow(const std::vector<TColumnQv*>& columns) {
    rowCells_.clear();
    std::vector<std::pair<int, QColor>> defs;
    for (TColumnQv* c : columns) {
        rowCells_.push_back(grid_->CellParams(c));
        defs.push_back({bAll, rowCells_.back().background});
    }
    rowDefinition(defs);
    for (const TGridCellParams& p : rowCells_) cell(p.alignment, spacing(), p.text, p.font, p.background);
    writeLine("\\pard\\intbl\\row}");
}

void TDBGridQvExportAsRTF::WriteCell(TColumnQv*, const TGridCellParams& p) {
    rowCells_.push_back(p);
}

void TDBGridQvExportAsRTF::WriteFooterRow(const std::vector<TColumnQv*>& columns, int footerRow) {
    rowCells_.clear();
    // The base class calls WriteFooterValue per column, which only collects into rowCells_; the
    // row is written from them below.
    TDBGridQvExport::WriteFooterRow(columns, footerRow); // collects the cells
    std::vector<std::pair<int, QColor>> defs;
    for (const TGridCellParams& p : rowCells_) defs.push_back({bAll, p.background});
    rowDefinition(defs);
    for (const TGridCellParams& p : rowCells_) cell(p.alignment, spacing(), p.text, p.font, p.background);
    writeLine("\\pard\\intbl\\row}");
}

void TDBGridQvExportAsRTF::WriteFooterValue(int, int, const TGridCellParams& p, TColumnQv*) {
    rowCells_.push_back(p);
}

// ---- Interchange format --------------------------------------------------------------------

namespace {
void appendLe(QByteArray& out, const void* data, int size) {
    out.append(static_cast<const char*>(data), size); // the machines we run on are little-endian
}
// Days since 1899-12-30, the interchange format's date-time number.
double dateTimeNumber(const QDateTime& dt) {
    // Example: 1900-01-01 at 12:00 is 2 days after the epoch plus half a day, giving 2.5.
    static const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(dt.date())) + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}
} // namespace

void TDBGridQvExportAsVCLDBIF::WriteHeader() {
    // An 8-byte signature, then the column count as a 4-byte integer, then two bytes per column,
    // of which the first is 1 for a visible column and 0 otherwise.
    QByteArray head("VCLDBIF\x01", 8);
    const qint32 n = qint32(columns_.size());
    appendLe(head, &n, 4);
    for (const TColumnQv* c : columns_) {
        head += char(c->Visible() ? 1 : 0);
        head += '\0';
    }
    write(head);
}

void TDBGridQvExportAsVCLDBIF::WriteTrailer() {
    write(QByteArray(1, '\0'));
}

void TDBGridQvExportAsVCLDBIF::WriteCell(TColumnQv* column, const TGridCellParams&) {
    const int f = column->GetField();
    QByteArray out;
    // Each cell starts with a tag byte: 1 for a column without a field, 2 for null, 3 for a 4-byte
    // integer, 4 for an 8-byte double, 5 for GBK text and 6 for raw bytes; tags 5 and 6 carry a
    // 4-byte length before the data.
    if (f < 0) {
        out += char(1);
        write(out);
        return;
    }
    qv::Field field(dataSet(), f);
    auto bytes = [&](char tag, const QByteArray& data) {
        out += tag;
        const qint32 len = qint32(data.size());
        appendLe(out, &len, 4);
        out += data;
    };
    if (field.isNull()) {
        out += char(2);
    } else {
        switch (field.kind()) {
        case FieldKind::Text:
        case FieldKind::Memo:
        case FieldKind::Boolean:
        case FieldKind::LargeInt:
            bytes(5, gbk(field.asString()));
            break;
        case FieldKind::SmallInt:
        case FieldKind::Integer:
        case FieldKind::Word: {
            out += char(3);
            const qint32 v = qint32(field.asInteger());
            appendLe(out, &v, 4);
            break;
        }
        case FieldKind::Float:
        case FieldKind::Currency:
        case FieldKind::Bcd:
        case FieldKind::Date:
        case FieldKind::Time:
        case FieldKind::DateTime: {
            out += char(4);
            const FieldKind k = field.kind();
            // A time is placed on the epoch day so only the fraction is left (12:00 gives 0.5),
            // and a date is taken at midnight so it is a whole number.
            const double v = k == FieldKind::Date || k == FieldKind::Time || k == FieldKind::DateTime
                                 ? dateTimeNumber(k == FieldKind::Time ? QDateTime(QDate(1899, 12, 30), field.value().toTime())
                                                  : k == FieldKind::Date ? QDateTime(field.value().toDate(), QTime(0, 0))
                                                                         : field.asDateTime())
                                 : field.asFloat();
            appendLe(out, &v, 8);
            break;
        }
        case FieldKind::Blob:
            bytes(6, field.asBytes());
            break;
        }
    }
    write(out);
}

// ---- Factory and the save-as dialog --------------------------------------------------------

std::unique_ptr<TDBGridQvExport> CreateExporter(TExportFileType type, TGridIo* grid) {
    // Each file type maps to its own exporter class.
    switch (type) {
    case csRtf:
        return std::make_unique<TDBGridQvExportAsRTF>(grid);
    case csXls:
        return std::make_unique<TDBGridQvExportAsXLS>(grid);
    case csText:
        return std::make_unique<TDBGridQvExportAsText>(grid);
    case csHtml:
        return std::make_unique<TDBGridQvExportAsHTML>(grid);
    case csCsv:
        return std::make_unique<TDBGridQvExportAsCSV>(grid);
    case csDBIf:
        return std::make_unique<TDBGridQvExportAsVCLDBIF>(grid);
    }
    return nullptr;
}

void WriteGridToStream(TExportFileType type, TGridIo* grid, QIODevice* stream, bool allRows) {
    CreateExporter(type, grid)->SaveToStream(stream, allRows);
}

TExportDialog::TExportDialog(TGridIo* grid) : CreationDate(qv::services().now()), DBGridQv(grid) {}

QString TExportDialog::failureText() {
    return QStringLiteral("Please Provide DataSource！") + QStringLiteral("Or Could not Open！");
}

// Any std::exception, including a missing grid or data set, reaches the caller as EGridExportError
// with the same failure text, so the cause is not passed on.
void TExportDialog::SaveGrid(const QString& fileName) {
    try {
        if (!DBGridQv || !DBGridQv->DataSet()) throw EGridExportError(failureText());
        CreateExporter(type_, DBGridQv)->SaveToFile(fileName, SaveState);
    } catch (const std::exception&) {
        throw EGridExportError(failureText());
    }
}

namespace {

// A file name without extension gets the kind's.
QString withExtension(const QString& name, const QString& ext) {
    return QFileInfo(name).suffix().isEmpty() ? name + ext : name;
}

} // namespace

void GridSaveAs(TGridIo* grid) {
    const QStringList filters = {QStringLiteral("Excel文件(*.xls)"), QStringLiteral("文本文件(*.txt)"),
                                 QStringLiteral("网页文件(*.htm *.html *.mht)")};
    QString chosen = filters.first();
    qv::FileRequest request;
    request.caption = QStringLiteral("另存为...");
    request.filter = filters.join(QStringLiteral(";;"));
    request.selectedFilter = &chosen;
    QString name = qv::services().saveFileName(request);
    if (name.isEmpty()) return;
    // The chosen filter's position picks both the export type and the extension from the two
    // arrays, which keep the same order as the filters; an unknown filter falls back to the first,
    // Excel.
    const int index = int(filters.indexOf(chosen));
    static const TExportFileType types[] = {csXls, csText, csHtml};
    static const char* const extensions[] = {".xls", ".txt", ".htm"};
    const int at = index < 0 ? 0 : index;
    name = withExtension(name, QString::fromLatin1(extensions[at]));
    // An existing file is overwritten only when the user answers Yes; any other answer ends
    // without writing.
    if (QFileInfo::exists(name) &&
        ShowMessageDlg(QStringLiteral("文件已存在，是否覆盖?"), qv::mbYes | qv::mbNo, mtConfirmation) != qv::IdYes)
        return;
    TExportDialog dialog(grid);
    dialog.SetExportType(types[at]);
    dialog.SaveGrid(name);
}

void GridSaveAsExcel(TGridIo* grid) {
    TExportDialog dialog(grid);
    dialog.SetExportType(csXls);
    dialog.Subject = QStringLiteral("保存为Excel文件");
    qv::FileRequest request;
    request.caption = dialog.Subject;
    request.filter = QStringLiteral("*.xls");
    QString name = qv::services().saveFileName(request);
    if (name.isEmpty()) return;
    QCoreApplication::processEvents();
    // The extension is added before the check for an existing file, so the check and the write use
    // the same name.
    name = withExtension(name, QStringLiteral(".xls"));
    if (QFileInfo::exists(name) &&
        ShowMessageDlg(name + QStringLiteral(" 已存在，是否覆盖?"), qv::mbYes | qv::mbNo, mtConfirmation) != qv::IdYes)
        return;
    dialog.SaveGrid(name);
}
