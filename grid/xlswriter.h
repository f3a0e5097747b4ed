// A bare Excel record stream (the little-endian BIFF records of one worksheet,
// without the compound-document container): what the grid's "Excel" export and
// the report layer's Excel export write. It knows rows of cells only; callers
// decide what goes into which cell.
//
// Records, in order: beginning of file, code page 936 (so readers on any system
// decode the 8-bit texts as GBK), then the optional font and column-width
// records, the cells, end of file.
#pragma once

#include "grid/columnqv.h"
#include "grid/excelcells.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <cstdint>
#include <stdexcept>

class QIODevice;

namespace qv {

// A cell that the stream cannot hold (a text over 65527 bytes, a row or
// column past 65535).
class XlsWriteError : public EGridError {
public:
    using EGridError::EGridError;
};

// A font of the font table: cells refer to it through their format index.
struct XlsFont {
    QString name = QStringLiteral("宋体");
    int heightTwips = 180; // 9 points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// The GBK bytes of a text that an exported file carries. Money texts hold
// the yen sign U+00A5, which GBK lacks; its full-width form is what Chinese
// systems show for the currency.
QByteArray exportGbk(QStringEncoder& encoder, const QString& text);

class XlsWriter {
public:
    // Record numbers of the stream.
    enum Record : std::uint16_t {
        recBof = excel::RecBof,
        recEof = excel::RecEof,
        recCodePage = excel::RecCodePage,
        recFont = excel::RecFont,
        recColInfo = excel::RecColInfo,
        recBlank = excel::RecBlank,
        recNumber = excel::RecNumber,
        recLabel = excel::RecLabel,
        recRk = excel::RecRk,
    };
    static constexpr std::uint16_t BlankFormat = 0x0017;
    static constexpr std::uint16_t CodePageGbk = 936;
    static constexpr int MaxTextBytes = 65527;
    // The integers an integer cell holds (30 bits, shifted by two with the
    // integer flag); others go into number cells.
    static constexpr qint64 MinRkInteger = -536870912;
    static constexpr qint64 MaxRkInteger = 536870911;

    // Writes into the device (not owned) through a buffer; flush() or the
    // end-of-file record hands the rest over.
    explicit XlsWriter(QIODevice* out);
    ~XlsWriter();
    XlsWriter(const XlsWriter&) = delete;
    XlsWriter& operator=(const XlsWriter&) = delete;

    void beginFile();                     // beginning of file + code page
    void font(const XlsFont& font);       // one entry of the font table
    // Width of columns first..last in 1/256 of the width of a "0".
    void columnWidth(int first, int last, int width256);
    void blank(int row, int col, std::uint16_t format = BlankFormat);
    void number(int row, int col, double value, std::uint16_t format = 0);
    // An integer cell where the value fits, a number cell otherwise.
    void integer(int row, int col, qint64 value, std::uint16_t format = 0);
    // GBK bytes of the text; XlsWriteError when they pass MaxTextBytes.
    void text(int row, int col, const QString& value, std::uint16_t format = 0);
    void textBytes(int row, int col, const QByteArray& gbk, std::uint16_t format = 0);
    void endFile();                       // end of file, then flush
    void flush();

    // Throws XlsWriteError for a row or column a 16-bit index cannot hold.
    static void checkCell(int row, int col);

private:
    void record(std::uint16_t number, std::uint16_t length);
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void f64(double v);
    void cellHead(std::uint16_t number, std::uint16_t length, int row, int col, std::uint16_t format);

    QIODevice* out_;
    QByteArray buf_;
    QStringEncoder encoder_{"GBK"};
};

} // namespace qv
