/*
 * Writes a BIFF workbook record by record into a buffer that is written to the device in blocks of
 * about 64 KiB. beginFile must come first and endFile last, because endFile writes the EOF record
 * and pushes out the last buffered bytes. Cell writers go through cellHead, which checks row and
 * column before any byte of the record is buffered.
 */
#include "grid/xlswriter.h"

#include "core/text/gbk.h"

#include <QIODevice>
#include <cstring>

namespace qv {

namespace {
constexpr qsizetype XlsFlushAt = 1 << 16;
}

// The yen sign U+00A5 is turned into the full-width U+FFE5 before encoding; a text without it is
// encoded unchanged.
QByteArray exportGbk(QStringEncoder& encoder, const QString& text) {
    if (text.contains(QChar(0xA5))) {
        QString t = text;
        t.replace(QChar(0xA5), QChar(0xFFE5));
        return encoder.encode(t);
    }
    return encoder.encode(text);
}

XlsWriter::XlsWriter(QIODevice* out) : out_(out) {
    // Leaves room beyond a full block, since record() flushes only once the buffer has reached
    // that size.
    buf_.reserve(XlsFlushAt + 1024);
}

XlsWriter::~XlsWriter() = default;

void XlsWriter::flush() {
    if (buf_.isEmpty()) return;
    if (out_->write(buf_) != buf_.size())
        throw XlsWriteError(QStringLiteral("Could not write: ") + out_->errorString());
    buf_.clear();
}

void XlsWriter::u16(std::uint16_t v) {
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    buf_.append(b, 2);
}

void XlsWriter::u32(std::uint32_t v) {
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    buf_.append(b, 4);
}

void XlsWriter::f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    u32(std::uint32_t(bits));
    u32(std::uint32_t(bits >> 32));
}

void XlsWriter::record(std::uint16_t number, std::uint16_t length) {
    if (buf_.size() >= XlsFlushAt) flush();
    u16(number);
    u16(length);
}

// Row and column must fit 16-bit fields; the message counts from 1.
void XlsWriter::checkCell(int row, int col) {
    if (row < 0 || row > 0xFFFF)
        throw XlsWriteError(QStringLiteral("Excel row %1 out of range (at most 65536 rows)").arg(row + 1));
    if (col < 0 || col > 0xFFFF) throw XlsWriteError(QStringLiteral("Excel column %1 out of range").arg(col + 1));
}

void XlsWriter::cellHead(std::uint16_t number, std::uint16_t length, int row, int col, std::uint16_t format) {
    checkCell(row, col);
    record(number, length);
    u16(std::uint16_t(row));
    u16(std::uint16_t(col));
    u16(format);
}

void XlsWriter::beginFile() {
    record(recBof, 8);
    u16(0x0000);
    u16(0x0010);
    u16(0x0000);
    u16(0x0000);
    record(recCodePage, 2);
    u16(CodePageGbk);
}

void XlsWriter::font(const XlsFont& f) {
    // The name is cut to 255 bytes because its length is stored in one byte. The record holds
    // height, attributes and that byte (5 bytes) plus the name, so a 6-byte name gives 11.
    QByteArray name = exportGbk(encoder_, f.name).left(255);
    record(recFont, std::uint16_t(5 + name.size()));
    u16(std::uint16_t(f.heightTwips));
    std::uint16_t attr = 0;
    if (f.bold) attr |= 0x0001;
    if (f.italic) attr |= 0x0002;
    if (f.underline) attr |= 0x0004;
    if (f.strikeOut) attr |= 0x0008;
    u16(attr);
    buf_.append(char(name.size()));
    buf_.append(name);
}

void XlsWriter::columnWidth(int first, int last, int width256) {
    checkCell(0, first);
    checkCell(0, last);
    record(recColInfo, 12);
    u16(std::uint16_t(first));
    u16(std::uint16_t(last));
    u16(std::uint16_t(qBound(0, width256, 0xFFFF)));
    u16(0x000F); // default cell format
    u16(0);
    u16(0);
}

void XlsWriter::blank(int row, int col, std::uint16_t format) {
    cellHead(recBlank, 6, row, col, format);
}

void XlsWriter::number(int row, int col, double value, std::uint16_t format) {
    cellHead(recNumber, 14, row, col, format);
    f64(value);
}

// An integer in RK range is shifted left two bits with bit 1 set to mark an integer, so 5 becomes
// 22; any other value goes out as an 8-byte number.
void XlsWriter::integer(int row, int col, qint64 value, std::uint16_t format) {
    if (value < MinRkInteger || value > MaxRkInteger) {
        number(row, col, double(value), format);
        return;
    }
    cellHead(recRk, 10, row, col, format);
    u32(std::uint32_t(std::int32_t(value) * 4 + 2));
}

void XlsWriter::text(int row, int col, const QString& value, std::uint16_t format) {
    textBytes(row, col, exportGbk(encoder_, value), format);
}

void XlsWriter::textBytes(int row, int col, const QByteArray& gbk, std::uint16_t format) {
    // Checked before anything is buffered, so a refused text leaves no partial record; the length
    // 8 + n covers row, column, format and the 2-byte length.
    if (gbk.size() > MaxTextBytes)
        throw XlsWriteError(QStringLiteral("Excel text cell longer than %1 bytes").arg(MaxTextBytes));
    cellHead(recLabel, std::uint16_t(8 + gbk.size()), row, col, format);
    u16(std::uint16_t(gbk.size()));
    buf_.append(gbk);
}

void XlsWriter::endFile() {
    record(recEof, 0);
    flush();
}

} // namespace qv
