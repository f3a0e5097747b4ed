#include "grid/gridworkbook.h"

#include "core/gbk.h"
#include "core/utl_public.h"
#include "grid/dbgridqvdata.h"
#include "grid/gridimport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <freexl.h>
#include <minizip/unzip.h>
#include <unordered_map>

namespace qv {

namespace {

// Limits that keep a damaged or hostile workbook from taking the machine's
// memory: a sheet's XML, its shared strings, and the cells kept.
constexpr qint64 MaxPartBytes = 256ll << 20;
constexpr std::size_t MaxCells = 8u << 20;
constexpr int MaxRows = 1 << 20;
constexpr int MaxColumns = 1 << 14;

QString openErrorText(const QString& why) {
    return QStringLiteral("Workbook cannot be read: ") + why;
}

// A sheet whose cells were read into memory.
class CellMapSheet : public WorkbookSheet {
public:
    int rowCount() const override { return rows_; }
    int columnCount() const override { return cols_; }
    QVariant cell(int row, int column) const override {
        const auto it = cells_.find(key(row, column));
        return it == cells_.end() ? QVariant() : it->second;
    }
    void put(int row, int column, const QVariant& value) {
        if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
            throw WorkbookError(openErrorText(QStringLiteral("cell address out of range")));
        if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) return;
        if (cells_.size() >= MaxCells) throw WorkbookError(openErrorText(QStringLiteral("too many cells")));
        cells_[key(row, column)] = value;
        rows_ = std::max(rows_, row + 1);
        cols_ = std::max(cols_, column + 1);
    }

private:
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
    std::unordered_map<quint64, QVariant> cells_;
    int rows_ = 0;
    int cols_ = 0;
};

QDateTime fromSerial(double serial) {
    const qint64 ms = std::llround(serial * 86400000.0);
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(ms);
}

QVariant dateValue(const QDateTime& dt) {
    if (!dt.isValid()) return QVariant();
    if (dt.time() == QTime(0, 0)) return dt.date();
    return dt;
}

} // namespace

WorkbookSheet::~WorkbookSheet() = default;

QString plainNumberText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    if (value == std::trunc(value) && std::abs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

namespace {
QString cellText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
        return plainNumberText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return v.isValid() ? v.toString() : QString();
    }
}
} // namespace

QString WorkbookSheet::text(int row, int column) const {
    return cellText(cell(row, column));
}

QVariant cellValueForField(const QVariant& cell, FieldKind kind) {
    if (!cell.isValid()) return QVariant();
    if (isTextKind(kind)) return cellText(cell);
    if (kind == FieldKind::Date && cell.typeId() == QMetaType::QDateTime) return cell.toDateTime().date();
    return cell;
}

WorkbookKind workbookKindOf(const QByteArray& head) {
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return WorkbookKind::Xls;
    if (head.startsWith("PK\x03\x04")) return WorkbookKind::Xlsx;
    if (head.size() >= 4) {
        const quint16 n = qFromLittleEndian<quint16>(head.constData());
        if (n == 0x0809 || n == 0x0009 || n == 0x0209 || n == 0x0409) return WorkbookKind::BareStream;
    }
    return WorkbookKind::Unknown;
}

// ---- The bare record stream ---------------------------------------------------------------

std::unique_ptr<WorkbookSheet> readBareStream(const QByteArray& bytes) {
    auto sheet = std::make_unique<CellMapSheet>();
    if (workbookKindOf(bytes) != WorkbookKind::BareStream)
        throw WorkbookError(openErrorText(QStringLiteral("no beginning-of-file record")));
    QStringDecoder decoder("GBK");
    bool utf16 = false;
    qsizetype at = 0;
    const char* d = bytes.constData();
    auto u16 = [&](qsizetype p) { return qFromLittleEndian<quint16>(d + p); };
    while (at + 4 <= bytes.size()) {
        const quint16 number = u16(at);
        const quint16 len = u16(at + 2);
        const qsizetype body = at + 4;
        if (body + len > bytes.size()) throw WorkbookError(openErrorText(QStringLiteral("record cut short")));
        at = body + len;
        auto need = [&](int n) {
            if (len < n) throw WorkbookError(openErrorText(QStringLiteral("record too short")));
        };
        switch (number) {
        case 0x000A:
            return sheet;
        case 0x0042: {
            need(2);
            const quint16 cp = u16(body);
            utf16 = cp == 1200;
            decoder = QStringDecoder(cp == 65001 ? "UTF-8" : "GBK");
            break;
        }
        case 0x0203: { // number
            need(14);
            double v;
            std::memcpy(&v, d + body + 6, 8);
            sheet->put(u16(body), u16(body + 2), v);
            break;
        }
        case 0x027E: { // RK number
            need(10);
            const quint32 rk = qFromLittleEndian<quint32>(d + body + 6);
            double v;
            if (rk & 2) {
                v = double(qint32(rk) >> 2);
            } else {
                const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
                std::memcpy(&v, &bits, 8);
            }
            if (rk & 1) v /= 100.0;
            sheet->put(u16(body), u16(body + 2), v);
            break;
        }
        case 0x0204: { // text
            need(8);
            const quint16 n = u16(body + 6);
            if (8 + n > len) throw WorkbookError(openErrorText(QStringLiteral("text longer than its record")));
            const QByteArray raw(d + body + 8, n);
            const QString text = utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), n / 2)
                                       : QString(decoder.decode(raw));
            sheet->put(u16(body), u16(body + 2), text);
            break;
        }
        default:
            break; // blank cells and records of no interest
        }
    }
    throw WorkbookError(openErrorText(QStringLiteral("no end-of-file record")));
}

// ---- .xlsx ------------------------------------------------------------------------------------

namespace {

struct Unzip {
    unzFile zip = nullptr;
    explicit Unzip(const QString& fileName) : zip(unzOpen64(QFile::encodeName(fileName).constData())) {}
    ~Unzip() {
        if (zip) unzClose(zip);
    }
    // The entry's bytes; null when it is missing. Throws when damaged or
    // larger than the limit.
    QByteArray read(const QString& name) const {
        if (unzLocateFile(zip, name.toUtf8().constData(), 2) != UNZ_OK) return QByteArray();
        if (unzOpenCurrentFile(zip) != UNZ_OK) throw WorkbookError(openErrorText(QStringLiteral("damaged package")));
        QByteArray out;
        char buf[65536];
        for (;;) {
            const int n = unzReadCurrentFile(zip, buf, sizeof buf);
            if (n < 0) {
                unzCloseCurrentFile(zip);
                throw WorkbookError(openErrorText(QStringLiteral("damaged package entry ") + name));
            }
            if (n == 0) break;
            if (out.size() + n > MaxPartBytes) {
                unzCloseCurrentFile(zip);
                throw WorkbookError(openErrorText(QStringLiteral("package entry too large")));
            }
            out.append(buf, n);
        }
        if (unzCloseCurrentFile(zip) != UNZ_OK)
            throw WorkbookError(openErrorText(QStringLiteral("damaged package entry ") + name));
        if (out.isNull()) out = QByteArray("");
        return out;
    }
};

void checkXml(const QXmlStreamReader& xml, const QString& part) {
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        throw WorkbookError(openErrorText(part + QStringLiteral(": ") + xml.errorString()));
    if (xml.hasError()) throw WorkbookError(openErrorText(part + QStringLiteral(" cut short")));
}

// The element's text, its descendants' included (a shared string's runs),
// without phonetic hints.
QString collectText(QXmlStreamReader& xml) {
    QString out;
    int depth = 1;
    bool phonetic = false;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == u"rPh") phonetic = true;
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == u"rPh") phonetic = false;
        } else if (xml.isCharacters() && !phonetic) {
            out += xml.text();
        }
    }
    return out;
}

bool isDateFormat(int id, const QString& code) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty()) return false;
    QString plain;
    bool quoted = false;
    int bracket = 0;
    for (QChar ch : code) {
        if (ch == u'"') quoted = !quoted;
        else if (!quoted && ch == u'[') ++bracket;
        else if (!quoted && ch == u']') bracket = std::max(0, bracket - 1);
        else if (!quoted && bracket == 0) plain += ch.toLower();
    }
    return plain.contains(u'y') || plain.contains(u'd') || plain.contains(u'h');
}

// "AB12" → row 11, column 27; false when malformed.
bool parseRef(QStringView ref, int* row, int* col) {
    int c = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > MaxColumns) return false;
        ++i;
    }
    if (i == 0 || i == ref.size()) return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > MaxRows) return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

} // namespace

std::unique_ptr<WorkbookSheet> readXlsx(const QString& fileName) {
    Unzip zip(fileName);
    if (!zip.zip) throw WorkbookError(openErrorText(QStringLiteral("not a readable package")));
    // The first sheet of the workbook and where its part lies.
    QString sheetPart;
    const QByteArray workbook = zip.read(QStringLiteral("xl/workbook.xml"));
    if (workbook.isNull()) throw WorkbookError(openErrorText(QStringLiteral("no workbook part")));
    QString firstId;
    bool anySheet = false;
    {
        QXmlStreamReader xml(workbook);
        while (!xml.atEnd() && !anySheet) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet") {
                anySheet = true;
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == u"id" && a.prefix() == u"r") firstId = a.value().toString();
            }
        }
        if (!anySheet) checkXml(xml, QStringLiteral("workbook"));
    }
    if (!anySheet) return nullptr;
    const QByteArray rels = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!rels.isNull() && !firstId.isEmpty()) {
        QXmlStreamReader xml(rels);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship" &&
                xml.attributes().value(QStringLiteral("Id")) == firstId) {
                const QString target = xml.attributes().value(QStringLiteral("Target")).toString();
                sheetPart = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                break;
            }
        }
    }
    if (sheetPart.isEmpty()) sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");

    QStringList shared;
    const QByteArray sst = zip.read(QStringLiteral("xl/sharedStrings.xml"));
    if (!sst.isNull()) {
        QXmlStreamReader xml(sst);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si") shared << collectText(xml);
        }
        checkXml(xml, QStringLiteral("shared strings"));
    }
    std::vector<bool> dateStyle;
    const QByteArray styles = zip.read(QStringLiteral("xl/styles.xml"));
    if (!styles.isNull()) {
        QHash<int, QString> codes;
        QXmlStreamReader xml(styles);
        bool inXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"numFmt")
                    codes.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                 xml.attributes().value(QStringLiteral("formatCode")).toString());
                else if (xml.name() == u"cellXfs")
                    inXfs = true;
                else if (inXfs && xml.name() == u"xf") {
                    const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
                    dateStyle.push_back(isDateFormat(id, codes.value(id)));
                }
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                inXfs = false;
            }
        }
        checkXml(xml, QStringLiteral("styles"));
    }

    const QByteArray sheetXml = zip.read(sheetPart);
    if (sheetXml.isNull()) throw WorkbookError(openErrorText(QStringLiteral("the first sheet is missing")));
    auto sheet = std::make_unique<CellMapSheet>();
    QXmlStreamReader xml(sheetXml);
    int row = -1;
    int nextCol = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int r = xml.attributes().value(QStringLiteral("r")).toInt(&ok);
            row = ok ? r - 1 : row + 1;
            nextCol = 0;
            continue;
        }
        if (xml.name() != u"c") continue;
        const QXmlStreamAttributes attrs = xml.attributes();
        int r = std::max(row, 0);
        int c = nextCol;
        if (attrs.hasAttribute(QStringLiteral("r")) && !parseRef(attrs.value(QStringLiteral("r")), &r, &c))
            throw WorkbookError(openErrorText(QStringLiteral("bad cell reference")));
        nextCol = c + 1;
        const QString type = attrs.value(QStringLiteral("t")).toString();
        const int style = attrs.value(QStringLiteral("s")).toInt();
        QString v;
        QString inlineText;
        bool hasInline = false;
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"v") {
                    v = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (xml.name() == u"is") {
                    inlineText = collectText(xml);
                    hasInline = true;
                } else {
                    ++depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        QVariant value;
        if (type == u"s") {
            bool ok = false;
            const int i = v.toInt(&ok);
            if (!ok || i < 0 || i >= shared.size())
                throw WorkbookError(openErrorText(QStringLiteral("shared string out of range")));
            value = shared.at(i);
        } else if (type == u"inlineStr" || hasInline) {
            value = inlineText;
        } else if (type == u"str" || type == u"e") {
            value = v;
        } else if (type == u"b") {
            value = v.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"d") {
            value = dateValue(QDateTime::fromString(v.trimmed(), Qt::ISODate));
        } else if (!v.isEmpty()) {
            bool ok = false;
            const double d = v.trimmed().toDouble(&ok);
            if (!ok) throw WorkbookError(openErrorText(QStringLiteral("bad number")));
            const bool date = style >= 0 && std::size_t(style) < dateStyle.size() && dateStyle[std::size_t(style)];
            value = date && d >= 0 && d < 3e6 ? dateValue(fromSerial(d)) : QVariant(d);
        }
        sheet->put(r, c, value);
    }
    checkXml(xml, QStringLiteral("sheet"));
    return sheet;
}

// ---- .xls compound documents ----------------------------------------------------------------

namespace {

class FreeXlSheet : public WorkbookSheet {
public:
    FreeXlSheet(const void* handle, unsigned rows, unsigned short cols) : h_(handle), rows_(int(rows)), cols_(cols) {}
    ~FreeXlSheet() override { freexl_close(h_); }
    int rowCount() const override { return rows_; }
    int columnCount() const override { return cols_; }
    QVariant cell(int row, int column) const override {
        if (row < 0 || row >= rows_ || column < 0 || column >= cols_) return QVariant();
        FreeXL_CellValue v;
        if (freexl_get_cell_value(h_, unsigned(row), (unsigned short)column, &v) != FREEXL_OK) return QVariant();
        switch (v.type) {
        case FREEXL_CELL_INT:
            return double(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return v.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return v.value.text_value ? QVariant(QString::fromUtf8(v.value.text_value)) : QVariant();
        case FREEXL_CELL_DATE:
            return QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd"));
        case FREEXL_CELL_DATETIME:
            return dateValue(QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        case FREEXL_CELL_TIME:
            return QString::fromLatin1(v.value.text_value);
        default:
            return QVariant();
        }
    }

private:
    const void* h_;
    int rows_;
    int cols_;
};

} // namespace

namespace {

// Whether a compound document's structure stays inside the file: the sector
// tables, the directory and the workbook stream's sectors. libfreexl trusts
// these numbers and reads past its buffers on a damaged document, so it only
// sees documents whose numbers are possible.
// The workbook stream's records as libfreexl reads them. It sizes a sheet's
// cell table by the sheet's DIMENSIONS record and stores each cell where the
// cell's record says, so every record must lie inside the stream, a worksheet
// must have one DIMENSIONS record before its cells, and every cell must lie in
// the rows and columns that record names.
bool biffRecordsPlausible(const QByteArray& w) {
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(w.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(w.constData() + at); };
    bool sheet = false, dimensions = false;
    quint32 firstRow = 0, endRow = 0;
    quint16 firstCol = 0, endCol = 0;
    for (qsizetype p = 0; p + 4 <= w.size();) {
        const quint16 type = u16(p), len = u16(p + 2);
        const qsizetype b = p + 4;
        if (b + len > w.size()) return false;
        switch (type) {
        case 0x0809: // BOF: a worksheet begins (type 0x10)
            if (len < 4) return false;
            sheet = u16(b + 2) == 0x0010;
            dimensions = false;
            break;
        case 0x000A: // EOF
            sheet = false;
            break;
        case 0x0200: // DIMENSIONS
            if (!sheet) break;
            if (len != 14 || dimensions) return false;
            firstRow = u32(b);
            endRow = u32(b + 4);
            firstCol = u16(b + 8);
            endCol = u16(b + 10);
            if (endRow < firstRow || endCol < firstCol || endRow > 65536 || endCol > 256) return false;
            dimensions = true;
            break;
        case 0x0006: // FORMULA
        case 0x00BD: // MULRK
        case 0x00BE: // MULBLANK
        case 0x00D6: // RSTRING
        case 0x00FD: // LABELSST
        case 0x0201: // BLANK
        case 0x0203: // NUMBER
        case 0x0204: // LABEL
        case 0x0205: // BOOLERR
        case 0x027E: { // RK
            if (!sheet) break;
            if (!dimensions || len < 6) return false;
            const quint32 row = u16(b);
            const quint16 col = u16(b + 2);
            const bool several = type == 0x00BD || type == 0x00BE;
            const quint16 lastCol = several ? u16(b + len - 2) : col;
            if (several && (lastCol < col || (type == 0x00BD && (len - 6) % 6) || (type == 0x00BE && (len - 6) % 2)))
                return false;
            if (row < firstRow || row >= endRow || col < firstCol || lastCol >= endCol) return false;
            break;
        }
        default:
            break;
        }
        p = b + len;
    }
    return true;
}

bool compoundStructurePlausible(const QByteArray& d) {
    constexpr quint32 Special = 0xFFFFFFFAu; // FREESECT, ENDOFCHAIN, FATSECT, DIFSECT and up
    constexpr quint32 EndOfChain = 0xFFFFFFFEu;
    if (d.size() < 512 || workbookKindOf(d) != WorkbookKind::Xls) return false;
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(d.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(d.constData() + at); };
    const quint16 shift = u16(0x1E);
    if ((shift != 9 && shift != 12) || u16(0x20) != 6) return false;
    const qsizetype ss = qsizetype(1) << shift;
    if (d.size() < ss) return false;
    const quint32 sectors = quint32((d.size() - ss + ss - 1) / ss);
    auto sectorAt = [&](quint32 s) { return (qsizetype(s) + 1) * ss; };
    auto whole = [&](quint32 s) { return s < sectors && sectorAt(s) + ss <= d.size(); };
    const quint32 fatCount = u32(0x2C);
    if (fatCount == 0 || fatCount > sectors) return false;
    // The sector table: its sectors listed in the header, then in DIFAT sectors.
    std::vector<quint32> fatSectors;
    for (quint32 i = 0; i < std::min<quint32>(fatCount, 109); ++i) fatSectors.push_back(u32(0x4C + 4 * i));
    quint32 difat = u32(0x44);
    for (quint32 steps = 0; fatSectors.size() < fatCount; ++steps) {
        if (difat >= Special || !whole(difat) || steps > sectors) return false;
        const qsizetype at = sectorAt(difat);
        for (qsizetype k = 0; k + 1 < ss / 4 && fatSectors.size() < fatCount; ++k) fatSectors.push_back(u32(at + 4 * k));
        difat = u32(at + ss - 4);
    }
    std::vector<quint32> fat;
    fat.reserve(fatSectors.size() * std::size_t(ss / 4));
    for (quint32 s : fatSectors) {
        if (!whole(s)) return false;
        for (qsizetype k = 0; k < ss / 4; ++k) fat.push_back(u32(sectorAt(s) + 4 * k));
    }
    // A chain of sectors from start: every sector inside the file, no loop.
    auto chain = [&](quint32 start, std::vector<quint32>* out) {
        quint32 s = start;
        for (quint32 steps = 0; s != EndOfChain; ++steps) {
            if (s >= Special || !whole(s) || s >= fat.size() || steps > sectors) return false;
            out->push_back(s);
            s = fat[s];
        }
        return true;
    };
    auto bytesOf = [&](const std::vector<quint32>& sectors) {
        QByteArray out;
        out.reserve(qsizetype(sectors.size()) * ss);
        for (quint32 s : sectors) out.append(d.constData() + sectorAt(s), ss);
        return out;
    };
    std::vector<quint32> dir;
    if (!chain(u32(0x30), &dir) || dir.empty()) return false;
    const quint32 cutoff = u32(0x38);
    bool found = false;
    QByteArray miniStream; // the root entry's stream, holding the small streams
    for (quint32 s : dir) {
        for (qsizetype e = sectorAt(s); e + 128 <= sectorAt(s) + ss; e += 128) {
            const quint16 nameLen = u16(e + 0x40);
            const quint8 type = quint8(d.at(e + 0x42));
            if (type > 5 || nameLen > 64 || nameLen % 2) return false;
            if (type == 5 && miniStream.isEmpty()) {
                std::vector<quint32> root;
                if (u32(e + 0x74) != EndOfChain && !chain(u32(e + 0x74), &root)) return false;
                miniStream = bytesOf(root);
            }
            if (type != 2) continue;
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(d.constData() + e),
                                                    std::max(0, nameLen / 2 - 1));
            if (name != u"Workbook" && name != u"Book") continue;
            const quint32 size = u32(e + 0x78);
            if (qsizetype(size) > d.size()) return false;
            QByteArray stream;
            // Writers without a mini stream keep small streams in whole sectors too.
            if (size >= cutoff || miniStream.isEmpty()) {
                std::vector<quint32> sectors;
                if (!chain(u32(e + 0x74), &sectors) || qsizetype(sectors.size()) * ss < qsizetype(size)) return false;
                stream = bytesOf(sectors);
            } else {
                // A small stream: 64-byte pieces of the mini stream, chained by the mini sector table.
                std::vector<quint32> miniFatSectors;
                if (!chain(u32(0x3C), &miniFatSectors)) return false;
                const QByteArray miniFat = bytesOf(miniFatSectors);
                const qsizetype piece = qsizetype(1) << u16(0x20);
                const quint32 pieces = quint32(miniStream.size() / piece);
                for (quint32 m = u32(e + 0x74), steps = 0; m != EndOfChain && stream.size() < qsizetype(size); ++steps) {
                    if (m >= pieces || steps > pieces || qsizetype(m) * 4 + 4 > miniFat.size()) return false;
                    stream.append(miniStream.constData() + qsizetype(m) * piece, piece);
                    m = qFromLittleEndian<quint32>(miniFat.constData() + qsizetype(m) * 4);
                }
                if (stream.size() < qsizetype(size)) return false;
            }
            stream.truncate(size);
            if (!biffRecordsPlausible(stream)) return false;
            found = true;
        }
    }
    return found;
}

} // namespace

std::unique_ptr<WorkbookSheet> readXls(const QString& fileName) {
    {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly) || !compoundStructurePlausible(f.readAll()))
            throw WorkbookError(openErrorText(QStringLiteral("damaged compound document")));
    }
    const void* h = nullptr;
    const int rc = freexl_open(QFile::encodeName(fileName).constData(), &h);
    if (rc != FREEXL_OK) {
        if (h) freexl_close(h);
        throw WorkbookError(openErrorText(QStringLiteral("compound document refused (%1)").arg(rc)));
    }
    unsigned sheets = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        freexl_close(h);
        return nullptr;
    }
    unsigned rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
        freexl_close(h);
        throw WorkbookError(openErrorText(QStringLiteral("first sheet unreadable")));
    }
    return std::make_unique<FreeXlSheet>(h, rows, cols);
}

std::unique_ptr<WorkbookSheet> openWorkbook(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) throw WorkbookError(openErrorText(f.errorString()));
    const QByteArray head = f.read(8);
    switch (workbookKindOf(head)) {
    case WorkbookKind::Xls:
        f.close();
        return readXls(fileName);
    case WorkbookKind::Xlsx:
        f.close();
        return readXlsx(fileName);
    case WorkbookKind::BareStream:
        f.seek(0);
        return readBareStream(f.readAll());
    case WorkbookKind::Unknown:
        break;
    }
    throw WorkbookError(openErrorText(QStringLiteral("unknown kind of file")));
}

std::unique_ptr<WorkbookSheet> openWorkbookBytes(const QByteArray& bytes) {
    if (workbookKindOf(bytes) == WorkbookKind::BareStream) return readBareStream(bytes);
    QTemporaryFile tmp;
    if (!tmp.open()) throw WorkbookError(openErrorText(tmp.errorString()));
    tmp.write(bytes);
    tmp.flush();
    return openWorkbook(tmp.fileName());
}

bool compoundClassIdAllowed(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray head = f.read(512);
    if (head.size() < 512 || workbookKindOf(head) != WorkbookKind::Xls) return true;
    const quint16 shift = qFromLittleEndian<quint16>(head.constData() + 0x1E);
    if (shift != 9 && shift != 12) return true;
    const quint32 dirStart = qFromLittleEndian<quint32>(head.constData() + 0x30);
    if (dirStart >= 0xFFFFFFFAu) return true;
    if (!f.seek((qint64(dirStart) + 1) << shift)) return true;
    const QByteArray entry = f.read(128);
    if (entry.size() < 128) return true;
    const char* id = entry.constData() + 0x50;
    QString text = QStringLiteral("{%1-%2-%3-").arg(qFromLittleEndian<quint32>(id), 8, 16, QChar(u'0'))
                       .arg(qFromLittleEndian<quint16>(id + 4), 4, 16, QChar(u'0'))
                       .arg(qFromLittleEndian<quint16>(id + 6), 4, 16, QChar(u'0'));
    for (int i = 8; i < 16; ++i) {
        if (i == 10) text += u'-';
        text += QStringLiteral("%1").arg(quint8(id[i]), 2, 16, QChar(u'0'));
    }
    text += u'}';
    return text.compare(QStringLiteral("{00020820-0000-0000-C000-000000000046}"), Qt::CaseInsensitive) == 0 ||
           text == QStringLiteral("{00000000-0000-0000-0000-000000000000}");
}

} // namespace qv

// ---- The workbook import ------------------------------------------------------------------------

void ImportFromExcel(TDBGridImportASXls* handle, TDBGridQvData* grid, const QString& fileName,
                     const TDBGridImportASXls::Progress& progress, const TDBGridImportASXls::Status& status) {
    if (!QFileInfo::exists(fileName)) return;
    auto say = [&](const QString& text) {
        if (status) status(handle, text);
    };
    auto fail = [](const QString& text) { ShowMessageDlg(text, qv::mbOK, mtError); };
    say(QStringLiteral("正在打开Excel, 请稍候..."));
    say(QStringLiteral("正在打开Excel工作表, 请稍候..."));
    std::unique_ptr<qv::WorkbookSheet> sheet;
    try {
        sheet = qv::openWorkbook(fileName);
    } catch (const std::exception&) {
        fail(QStringLiteral("工作表打开错误；请联系系统管理员！"));
        return;
    }
    if (!sheet) return;
    say(QStringLiteral("正在连接Excel工作表, 请稍候..."));
    say(QStringLiteral("正在连接Sheet, 请稍候..."));
    say(QStringLiteral("正在验证有效数据, 这可能会花去您几分钟时间, 请稍候..."));
    // Columns up to the first empty title, rows up to the first empty row,
    // each at most to the end of the used range.
    int cols = 0;
    int rows = 0;
    QStringList titles;
    try {
        while (cols < sheet->columnCount() && !sheet->text(0, cols).isEmpty()) titles << sheet->text(0, cols++);
        if (cols > 0) {
            while (rows < sheet->rowCount()) {
                bool any = false;
                for (int c = 0; c < cols && !any; ++c) any = !sheet->text(rows, c).isEmpty();
                if (!any) break;
                ++rows;
            }
        }
    } catch (const std::exception&) {
        fail(QStringLiteral("取行列集错误；请联系系统管理员！"));
        return;
    }
    say(QStringLiteral("正在比较列信息, 请稍候..."));
    QString missing;
    const TDBGridColumnsQv* columns = grid->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        const TColumnQv* c = columns->GetColumn(i);
        if (!c->Visible()) continue;
        const QString caption = c->Title()->Caption();
        const bool skipped = !titles.isEmpty() && (caption == u"序号" || caption == u"√");
        const bool found = std::any_of(titles.begin(), titles.end(), [&](const QString& t) {
            return t.compare(caption, Qt::CaseInsensitive) == 0;
        });
        if (!skipped && !found) missing = QStringLiteral("%1 %2,").arg(missing, caption);
    }
    if (!missing.isEmpty() &&
        ShowMessageDlg(QStringLiteral("文件中缺少下列字段: %1 是否继续?").arg(missing), qv::mbYes | qv::mbNo,
                       mtConfirmation) != qv::IdYes)
        return;
    say(QStringLiteral("正在导入数据, 请稍候..."));
    // The field kind behind each title, so that a cell arrives as its field
    // wants it (a date as yyyy-MM-dd text in a text field, numbers plainly).
    std::vector<qv::FieldKind> kinds(std::size_t(cols), qv::FieldKind::Text);
    std::vector<bool> known(std::size_t(cols), false);
    const qv::RecordSet* rs = grid->DataSet();
    for (int c = 0; c < cols && rs; ++c) {
        for (int i = 0; i < columns->Count(); ++i) {
            const TColumnQv* col = columns->GetColumn(i);
            if (col->Title()->Caption().compare(titles.at(c), Qt::CaseInsensitive) != 0) continue;
            const int f = rs->fieldIndex(col->FieldName());
            if (f >= 0) {
                kinds[std::size_t(c)] = rs->fieldDef(f).kind;
                known[std::size_t(c)] = true;
            }
            break;
        }
    }
    grid->MoveToLastRow();
    if (qv::RecordSet* data = grid->DataSet()) data->reserveRows(data->recordCount() + rows);
    for (int r = 1; r < rows; ++r) {
        QCoreApplication::processEvents();
        grid->AppendRow();
        for (int c = 0; c < cols; ++c) {
            if (!known[std::size_t(c)]) continue;
            try {
                grid->SetValueByTitle(titles.at(c), qv::cellValueForField(sheet->cell(r, c), kinds[std::size_t(c)]));
            } catch (const std::exception&) {
                // The half-filled row goes; the rows before it stay.
                if (qv::RecordSet* data = grid->DataSet()) data->cancel();
                fail(titles.at(c) + u' ' + sheet->text(r, c) + QStringLiteral(" 错误；请联系系统管理员！"));
                return;
            }
        }
        grid->PostRow();
        if (progress) progress(handle, rows - 1, r);
    }
}

void ImportIntoGrid(int kind, TGridIo* grid, const QString& fileName, bool intoAllRows,
                    const TDBGridImportASXls::Progress& progress, const TDBGridImportASXls::Status& status) {
    if (kind == 1) {
        TDBGridImportASXls handle;
        try {
            ImportFromExcel(&handle, grid->GridData(), fileName, progress, status);
        } catch (const std::exception&) {
            ShowMessageDlg(QStringLiteral("读Excel表格出错，请联系系统管理员."), qv::mbOK, mtError);
        }
    } else if (kind == 2) {
        TDBGridQvImportAsText reader(grid);
        reader.LoadFromFile(fileName, intoAllRows);
    }
}

int ReadBytesIntoScratchGrid(TGridReader reader, const QByteArray& bytes) {
    if (reader == TGridReader::Workbook) {
        const auto sheet = qv::openWorkbookBytes(bytes);
        int cells = 0;
        if (sheet)
            for (int r = 0; r < std::min(sheet->rowCount(), 1000); ++r)
                for (int c = 0; c < std::min(sheet->columnCount(), 100); ++c) cells += sheet->text(r, c).isEmpty() ? 0 : 1;
        return cells;
    }
    TDBGridQvData grid;
    grid.setInitRecordMode(irmClone);
    qv::FieldDefs defs;
    for (int i = 0; i < 10; ++i) {
        TColumnQv* c = grid.Columns()->Add();
        c->setFieldName(QStringLiteral("f%1").arg(i));
        c->DataType = i % 2 ? ftString : ftInteger;
        defs << qv::FieldDef(c->FieldName(), i % 2 ? qv::FieldKind::Text : qv::FieldKind::Integer);
    }
    grid.LoadRecordset(qv::toVariant(qv::RecordSet::create(defs)));
    TGridDataIo io(&grid);
    if (reader == TGridReader::Text) {
        TDBGridQvImportAsText text(&io);
        text.LoadFromBytes(bytes, true);
    } else {
        TDBGridQvImportAsVCLDBIF dbif(&io);
        dbif.LoadFromBytes(bytes, true);
    }
    return grid.GetRecordCount();
}
