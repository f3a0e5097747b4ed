// Reading rows into a grid: tab-separated text (files and pasted text) and the
// interchange format "VCLDBIF" of the clipboard, on the import walk of
// TDBGridQvImport, which chooses the rows and columns by the selection and
// either overwrites rows or appends new ones. Workbooks are read by
// ImportIntoGrid (gridworkbook.h).
#pragma once

#include "grid/gridio.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QVariant>
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace qv {
// What one import reads at most: a file, or one part of a workbook package
// unpacked; and the cells of a sheet. Far above any list an operator keeps,
// far below what would take the machine's memory or minutes to refuse.
inline constexpr qint64 kMaxImportBytes = qint64(32) << 20;
inline constexpr std::size_t kMaxImportCells = std::size_t(1) << 20;

// The bytes of a device from where it stands, at most limit + 1 of them (one
// more than the limit tells a caller the device holds more).
QByteArray readAtMost(QIODevice& device, qint64 limit);
} // namespace qv

// A damaged input: the text names the reader and what is wrong.
class EGridImportError : public EGridError {
public:
    using EGridError::EGridError;
};

class TDBGridQvImport {
public:
    explicit TDBGridQvImport(TGridIo* grid) : grid_(grid) {}
    virtual ~TDBGridQvImport();

    // The import walk. The input is read whole into memory first (the
    // clipboard hands it so, and files are read once).
    void LoadFromStream(QIODevice* stream, bool intoAllRows);
    void LoadFromBytes(const QByteArray& bytes, bool intoAllRows);
    void LoadFromFile(const QString& fileName, bool intoAllRows);

protected:
    virtual void ReadPrefix() {}
    virtual void ReadTrailer() {}
    virtual void ReadRow(const std::vector<TColumnQv*>& columns);
    virtual void ReadCell(TColumnQv* column) {}
    // How many rows the input may add at most, to make room at once.
    virtual qsizetype RowsAhead() const { return 0; }

    // Stores a value into a column's field of the current row through the
    // edit state; a refused value asks "忽略错误?" (No ends the import).
    void storeValue(TColumnQv* column, const QVariant& value);
    // The Yes/No/All question after a refused value.
    void askAfterError(const QString& message);

    TGridIo* grid_;
    QByteArray in_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    bool ignoreAll_ = false;

private:
    void insertRows(qv::RecordSet* rs, const std::vector<TColumnQv*>& columns, bool append);
};

// Tab-separated text: cells end at TAB, lines at CR LF, LF or CR, whichever
// program wrote the file; the last line needs no end. A cell that begins
// with a quote and ends with one before its TAB or line end is quoted, as
// spreadsheet programs write a cell holding a TAB, a line end or a quote:
// what lies between is the text ("" one quote). Any other cell is its bytes
// as they stand. Cells are decoded as UTF-8 when the whole input is valid
// UTF-8 (a byte-order mark skipped), as GBK otherwise.
class TDBGridQvImportAsText : public TDBGridQvImport {
public:
    using TDBGridQvImport::TDBGridQvImport;

protected:
    void ReadPrefix() override;
    void ReadRow(const std::vector<TColumnQv*>& columns) override;
    qsizetype RowsAhead() const override { return std::max(in_.count('\n'), in_.count('\r')) + 1; }

private:
    enum State { stChar = 0, stCell = 1, stLine = 2, stEnd = 3 };
    void CheckState();
    QString readCellText();
    // Where the quoted cell opened at start ends (just after its closing
    // quote), its text unquoted into text; -1 when it is no quoted cell.
    qsizetype quotedCell(qsizetype start, QByteArray& text) const;
    void putCell(TColumnQv* column, const QString& text);

    char cur_ = 0;
    State state_ = stEnd;
    qsizetype sepAt_ = 0; // where the TAB or line end that ended the last cell began
    bool utf8_ = false;
    QStringDecoder gbk_{"GBK"};
};

// The interchange format written by TDBGridQvExportAsVCLDBIF.
class TDBGridQvImportAsVCLDBIF : public TDBGridQvImport {
public:
    using TDBGridQvImport::TDBGridQvImport;
    static QString formatErrorText();
    struct Entry {
        QString name;
        bool visible = true;
    };
    const std::vector<Entry>& Entries() const { return entries_; }

protected:
    void ReadPrefix() override;
    void ReadRow(const std::vector<TColumnQv*>& columns) override;
    void ReadCell(TColumnQv* column) override;

private:
    [[noreturn]] void formatError() const;
    QByteArray take(qsizetype n); // format error when fewer are left
    void readValue();

    qint32 count_ = 0;
    std::vector<Entry> entries_;
    bool named_ = false;
    QVariant value_;
    bool doubleValue_ = false;
};

// Reads a text into the grid as pasting does (the text's own bytes, no
// terminator).
void ImportTextIntoGrid(TGridIo* grid, const QByteArray& text, bool intoAllRows);
