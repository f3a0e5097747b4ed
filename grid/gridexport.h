// Writing a grid's rows as a file or stream: plain text, CSV, the bare Excel
// record stream, HTML, RTF and the interchange format "VCLDBIF" of the
// clipboard. One class per format rides on the walk of TDBGridQvExport, which
// chooses the rows and columns by the selection and keeps the footer sums.
// Texts are written in GBK, the 8-bit form Chinese spreadsheets open.
#pragma once

#include "grid/gridio.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringEncoder>
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;

enum TExportFileType { csRtf, csXls, csText, csHtml, csCsv, csDBIf };
enum TExportSelType { estChecked, estUnChecked, estBySelectionType };

// A failed export (the text says why; TExportDialog turns it into its own).
class EGridExportError : public EGridError {
public:
    using EGridError::EGridError;
};

class TDBGridQvExport {
public:
    explicit TDBGridQvExport(TGridIo* grid) : grid_(grid) {}
    virtual ~TDBGridQvExport();

    // Writes the rows the selection names (every row with allRows); without a
    // selection and without allRows nothing at all.
    virtual void SaveToStream(QIODevice* stream, bool allRows);
    // Writes beside the file and puts it in place only when all went well, so
    // a failed save keeps what was there.
    void SaveToFile(const QString& fileName, bool allRows);

protected:
    virtual void WriteHeader() {}
    virtual void WriteTrailer() {}
    virtual void WriteTitleRow(const std::vector<TColumnQv*>& columns) {}
    virtual void WriteDataRow(const std::vector<TColumnQv*>& columns);
    virtual void WriteCell(TColumnQv* column, const TGridCellParams& params) {}
    virtual void WriteFooterRow(const std::vector<TColumnQv*>& columns, int footerRow);
    virtual void WriteFooterValue(int position, int footerRow, const TGridCellParams& params, TColumnQv* column) {}

    // Output through a buffer (flushed at the end of SaveToStream).
    void write(const QByteArray& bytes);
    void write(const char* latin1);
    void writeText(const QString& text); // as GBK
    void writeText(QChar ch);
    QByteArray gbk(const QString& text);
    void writeLine(const QByteArray& bytes);
    void flushOut();
    QIODevice* stream() const { return stream_; }
    qv::RecordSet* dataSet() const { return grid_->DataSet(); }
    // The display text of written column i in the current row: what the
    // column's CellText gives, read without looking the field up again.
    QString cellText(std::size_t i) const;
    // The field of written column i (-1: none).
    int fieldOf(std::size_t i) const { return fields_[i]; }
    // Whether written column i shows a pick-list text for a key.
    bool keyPickOf(std::size_t i) const { return keyPick_[i]; }
    // The footer sum or count of a column (false: the footer is neither).
    bool footerNumber(int footerRow, int position, double* value) const;

    TGridIo* grid_;
    std::vector<TColumnQv*> columns_;
    TGridLook look_;

private:
    void accumulate();
    QString footerText(int footerRow, int position, TColumnQv* column);

    void flushText();
    void prepareColumns();

    QIODevice* stream_ = nullptr;
    QByteArray buf_;
    // Text waits here and is encoded in large pieces.
    QString textBuf_;
    std::vector<int> fields_;
    std::vector<qv::FieldKind> kinds_;
    std::vector<bool> plain_;
    std::vector<bool> keyPick_;
    QStringEncoder encoder_{"GBK"};
    std::vector<qint64> footerAcc_;
    int footerRows_ = 0;
};

// Tab-separated lines, CR LF between them, texts unchanged.
class TDBGridQvExportAsText : public TDBGridQvExport {
public:
    using TDBGridQvExport::TDBGridQvExport;
    void SaveToStream(QIODevice* stream, bool allRows) override;

protected:
    void StartLine();
    void StartCell();
    void WriteTitleRow(const std::vector<TColumnQv*>& columns) override;
    void WriteDataRow(const std::vector<TColumnQv*>& columns) override;
    void WriteFooterRow(const std::vector<TColumnQv*>& columns, int footerRow) override;
    void WriteFooterValue(int position, int footerRow, const TGridCellParams& params, TColumnQv* column) override;
    virtual void writeValue(const QString& text);
    char separator_ = '\t';

private:
    bool firstLine_ = true;
    bool firstCell_ = true;
};

// The same lines with ";" between double-quoted values.
class TDBGridQvExportAsCSV : public TDBGridQvExportAsText {
public:
    explicit TDBGridQvExportAsCSV(TGridIo* grid) : TDBGridQvExportAsText(grid) { separator_ = ';'; }

protected:
    void writeValue(const QString& text) override;
};

namespace qv {
class XlsWriter;
}

class TDBGridQvExportAsXLS : public TDBGridQvExport {
public:
    explicit TDBGridQvExportAsXLS(TGridIo* grid);
    ~TDBGridQvExportAsXLS() override;
    void SaveToStream(QIODevice* stream, bool allRows) override;

protected:
    void WriteHeader() override;
    void WriteTrailer() override;
    void WriteTitleRow(const std::vector<TColumnQv*>& columns) override;
    void WriteDataRow(const std::vector<TColumnQv*>& columns) override;
    void WriteFooterValue(int position, int footerRow, const TGridCellParams& params, TColumnQv* column) override;

private:
    void advance();
    std::unique_ptr<qv::XlsWriter> xls_;
    int col_ = 0;
    int row_ = 0;
};

class TDBGridQvExportAsHTML : public TDBGridQvExport {
public:
    using TDBGridQvExport::TDBGridQvExport;

protected:
    void WriteHeader() override;
    void WriteTrailer() override;
    void WriteTitleRow(const std::vector<TColumnQv*>& columns) override;
    void WriteDataRow(const std::vector<TColumnQv*>& columns) override;
    void WriteCell(TColumnQv* column, const TGridCellParams& params) override;
    void WriteFooterRow(const std::vector<TColumnQv*>& columns, int footerRow) override;
    void WriteFooterValue(int position, int footerRow, const TGridCellParams& params, TColumnQv* column) override;

private:
    void fontRun(const QString& text, const TGridFont& font);
};

class TDBGridQvExportAsRTF : public TDBGridQvExport {
public:
    using TDBGridQvExport::TDBGridQvExport;
    void SaveToStream(QIODevice* stream, bool allRows) override;

protected:
    void WriteTrailer() override;
    void WriteTitleRow(const std::vector<TColumnQv*>& columns) override;
    void WriteDataRow(const std::vector<TColumnQv*>& columns) override;
    void WriteCell(TColumnQv* column, const TGridCellParams& params) override;
    void WriteFooterRow(const std::vector<TColumnQv*>& columns, int footerRow) override;
    void WriteFooterValue(int position, int footerRow, const TGridCellParams& params, TColumnQv* column) override;

private:
    enum Border { bLeft = 1, bTop = 2, bBottom = 4, bRight = 8, bAll = 15 };
    int colorIndex(const QColor& c);
    int fontIndex(const QString& name);
    void rowDefinition(const std::vector<std::pair<int, QColor>>& cells); // borders, shading
    void cell(TAlignment alignment, const QByteArray& spacing, const QString& text, const TGridFont& font,
              const QColor& background);
    int twips(int pixels) const;
    QByteArray spacing() const;
    std::vector<int> rightEdges() const;

    QStringList colors_;
    std::vector<QColor> colorValues_;
    QStringList fonts_;
    std::vector<TGridCellParams> rowCells_;
};

// The interchange format of the clipboard: column entries, then tagged values.
class TDBGridQvExportAsVCLDBIF : public TDBGridQvExport {
public:
    using TDBGridQvExport::TDBGridQvExport;

protected:
    void WriteHeader() override;
    void WriteTrailer() override;
    void WriteCell(TColumnQv* column, const TGridCellParams& params) override;
    void WriteFooterRow(const std::vector<TColumnQv*>&, int) override {}
};

// A new exporter of the type's class.
std::unique_ptr<TDBGridQvExport> CreateExporter(TExportFileType type, TGridIo* grid);
// Writes the grid into the stream with the type's exporter.
void WriteGridToStream(TExportFileType type, TGridIo* grid, QIODevice* stream, bool allRows);
// RTF escaping: "\", "{", "}" escaped, bytes from 0x80 as \'hh.
QByteArray rtfEscape(const QByteArray& gbk);

// The save-as export of a grid into a file of a chosen type.
class TExportDialog {
public:
    explicit TExportDialog(TGridIo* grid = nullptr);

    QDateTime CreationDate;
    QDateTime ModDate;
    QString Creator;
    QString Keywords;
    QString Subject;
    TGridIo* DBGridQv = nullptr;
    bool SaveState = true;
    TExportSelType ExportSelType = estBySelectionType;
    TExportFileType ExportType() const { return type_; }
    void SetExportType(TExportFileType type) { type_ = type; }

    // Writes the file; any failure raises EGridExportError with the text
    // "Please Provide DataSource！Or Could not Open！" (the file as it was).
    void SaveGrid(const QString& fileName);
    static QString failureText();

private:
    TExportFileType type_ = csRtf;
};

// The grid's "另存为": a save chooser whose filter decides Excel, text or web
// page, the extension added to a bare name, the overwrite question, then the
// export. Failures pass as EGridExportError.
void GridSaveAs(TGridIo* grid);
// The record menu's "Execl 文件(&E)": an Excel file only.
void GridSaveAsExcel(TGridIo* grid);
