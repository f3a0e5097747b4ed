// The .xls reader: an Excel 97-2003 (BIFF8) or Excel 5/95 (BIFF5) workbook
// stream inside a compound document, read by our own code. Every number the
// file holds (sector numbers, chains, sizes, string lengths, offsets) is
// checked against what is there before it is followed, so a damaged or
// hostile file ends in a refusal, never in a read outside the file's bytes,
// a loop without end or an allocation without bound. Cells come out as the
// workbook's other readers give them: numbers, texts, and dates or times
// where the cell's format says so.
#include "grid/excelcells.h"
#include "grid/workbookcells.h"

#include <QStringDecoder>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace qv {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFEu;

quint16 le16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 le32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

// ---- The compound document ---------------------------------------------------------------------

class CompoundDocument {
public:
    explicit CompoundDocument(const QByteArray& d) : d_(d) {
        static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (d.size() < 512 || std::memcmp(d.constData(), signature, 8) != 0) workbookDamaged();
        const quint16 shift = le16(at(0x1E));
        if ((shift != 9 && shift != 12) || le16(at(0x20)) != 6) workbookDamaged();
        ss_ = qsizetype(1) << shift;
        // Sectors that begin inside the file; a last one cut short reads as
        // if padded with zeros.
        sectors_ = d.size() > ss_ ? quint32((d.size() - 1) / ss_) : 0;
        readSectorTable();
        const QByteArray dir = chain(le32(at(0x30)), std::nullopt);
        for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) entries_.push_back(dir.mid(e, 128));
        if (entries_.empty() || quint8(entries_.front().at(0x42)) != 5) workbookDamaged();
        const QByteArray& root = entries_.front();
        miniStream_ = chain(le32(root.constData() + 0x74), streamSize(root));
        const QByteArray miniTable = chain(le32(at(0x3C)), std::nullopt);
        for (qsizetype i = 0; i + 4 <= miniTable.size(); i += 4) miniFat_.push_back(le32(miniTable.constData() + i));
        // Writers that keep no mini stream store small streams in whole
        // sectors too.
        cutoff_ = miniStream_.isEmpty() || miniFat_.empty() ? 0 : le32(at(0x38));
    }

    // The stream of the first stream entry named so; null when there is none.
    QByteArray stream(std::initializer_list<const char16_t*> names) const {
        for (const QByteArray& e : entries_) {
            const quint16 nameBytes = le16(e.constData() + 0x40);
            if (quint8(e.at(0x42)) != 2 || nameBytes < 2 || nameBytes > 64 || nameBytes % 2) continue;
            QString name;
            for (int i = 0; i + 1 < nameBytes / 2; ++i) name += QChar(le16(e.constData() + 2 * i));
            for (const char16_t* n : names)
                if (name == QStringView(n)) {
                    const quint64 size = streamSize(e);
                    const quint32 start = le32(e.constData() + 0x74);
                    return size < cutoff_ ? miniChain(start, size) : chain(start, size);
                }
        }
        return QByteArray();
    }

private:
    const char* at(qsizetype offset) const { return d_.constData() + offset; }

    // A stream is never larger than the file that holds it.
    quint64 streamSize(const QByteArray& entry) const {
        const quint64 size = le32(entry.constData() + 0x78);
        if (size > quint64(d_.size())) workbookDamaged();
        return size;
    }

    void appendSector(QByteArray& out, quint32 s) const {
        const qsizetype from = (qsizetype(s) + 1) * ss_;
        const qsizetype n = std::min(ss_, d_.size() - from);
        out.append(at(from), n);
        if (n < ss_) out.append(ss_ - n, '\0');
    }

    // The sector table, from the sectors the header and the DIFAT sectors name.
    void readSectorTable() {
        const quint32 count = le32(at(0x2C));
        if (count == 0 || count > sectors_) workbookDamaged();
        std::vector<quint32> tableSectors;
        for (quint32 i = 0; i < std::min<quint32>(count, 109); ++i) tableSectors.push_back(le32(at(0x4C + 4 * i)));
        std::vector<bool> seen(sectors_, false);
        const qsizetype perSector = ss_ / 4;
        for (quint32 s = le32(at(0x44)); tableSectors.size() < count;) {
            if (s >= sectors_ || seen[s]) workbookDamaged();
            seen[s] = true;
            QByteArray block;
            appendSector(block, s);
            for (qsizetype i = 0; i + 1 < perSector && tableSectors.size() < count; ++i)
                tableSectors.push_back(le32(block.constData() + 4 * i));
            s = le32(block.constData() + 4 * (perSector - 1));
        }
        fat_.reserve(std::size_t(count) * std::size_t(perSector));
        for (quint32 s : tableSectors) {
            if (s >= sectors_) workbookDamaged();
            QByteArray block;
            appendSector(block, s);
            for (qsizetype i = 0; i < perSector; ++i) fat_.push_back(le32(block.constData() + 4 * i));
        }
    }

    // The sectors of a chain joined, up to size bytes, or all of them when
    // the size is not known: each inside the file, none twice. A chain that
    // runs on from sector to sector, as writers mostly lay streams out, is
    // its bytes in the file as they stand (this document's bytes outlive
    // what is read from it): a large stream is neither copied nor given
    // fresh memory.
    QByteArray chain(quint32 start, std::optional<quint64> size) const {
        std::vector<quint32> sectors;
        std::vector<bool> seen(sectors_, false);
        bool runsOn = true;
        for (quint32 s = start; !size || quint64(sectors.size()) * quint64(ss_) < *size; s = fat_[s]) {
            if (s == EndOfChain && !size) break;
            if (s >= sectors_ || s >= fat_.size() || seen[s]) workbookDamaged();
            seen[s] = true;
            if (!sectors.empty() && s != sectors.back() + 1) runsOn = false;
            sectors.push_back(s);
        }
        const qsizetype length = size ? qsizetype(*size) : qsizetype(sectors.size()) * ss_;
        if (sectors.empty()) return QByteArray();
        const qsizetype from = (qsizetype(sectors.front()) + 1) * ss_;
        if (runsOn && from + length <= d_.size()) return QByteArray::fromRawData(at(from), length);
        QByteArray out;
        out.reserve(qsizetype(sectors.size()) * ss_);
        for (quint32 s : sectors) appendSector(out, s);
        out.truncate(length);
        return out;
    }

    // A small stream: 64-byte pieces of the mini stream, chained by the
    // mini sector table.
    QByteArray miniChain(quint32 start, quint64 size) const {
        const quint32 pieces = quint32(miniStream_.size() / 64);
        QByteArray out;
        std::vector<bool> seen(pieces, false);
        for (quint32 m = start; quint64(out.size()) < size; m = miniFat_[m]) {
            if (m >= pieces || m >= miniFat_.size() || seen[m]) workbookDamaged();
            seen[m] = true;
            out.append(miniStream_.constData() + qsizetype(m) * 64, 64);
        }
        out.truncate(qsizetype(size));
        return out;
    }

    const QByteArray& d_;
    qsizetype ss_ = 512;
    quint32 sectors_ = 0;
    std::vector<quint32> fat_;
    std::vector<QByteArray> entries_;
    QByteArray miniStream_;
    std::vector<quint32> miniFat_;
    quint32 cutoff_ = 4096;
};

// ---- Texts ---------------------------------------------------------------------------------------

// Bytes that may run on from one record into its CONTINUE records. The
// characters of a text carry on with an option byte of their own at the
// start of each record they continue in (they may change from one byte to
// two per character there); everything else simply runs on.
class Pieces {
public:
    void add(const char* p, quint32 n) { pieces_.push_back({p, n}); }
    bool atEnd() {
        while (i_ < pieces_.size() && at_ == pieces_[i_].size) next();
        return i_ >= pieces_.size();
    }
    quint8 byte() {
        if (atEnd()) workbookDamaged();
        return quint8(pieces_[i_].p[at_++]);
    }
    // Low byte first; the two reads are sequenced.
    quint16 u16() {
        const quint16 low = byte();
        return quint16(low | (quint16(byte()) << 8));
    }
    quint32 u32() {
        const quint32 low = u16();
        return low | (quint32(u16()) << 16);
    }
    void skip(quint64 n) {
        while (n > 0) {
            if (atEnd()) workbookDamaged();
            const quint64 take = std::min<quint64>(n, pieces_[i_].size - at_);
            at_ += quint32(take);
            n -= take;
        }
    }
    // A text of count characters whose option byte said wide or not.
    QString chars(quint32 count, bool wide) {
        QString out;
        while (count > 0) {
            if (at_ == pieces_[i_].size) {
                next();
                // The text goes on in the next record, which starts with its
                // option byte: a record too short for it is damage.
                if (i_ >= pieces_.size() || pieces_[i_].size == 0) workbookDamaged();
                wide = quint8(pieces_[i_].p[at_++]) & 1;
                continue;
            }
            const Piece& piece = pieces_[i_];
            const quint32 width = wide ? 2 : 1;
            const quint32 n = std::min(count, (piece.size - at_) / width);
            if (n == 0) workbookDamaged(); // a wide character cut in two
            const char* p = piece.p + at_;
            if (wide)
                out.append(QStringView(fromLittleEndian16(p, n), n));
            else
                out.append(QLatin1String(p, qsizetype(n)));
            at_ += n * width;
            count -= n;
        }
        return out;
    }
    // A text as it stands in a record: length, option byte, runs and
    // extension sizes, characters, then the runs and the extension skipped.
    QString unicodeText(bool shortLength) {
        const quint32 count = shortLength ? byte() : u16();
        const quint8 flags = byte();
        const quint32 runs = (flags & 0x08) ? u16() : 0;
        const quint32 extension = (flags & 0x04) ? u32() : 0;
        QString out = chars(count, flags & 0x01);
        skip(quint64(runs) * 4 + extension);
        return out;
    }

private:
    struct Piece {
        const char* p;
        quint32 size;
    };
    void next() {
        ++i_;
        at_ = 0;
    }
    // Little-endian UTF-16 units, aligned for reading as char16_t.
    const char16_t* fromLittleEndian16(const char* p, quint32 n) {
        units_.resize(n);
        for (quint32 k = 0; k < n; ++k) units_[k] = le16(p + 2 * k);
        return units_.data();
    }

    std::vector<Piece> pieces_;
    std::size_t i_ = 0;
    quint32 at_ = 0;
    std::vector<char16_t> units_;
};

// The decoder of the 8-bit texts of a workbook of the given code page.
QStringDecoder decoderFor(quint16 codePage) {
    switch (codePage) {
    case 1200:
        return QStringDecoder(QStringDecoder::Utf16LE);
    case 65001:
        return QStringDecoder(QStringDecoder::Utf8);
    case 367:
        return QStringDecoder(QStringDecoder::Latin1);
    case 936:
        return QStringDecoder("GBK");
    case 950:
        return QStringDecoder("Big5");
    case 932:
        return QStringDecoder("Shift_JIS");
    case 0x8000:
    case 10000:
        return QStringDecoder("macintosh");
    case 0x8001:
        return QStringDecoder("windows-1252");
    default:
        break;
    }
    QStringDecoder d(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData());
    if (!d.isValid()) d = QStringDecoder(QStringLiteral("cp%1").arg(codePage).toLatin1().constData());
    return d.isValid() ? std::move(d) : QStringDecoder("windows-1252");
}

// ---- The workbook stream -----------------------------------------------------------------------

using namespace excel;

class Workbook {
public:
    explicit Workbook(const QByteArray& w) : w_(w) {}

    std::unique_ptr<WorkbookSheet> firstSheet() {
        quint32 pos = 0;
        RecordView r;
        if (!next(pos, r) || r.type != RecBof || r.size < 4) workbookDamaged();
        const quint16 version = le16(r.p);
        if (version != 0x0600 && version != 0x0500) workbookRefused(QStringLiteral("不支持这个版本的Excel文件"));
        biff8_ = version == 0x0600;
        readGlobals(pos);
        resolveCellFormats();
        if (!sheetOffset_) return nullptr;
        return readSheet(*sheetOffset_);
    }

private:
    // The next record at pos; false at the stream's end.
    bool next(quint32& pos, RecordView& r) const { return nextRecord(w_, pos, r); }
    static void need(const RecordView& r, quint32 n) {
        if (r.size < n) workbookDamaged();
    }
    // A record's bytes with the CONTINUE records that follow it.
    Pieces withContinues(const RecordView& r, quint32 from, quint32& pos) const {
        Pieces pieces;
        pieces.add(r.p + from, r.size - from);
        quint32 peek = pos;
        for (RecordView c; next(peek, c) && c.type == RecContinue; pos = peek) pieces.add(c.p, c.size);
        return pieces;
    }
    // An 8-bit text with a length of one or two bytes.
    QString byteText(const RecordView& r, quint32 at, bool shortLength) {
        need(r, at + (shortLength ? 1 : 2));
        const quint32 n = shortLength ? quint8(r.p[at]) : le16(r.p + at);
        at += shortLength ? 1 : 2;
        need(r, at + n);
        decoder_.resetState();
        return decoder_.decode(QByteArrayView(r.p + at, n));
    }
    QString cellText(const RecordView& r, quint32& pos) {
        if (!biff8_) return byteText(r, 6, false);
        need(r, 6);
        Pieces pieces = withContinues(r, 6, pos);
        return pieces.unicodeText(false);
    }

    // Each part of the stream (the globals, a sheet) ends with its EOF
    // record; a stream that breaks off before it is damaged.
    void nextInPart(quint32& pos, RecordView& r) const {
        if (!next(pos, r)) workbookDamaged();
    }

    void readGlobals(quint32& pos) {
        for (RecordView r; nextInPart(pos, r), r.type != RecEof;) {
            switch (r.type) {
            case RecCodePage:
                need(r, 2);
                decoder_ = decoderFor(le16(r.p));
                break;
            case RecDateMode:
                need(r, 2);
                dates_ = le16(r.p) == 1 ? DateSystem::Days1904 : DateSystem::Days1900;
                break;
            case RecFilePass:
                workbookRefused(QStringLiteral("工作簿有密码保护"));
            case RecFormat: {
                need(r, 2);
                QString code;
                if (biff8_) {
                    Pieces pieces;
                    pieces.add(r.p + 2, r.size - 2);
                    code = pieces.unicodeText(false);
                } else {
                    code = byteText(r, 2, true);
                }
                formats_.define(le16(r.p), code);
                break;
            }
            case RecXf:
                need(r, 4);
                xfFormats_.push_back(le16(r.p + 2));
                break;
            case RecBoundSheet: // the first worksheet is read
                need(r, 6);
                if (!sheetOffset_ && r.p[5] == 0) sheetOffset_ = le32(r.p);
                break;
            case RecSst: {
                need(r, 8);
                Pieces pieces = withContinues(r, 0, pos);
                pieces.u32();
                const quint32 count = pieces.u32();
                for (quint32 i = 0; i < count && !pieces.atEnd(); ++i) {
                    if (shared_.size() >= kMaxImportCells)
                        workbookRefused(QStringLiteral("工作表的单元格超过%1个").arg(kMaxImportCells));
                    shared_.push_back(pieces.unicodeText(false));
                }
                break;
            }
            default:
                break;
            }
        }
    }

    // What each cell format shows of a number.
    void resolveCellFormats() {
        xfKinds_.reserve(xfFormats_.size());
        for (quint16 id : xfFormats_) xfKinds_.push_back(formats_.kindOf(id));
    }

    NumberKind kindOfXf(quint16 xf) const { return xf < xfKinds_.size() ? xfKinds_[xf] : NumberKind::Number; }

    QVariant number(double v, quint16 xf) const { return numberCell(v, kindOfXf(xf), dates_); }

    // Records of one cell, or of a run of cells in a row (MULRK, MULBLANK).
    static bool isCellRecord(quint16 type) {
        switch (type) {
        case RecFormula:
        case RecMulRk:
        case RecMulBlank:
        case RecRString:
        case RecLabelSst:
        case RecBlank:
        case RecNumber:
        case RecLabel:
        case RecBoolErr:
        case RecRk:
            return true;
        default:
            return false;
        }
    }

    std::unique_ptr<WorkbookSheet> readSheet(quint32 pos) {
        RecordView r;
        if (!next(pos, r) || r.type != RecBof) workbookDamaged();
        auto sheet = std::make_unique<CellMapSheet>();
        // The cell of a formula whose text follows (row -1: none).
        std::pair<int, int> formulaText{-1, 0};
        // The sheet's dimensions, when it states them: once, before its
        // cells, and every cell inside them (what breaks this is damage).
        struct Dimensions {
            quint32 firstRow, endRow, firstCol, endCol;
        };
        std::optional<Dimensions> dims;
        bool cells = false;
        for (; nextInPart(pos, r), r.type != RecEof;) {
            const int row = r.size >= 4 ? le16(r.p) : 0;
            const int col = r.size >= 4 ? le16(r.p + 2) : 0;
            const quint16 xf = r.size >= 6 ? le16(r.p + 4) : 0;
            if (r.type == RecDimensions) {
                if (dims || cells) workbookDamaged();
                if (biff8_) {
                    need(r, 12);
                    dims = Dimensions{le32(r.p), le32(r.p + 4), le16(r.p + 8), le16(r.p + 10)};
                } else {
                    need(r, 8);
                    dims = Dimensions{le16(r.p), le16(r.p + 2), le16(r.p + 4), le16(r.p + 6)};
                }
                continue;
            }
            if (isCellRecord(r.type)) {
                need(r, 6);
                cells = true;
                const quint32 last = r.type == RecMulRk || r.type == RecMulBlank ? le16(r.p + r.size - 2) : quint32(col);
                if (dims && (quint32(row) < dims->firstRow || quint32(row) >= dims->endRow ||
                             quint32(col) < dims->firstCol || last >= dims->endCol || last < quint32(col)))
                    workbookDamaged();
            }
            switch (r.type) {
            case RecNumber: {
                need(r, 14);
                double v;
                std::memcpy(&v, r.p + 6, 8);
                sheet->put(row, col, number(v, xf));
                break;
            }
            case RecRk:
                need(r, 10);
                sheet->put(row, col, number(rkValue(le32(r.p + 6)), xf));
                break;
            case RecMulRk: {
                if (r.size < 12 || (r.size - 6) % 6) workbookDamaged();
                for (quint32 k = 0; k < (r.size - 6) / 6; ++k)
                    sheet->put(row, col + int(k), number(rkValue(le32(r.p + 6 + 6 * k)), le16(r.p + 4 + 6 * k)));
                break;
            }
            case RecLabelSst: {
                need(r, 10);
                const quint32 i = le32(r.p + 6);
                if (i >= shared_.size()) workbookDamaged();
                sheet->put(row, col, shared_[i]);
                break;
            }
            case RecLabel:
            case RecRString:
                need(r, 8);
                sheet->put(row, col, cellText(r, pos));
                break;
            case RecBoolErr: // a truth value as 1 or 0; an error holds nothing
                need(r, 8);
                if (r.p[7] == 0) sheet->put(row, col, r.p[6] ? 1.0 : 0.0);
                break;
            case RecFormula: { // its last result
                need(r, 20);
                formulaText.first = -1;
                if (le16(r.p + 12) != 0xFFFF) {
                    double v;
                    std::memcpy(&v, r.p + 6, 8);
                    sheet->put(row, col, number(v, xf));
                } else if (r.p[6] == 0) {
                    formulaText = {row, col};
                } else if (r.p[6] == 1) {
                    sheet->put(row, col, r.p[8] ? 1.0 : 0.0);
                }
                break;
            }
            case RecString: { // the text a formula gave
                if (formulaText.first < 0) break;
                QString text;
                if (biff8_) {
                    Pieces pieces = withContinues(r, 0, pos);
                    text = pieces.unicodeText(false);
                } else {
                    text = byteText(r, 0, false);
                }
                sheet->put(formulaText.first, formulaText.second, text);
                formulaText.first = -1;
                break;
            }
            default:
                break;
            }
        }
        return sheet;
    }

    const QByteArray& w_;
    bool biff8_ = true;
    DateSystem dates_ = DateSystem::Days1900;
    QStringDecoder decoder_ = decoderFor(1252);
    NumberFormats formats_;
    std::vector<quint16> xfFormats_;
    std::vector<NumberKind> xfKinds_;
    std::vector<QString> shared_;
    std::optional<quint32> sheetOffset_;
};

} // namespace

std::unique_ptr<WorkbookSheet> readXlsBytes(const QByteArray& bytes) {
    if (bytes.size() > kMaxImportBytes) workbookRefused(QStringLiteral("文件超过%1 MB").arg(kMaxImportBytes >> 20));
    const CompoundDocument document(bytes);
    const QByteArray stream = document.stream({u"Workbook", u"Book"});
    if (stream.isNull()) workbookRefused(QStringLiteral("文件中没有工作簿"));
    return Workbook(stream).firstSheet();
}

} // namespace qv
