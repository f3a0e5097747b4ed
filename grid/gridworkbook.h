// Workbooks read directly, without a spreadsheet program: .xls compound
// documents (xlsreader.cpp), .xlsx packages (minizip and QXmlStreamReader) and
// the bare record stream our own Excel export writes, chosen by the file's
// first bytes. Every reader stays within the import's limits (gridimport.h). ImportFromExcel walks the first sheet into the staging grid with the
// status texts, counting and title matching the import window shows.
#pragma once

#include "grid/gridimport.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

class TDBGridQvData;

namespace qv {

// A workbook no reader accepts, one that breaks off inside or one beyond the
// import's limits; the text says which, in the program's words.
class WorkbookError : public EGridError {
public:
    using EGridError::EGridError;
};

// The first sheet of a workbook. Cells are addressed from 0; a cell holds
// nothing (invalid), a text, a number (double) or a date (QDate/QDateTime).
class WorkbookSheet {
public:
    virtual ~WorkbookSheet();
    // The used range: rows and columns up to the last that holds something.
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QVariant cell(int row, int column) const = 0;
    // A cell as text: numbers plainly ("12345678901", "7", "2.5"), dates
    // "yyyy-MM-dd" (with " HH:mm:ss" when they carry a time).
    QString text(int row, int column) const;
};

enum class WorkbookKind { Unknown, Xls, Xlsx, BareStream };
WorkbookKind workbookKindOf(const QByteArray& head);

// Opens the first sheet; throws WorkbookError when no reader accepts the
// file or it is damaged. nullptr for a workbook without sheets.
std::unique_ptr<WorkbookSheet> openWorkbook(const QString& fileName);
// The same over bytes (the readers of files need a file: a temporary one).
std::unique_ptr<WorkbookSheet> openWorkbookBytes(const QByteArray& bytes);
// The readers one by one, for tests and the fuzz drivers.
std::unique_ptr<WorkbookSheet> readBareStream(const QByteArray& bytes);
std::unique_ptr<WorkbookSheet> readXlsx(const QString& fileName);
std::unique_ptr<WorkbookSheet> readXls(const QString& fileName);
std::unique_ptr<WorkbookSheet> readXlsBytes(const QByteArray& bytes);

// The text of an Office Open XML string: each escape "_xHHHH_" (four
// hexadecimal digits) stands for that UTF-16 unit, so "_x005F_" writes "_";
// anything else, a malformed escape included, stands for itself.
QString decodeXstring(QStringView text);

// The text of a number cell: whole numbers without a point, others shortest.
QString plainNumberText(double value);
// A cell value made fit for a field of the kind (text fields get the text).
QVariant cellValueForField(const QVariant& cell, FieldKind kind);

// Whether a compound document's class id allows it as a workbook: false only
// for a readable compound document whose id is neither an Excel workbook's
// (Excel 97-2003's own, or Excel 5/95's, which LibreOffice writes) nor all
// zero. Files that are no compound document pass.
bool compoundClassIdAllowed(const QString& fileName);

} // namespace qv

// The handle of one workbook import: the Sender of its callbacks.
class TDBGridImportASXls {
public:
    using Progress = std::function<void(TDBGridImportASXls* sender, int total, int current)>;
    using Status = std::function<void(TDBGridImportASXls* sender, const QString& text)>;
};

// Reads the first sheet of the file into the grid's rows (titles in row 1
// matched with the visible columns' captions). Reports every failure in an
// error box and returns; a file that does not exist does nothing.
void ImportFromExcel(TDBGridImportASXls* handle, TDBGridQvData* grid, const QString& fileName,
                     const TDBGridImportASXls::Progress& progress, const TDBGridImportASXls::Status& status);
// kind 1 workbook, 2 tab-separated text; other kinds do nothing. Text-import
// failures pass to the caller.
void ImportIntoGrid(int kind, TGridIo* grid, const QString& fileName, bool intoAllRows,
                    const TDBGridImportASXls::Progress& progress, const TDBGridImportASXls::Status& status);

// One reader over bytes into a scratch grid of ten text columns, as a fuzz
// driver runs it: returns the rows read (for a workbook, the cells of its
// used range up to 1000 rows and 100 columns); a damaged input throws an
// EGridError. Boxes go through the services (a driver installs a fake).
enum class TGridReader { Text, VclDbIf, Workbook };
int ReadBytesIntoScratchGrid(TGridReader reader, const QByteArray& bytes);
