/*
 * Reads tab-separated text or the VCLDBIF binary format into the grid's record set. LoadFromBytes
 * drives every import: it caps the size, picks the target columns from the selection, calls
 * ReadPrefix, walks records calling ReadRow once per record, and ends with ReadTrailer. Subclasses
 * parse in_ from pos_ and set eof_ when input runs out. Each value passes through storeValue,
 * where a refused value asks whether to ignore it, ignore all, or stop; stopping cancels the row
 * being read and ends without an error.
 */
#include "grid/gridimport.h"

#include "core/text/gbk.h"
#include "core/utl_public.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// "No" in the question after a refused value: the import ends silently.
struct ImportStopped {};

} // namespace

TDBGridQvImport::~TDBGridQvImport() = default;

// One ReadCell per target column, in order.
void TDBGridQvImport::ReadRow(const std::vector<TColumnQv*>& columns) {
    for (TColumnQv* c : columns) ReadCell(c);
}

void TDBGridQvImport::askAfterError(const QString& message) {
    // Once All has been chosen, later errors from this importer pass without a question.
    if (ignoreAll_) return;
    const int answer = ShowMessageDlg(QStringLiteral("插入值过程中出错:") + u'\n' + message + u'\n' + u'\n' +
                                          QStringLiteral("忽略错误?"),
                                      qv::mbYes | qv::mbNo | qv::mbAll, mtError);
    if (answer == qv::IdAll)
        ignoreAll_ = true;
    else if (answer != qv::IdYes)
        throw ImportStopped();
}

void TDBGridQvImport::storeValue(TColumnQv* column, const QVariant& value) {
    // Columns that fail either CanEditNow check are skipped without a message.
    if (!column || !column->CanEditNow(false)) return;
    if (!column->CanEditNow(true)) return;
    qv::RecordSet* rs = grid_->DataSet();
    const int f = column->GetField();
    try {
        rs->setValue(f, value);
    } catch (const qv::RecordSetValueError& e) {
        // The operator knows the column by its caption, not by its field.
        askAfterError(qv::invalidValueText(column->Title()->Caption().section(u'|', -1), e.valueText, e.kind));
    } catch (const std::exception& e) {
        askAfterError(QString::fromUtf8(e.what()));
    }
}

void TDBGridQvImport::insertRows(qv::RecordSet* rs, const std::vector<TColumnQv*>& columns, bool append) {
    // Each pass adds a record, fills it from one input row and posts it. After an insert, next()
    // moves past the new record so the following insert lands after it.
    if (!eof_) rs->reserveRows(rs->recordCount() + RowsAhead());
    while (!eof_) {
        if (append)
            rs->append();
        else
            rs->insert();
        ReadRow(columns);
        rs->post();
        if (!append) rs->next();
    }
}

QByteArray qv::readAtMost(QIODevice& device, qint64 limit) {
    // Read as the bytes come, in pieces: one read of the whole limit would
    // claim (and clear) that much memory whatever the device holds.
    constexpr qint64 Piece = qint64(1) << 20;
    QByteArray out;
    while (out.size() <= limit) {
        const QByteArray piece = device.read(std::min(Piece, limit + 1 - out.size()));
        if (piece.isEmpty()) break;
        out += piece;
    }
    return out;
}

namespace {
[[noreturn]] void tooLarge() {
    throw EGridImportError(QStringLiteral("要导入的内容超过%1 MB").arg(qv::kMaxImportBytes >> 20));
}
} // namespace

void TDBGridQvImport::LoadFromFile(const QString& fileName, bool intoAllRows) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EGridImportError(QStringLiteral("文件 %1 打不开").arg(fileName));
    LoadFromStream(&file, intoAllRows);
}

void TDBGridQvImport::LoadFromStream(QIODevice* stream, bool intoAllRows) {
    // A random-access device over the cap is refused before anything is read; a sequential one is
    // caught by the size of what was read.
    if (!stream->isSequential() && stream->size() > qv::kMaxImportBytes) tooLarge();
    LoadFromBytes(qv::readAtMost(*stream, qv::kMaxImportBytes), intoAllRows);
}

void TDBGridQvImport::LoadFromBytes(const QByteArray& bytes, bool intoAllRows) {
    if (bytes.size() > qv::kMaxImportBytes) tooLarge();
    in_ = bytes;
    pos_ = 0;
    eof_ = false;
    qv::RecordSet* rs = grid_->DataSet();
    if (!rs) throw EGridImportError(QStringLiteral("The grid has no rows"));
    std::vector<TColumnQv*> visible = grid_->VisibleColumns();
    // Importing into all rows starts from the first record and the first visible column.
    if (intoAllRows) {
        grid_->ClearSelection();
        rs->first();
        if (!visible.empty()) grid_->SetCurrentColumn(0);
    }
    const bool insertMode = rs->state() == qv::EditState::Insert;
    // Inserted rows are appended when the record set is empty or at its end, and inserted in place
    // otherwise.
    const bool appendMode = rs->isEmpty() || rs->eof();
    if (!insertMode) grid_->SaveView();
    grid_->SetControlsEnabled(false);
    // Restore lives inside the try, so the view and the controls come back on every exit, before
    // any catch handler runs.
    struct Restore {
        TGridIo* grid;
        bool insertMode;
        ~Restore() {
            if (!insertMode) grid->RestoreView();
            grid->SetControlsEnabled(true);
        }
    };
    try {
        Restore restore{grid_, insertMode};
        const TGridSelection sel = grid_->Selection();
        std::vector<TColumnQv*> columns;
        switch (sel.kind) {
        case gstNon:
            // With no selection the cells fill from the current column to the last visible one.
            for (int i = std::max(0, grid_->CurrentColumn()); i < int(visible.size()); ++i)
                columns.push_back(visible[std::size_t(i)]);
            break;
        case gstRectangle:
            columns = columnRange(visible, sel.left, sel.right);
            break;
        case gstColumns:
            columns = sel.columns;
            break;
        default:
            columns = visible;
        }
        auto readRow = [&] {
            if (eof_) return false;
            ReadRow(columns);
            return true;
        };
        ReadPrefix();
        if (insertMode) {
            insertRows(rs, columns, appendMode);
        } else {
            switch (sel.kind) {
            case gstNon:
                // The view comes back before the walk, so overwriting starts at the record that
                // was current.
                grid_->RestoreView();
                walkRowsFromCurrent(rs, readRow);
                rs->post();
                // Input left after the last record becomes new records when the grid allows
                // appending.
                if (grid_->Look().canAppend) insertRows(rs, columns, true);
                break;
            case gstRecordBookmarks:
                // Bookmarks that cannot be found are skipped; the walk stops once the input runs
                // out.
                for (qv::Bookmark b : sel.rows) {
                    if (eof_) break;
                    if (rs->gotoBookmark(b)) ReadRow(columns);
                }
                break;
            case gstRectangle:
                walkRowRange(rs, sel.top, sel.bottom, readRow);
                break;
            default:
                rs->first();
                walkRowsFromCurrent(rs, readRow);
            }
            rs->post();
        }
    } catch (const ImportStopped&) {
        rs->cancel();
        return;
    } catch (...) {
        // The row being read goes; the rows read before it stay.
        rs->cancel();
        throw;
    }
    ReadTrailer();
}

// ---- Text ------------------------------------------------------------------------------

void TDBGridQvImportAsText::CheckState() {
    sepAt_ = pos_;
    if (pos_ >= in_.size()) {
        state_ = stEnd;
        eof_ = true;
        return;
    }
    cur_ = in_.at(pos_++);
    if (cur_ == '\t') {
        state_ = stCell;
    } else if (cur_ == '\n') {
        state_ = stLine;
    } else if (cur_ == '\r') {
        // CR LF is one line end; a CR alone ends a line too (old Mac files).
        if (pos_ < in_.size() && in_.at(pos_) == '\n') ++pos_;
        state_ = stLine;
    } else {
        state_ = stChar;
    }
}

// start is the opening quote; a doubled quote stands for one quote. The closing quote must be
// followed by a tab, a line end or the input's end, or -1 sends the cell back to be read as plain
// text, quotes included. For example "a""b" followed by a tab yields a"b.
qsizetype TDBGridQvImportAsText::quotedCell(qsizetype start, QByteArray& text) const {
    for (qsizetype i = start + 1; i < in_.size(); ++i) {
        if (in_.at(i) != '"') continue;
        if (i + 1 < in_.size() && in_.at(i + 1) == '"') {
            ++i;
            continue;
        }
        const char after = i + 1 < in_.size() ? in_.at(i + 1) : '\n';
        if (after != '\t' && after != '\r' && after != '\n') return -1;
        text = in_.mid(start + 1, i - start - 1);
        text.replace("\"\"", "\"");
        return i + 1;
    }
    return -1;
}

QString TDBGridQvImportAsText::readCellText() {
    // cur_ has already been consumed, so the cell starts one byte back.
    const qsizetype start = pos_ - 1;
    QByteArray bytes;
    const qsizetype after = cur_ == '"' ? quotedCell(start, bytes) : -1;
    if (after >= 0) {
        pos_ = after;
        CheckState();
    } else {
        do
            CheckState();
        while (state_ == stChar);
        bytes = in_.mid(start, sepAt_ - start);
    }
    // After a tab the next byte is read at once, so the state says how the next cell starts: a
    // second tab means an empty cell. A line end stays for ReadRow.
    if (state_ == stCell) CheckState();
    // The whole input is taken as UTF-8 when all of it is valid UTF-8, and as GBK otherwise.
    return utf8_ ? QString::fromUtf8(bytes) : QString(gbk_.decode(bytes));
}

void TDBGridQvImportAsText::putCell(TColumnQv* column, const QString& text) {
    if (!column || !column->CanEditNow(false)) return;
    // A pick-list column stores the key at the picked text's index; text that is not in the list,
    // or has no key, stores Null.
    if (column->ClassifyColumn() == TColumnQv::ckKeyPickList) {
        const int at = int(column->PickList.indexOf(text));
        storeValue(column, at >= 0 && at < column->KeyList.size() ? QVariant(column->KeyList.at(at)) : qv::Null());
        return;
    }
    storeValue(column, text);
}

void TDBGridQvImportAsText::ReadPrefix() {
    utf8_ = qv::isValidUtf8(in_);
    // The byte-order mark is skipped only when the input is read as UTF-8. The first CheckState
    // then primes the state for ReadRow.
    if (utf8_ && in_.startsWith("\xEF\xBB\xBF")) pos_ = 3;
    CheckState();
}

// Reads one line. For "a", tab, tab, "b", line end it gives "a", "", "b". Cells beyond the target
// columns are read and dropped, and the line end is consumed so the next call starts on the next
// line.
void TDBGridQvImportAsText::ReadRow(const std::vector<TColumnQv*>& columns) {
    if (state_ == stEnd) return;
    std::size_t next = 0;
    auto give = [&](const QString& text) {
        if (next < columns.size()) putCell(columns[next], text);
        ++next;
    };
    if (state_ == stChar) give(readCellText());
    while (state_ == stChar || state_ == stCell) {
        if (state_ == stCell) {
            CheckState();
            give(QString());
        } else {
            give(readCellText());
        }
    }
    if (state_ == stLine) CheckState();
}

void ImportTextIntoGrid(TGridIo* grid, const QByteArray& text, bool intoAllRows) {
    TDBGridQvImportAsText reader(grid);
    reader.LoadFromBytes(text, intoAllRows);
}

// ---- Interchange format ------------------------------------------------------------------

QString TDBGridQvImportAsVCLDBIF::formatErrorText() {
    return QStringLiteral("TDBGridQvImportAsVCLDBIF.ReadPrefix: ") + QStringLiteral("错误的 VCLDBIF 格式");
}

void TDBGridQvImportAsVCLDBIF::formatError() const {
    throw EGridImportError(formatErrorText());
}

// Negative lengths, and lengths past the end, are format errors, so a damaged length field cannot
// read beyond in_.
QByteArray TDBGridQvImportAsVCLDBIF::take(qsizetype n) {
    if (n < 0 || in_.size() - pos_ < n) formatError();
    const QByteArray out = in_.mid(pos_, n);
    pos_ += n;
    return out;
}

// The header is 12 bytes starting with "VCLDBIF", with a little-endian entry count at byte 8. Each
// entry is one visibility byte and a NUL-ended GBK name. The first value is read ahead at the end.
void TDBGridQvImportAsVCLDBIF::ReadPrefix() {
    entries_.clear();
    named_ = false;
    if (in_.size() < 12 || !in_.startsWith("VCLDBIF")) formatError();
    const QByteArray prefix = take(12);
    count_ = qFromLittleEndian<qint32>(prefix.constData() + 8);
    // Each entry takes two bytes at least: a count beyond that is damage.
    if (count_ < 0 || count_ > (in_.size() - pos_) / 2) formatError();
    for (qint32 i = 0; i < count_; ++i) {
        Entry e;
        e.visible = take(1).at(0) != 0;
        const qsizetype zero = in_.indexOf('\0', pos_);
        if (zero < 0) formatError();
        e.name = qv::fromGbk(in_.mid(pos_, zero - pos_));
        pos_ = zero + 1;
        if (!e.name.isEmpty()) named_ = true;
        entries_.push_back(e);
    }
    readValue();
    // Without columns no value could ever be placed.
    if (count_ == 0) eof_ = true;
}

// One tagged value: 0 ends the input, 2 is Null, 3 a little-endian int32, 4 eight bytes copied
// into a double as they lie, 5 a GBK string and 6 raw bytes, each after an int32 length. Any other
// tag leaves value_ invalid, and ReadCell then skips that cell.
void TDBGridQvImportAsVCLDBIF::readValue() {
    if (eof_) return;
    const char tag = take(1).at(0);
    value_ = QVariant();
    doubleValue_ = false;
    switch (tag) {
    case 0:
        eof_ = true;
        break;
    case 2:
        value_ = qv::Null();
        break;
    case 3:
        value_ = qFromLittleEndian<qint32>(take(4).constData());
        break;
    case 4: {
        double d;
        std::memcpy(&d, take(8).constData(), 8);
        value_ = d;
        doubleValue_ = true;
        break;
    }
    case 5:
    case 6: {
        const qint32 len = qFromLittleEndian<qint32>(take(4).constData());
        const QByteArray data = take(len);
        value_ = tag == 5 ? QVariant(qv::fromGbk(data)) : QVariant(data);
        break;
    }
    default:
        break;
    }
}

void TDBGridQvImportAsVCLDBIF::ReadRow(const std::vector<TColumnQv*>& columns) {
    // One cell per entry in the file, whatever the number of target columns; entries without a
    // target column are read and dropped.
    for (qint32 i = 0; i < count_; ++i) ReadCell(std::size_t(i) < columns.size() ? columns[std::size_t(i)] : nullptr);
}

void TDBGridQvImportAsVCLDBIF::ReadCell(TColumnQv* column) {
    // value_ always holds the next cell's value; it is stored here, and then the following one is
    // read ahead.
    if (value_.isValid() && column && column->CanEditNow(false)) {
        QVariant v = value_;
        const qv::RecordSet* rs = grid_->DataSet();
        const int f = column->GetField();
        const qv::FieldKind kind = rs->fieldDef(f).kind;
        // Dates travel as day numbers since 1899-12-30.
        if (doubleValue_ && (kind == qv::FieldKind::Date || kind == qv::FieldKind::Time ||
                             kind == qv::FieldKind::DateTime)) {
            const double d = v.toDouble();
            // Only finite values within a bounded range are turned into dates; others are stored
            // as plain numbers. For example, 1.5 gives one day and twelve hours past the base day,
            // and a Time field keeps only the twelve hours.
            if (std::isfinite(d) && std::abs(d) < 3e6) {
                const qint64 ms = std::llround(d * 86400000.0);
                const QDateTime dt = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(ms);
                v = kind == qv::FieldKind::Date ? QVariant(dt.date())
                    : kind == qv::FieldKind::Time ? QVariant(dt.time())
                                                  : QVariant(dt);
            }
        }
        storeValue(column, v);
    }
    readValue();
}
