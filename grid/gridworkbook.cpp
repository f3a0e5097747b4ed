/*
 * Reads the first sheet of an Excel workbook into a sparse cell map and imports its rows into a
 * grid. openWorkbook and openWorkbookBytes pick a reader from the leading bytes: compound files go
 * to readXlsBytes, zip packages to readXlsx, bare record streams to readBareStream. Each reader
 * fills a CellMapSheet through put, which holds the row, column and cell limits, and every refusal
 * leaves as a WorkbookError thrown by workbookRefused. ImportFromExcel then matches the sheet's
 * title row with the grid's visible captions, converts each cell to its field's kind and appends
 * one record per sheet row.
 */
#include "grid/gridworkbook.h"

#include "core/text/gbk.h"
#include "core/utl_public.h"
#include "grid/dbgridqvdata.h"
#include "grid/excelcells.h"
#include "grid/gridimport.h"
#include "grid/workbookcells.h"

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
#include <minizip/unzip.h>
#include <unordered_map>

namespace qv {

void workbookRefused(const QString& cause) {
    // Every refusal leaves through this exception; its cause is shown under ImportFromExcel's own
    // message.
    throw WorkbookError(cause);
}

void workbookDamaged() {
    workbookRefused(QStringLiteral("文件已损坏"));
}

QVariant CellMapSheet::cell(int row, int column) const {
    const auto it = cells_.find(key(row, column));
    return it == cells_.end() ? QVariant() : it->second;
}

void CellMapSheet::put(int row, int column, const QVariant& value) {
    // An out-of-range position is damage even for an empty value. Null values and empty strings
    // are not stored, so they neither widen the used range nor clear a cell already set.
    if (row < 0 || row >= kMaxWorkbookRows || column < 0 || column >= kMaxWorkbookColumns) workbookDamaged();
    if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) return;
    // Overwriting keeps the count and range; only a new cell can pass the limit, and the cell that
    // does refuses the workbook. A new cell at row 4, column 2 makes the range at least 5 by 3.
    auto [it, added] = cells_.try_emplace(key(row, column), value);
    if (!added) {
        it->second = value;
        return;
    }
    if (cells_.size() > kMaxImportCells)
        workbookRefused(QStringLiteral("工作表的单元格超过%1个").arg(kMaxImportCells));
    rows_ = std::max(rows_, row + 1);
    cols_ = std::max(cols_, column + 1);
}

QVariant dateValue(const QDateTime& dt) {
    if (!dt.isValid()) return QVariant();
    // Midnight date-times become bare dates, so date-only cells read as dates; invalid ones become
    // null.
    if (dt.time() == QTime(0, 0)) return dt.date();
    return dt;
}

WorkbookSheet::~WorkbookSheet() = default;

QString plainNumberText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    // Whole values under 1e15 print without a point (3.0 as "3"), the bound keeping the qint64
    // conversion exact; others take the shortest fixed form that reads back the same.
    if (value == std::trunc(value) && std::abs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

namespace {
QString cellText(const QVariant& v) {
    // Dates and times take fixed numeric formats; other values QVariant's own text, a null cell
    // empty text.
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
    // Text fields take the cell's text form, so dates arrive as yyyy-MM-dd; a Date field drops a
    // date-time's time; other kinds get the value as read.
    if (isTextKind(kind)) return cellText(cell);
    if (kind == FieldKind::Date && cell.typeId() == QMetaType::QDateTime) return cell.toDateTime().date();
    return cell;
}

WorkbookKind workbookKindOf(const QByteArray& head) {
    // Only leading bytes decide: one fixed signature for Xls, the zip local-header signature for
    // Xlsx, or, given four bytes, a first little-endian 16-bit record type that is one of the
    // beginning-of-file codes.
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return WorkbookKind::Xls;
    if (head.startsWith("PK\x03\x04")) return WorkbookKind::Xlsx;
    if (head.size() >= 4) {
        const quint16 n = qFromLittleEndian<quint16>(head.constData());
        if (n == excel::RecBof || n == excel::RecBof2 || n == excel::RecBof3 || n == excel::RecBof4)
            return WorkbookKind::BareStream;
    }
    return WorkbookKind::Unknown;
}

// ---- The bare record stream ---------------------------------------------------------------

std::unique_ptr<WorkbookSheet> readBareStream(const QByteArray& bytes) {
    using namespace excel;
    auto sheet = std::make_unique<CellMapSheet>();
    // A bare stream must start with its beginning-of-file record.
    if (workbookKindOf(bytes) != WorkbookKind::BareStream)
        workbookDamaged();
    // Labels decode as GBK until a code-page record changes that for the labels after it: 1200
    // switches to UTF-16, 65001 to UTF-8, any other back to GBK.
    QStringDecoder decoder("GBK");
    bool utf16 = false;
    auto u16 = [](const char* p) { return qFromLittleEndian<quint16>(p); };
    quint32 pos = 0;
    // The loop returns at the end-of-file record; running out of records before it is damage.
    for (RecordView r; nextRecord(bytes, pos, r);) {
        // need checks a record's fixed part before its fields are read, so a short record throws
        // instead of being read past its end.
        auto need = [&](quint32 n) {
            if (r.size < n) workbookDamaged();
        };
        switch (r.type) {
        case RecEof:
            return sheet;
        case RecCodePage: {
            need(2);
            const quint16 cp = u16(r.p);
            utf16 = cp == 1200;
            decoder = QStringDecoder(cp == 65001 ? "UTF-8" : "GBK");
            break;
        }
        case RecNumber: {
            // Row at offset 0, column at 2, the 8-byte double at 6, 14 bytes in all; memcpy avoids
            // an unaligned read.
            need(14);
            double v;
            std::memcpy(&v, r.p + 6, 8);
            sheet->put(u16(r.p), u16(r.p + 2), v);
            break;
        }
        case RecRk:
            need(10);
            sheet->put(u16(r.p), u16(r.p + 2), rkValue(qFromLittleEndian<quint32>(r.p + 6)));
            break;
        case RecLabel: {
            need(8);
            const quint16 n = u16(r.p + 6);
            // The length at offset 6 counts bytes: the text is the n bytes from offset 8, read as
            // n / 2 UTF-16 units or decoded whole.
            if (8u + n > r.size) workbookDamaged();
            const QByteArray raw(r.p + 8, n);
            const QString text = utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), n / 2)
                                       : QString(decoder.decode(raw));
            sheet->put(u16(r.p), u16(r.p + 2), text);
            break;
        }
        default:
            break; // blank cells and records of no interest
        }
    }
    workbookDamaged();
}

// ---- .xlsx ------------------------------------------------------------------------------------

namespace {

[[noreturn]] void tooLarge() {
    workbookRefused(QStringLiteral("文件解压后超过%1 MB").arg(kMaxImportBytes >> 20));
}

struct Unzip {
    unzFile zip = nullptr;
    // A failed open leaves zip null, which readXlsx treats as damage.
    explicit Unzip(const QString& fileName) : zip(unzOpen64(QFile::encodeName(fileName).constData())) {}
    ~Unzip() {
        if (zip) unzClose(zip);
    }
    // The entry's bytes; null when it is missing. Throws when damaged or
    // larger than the limit: at once when the package says so, else as soon
    // as inflating passes it.
    QByteArray read(const QString& name) const {
        // The 2 makes minizip match the name ignoring case.
        if (unzLocateFile(zip, name.toUtf8().constData(), 2) != UNZ_OK) return QByteArray();
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) workbookDamaged();
        if (info.uncompressed_size > quint64(kMaxImportBytes)) tooLarge();
        if (unzOpenCurrentFile(zip) != UNZ_OK) workbookDamaged();
        // Close shuts the entry when a throw leaves the loop; it is disarmed before the explicit
        // close, so the entry is not closed twice and that close's result can flag a bad entry.
        struct Close {
            unzFile zip;
            bool open = true;
            ~Close() {
                if (open) unzCloseCurrentFile(zip);
            }
        } close{zip};
        QByteArray out;
        out.reserve(qsizetype(info.uncompressed_size));
        char buf[65536];
        for (;;) {
            const int n = unzReadCurrentFile(zip, buf, sizeof buf);
            if (n < 0) workbookDamaged();
            if (n == 0) break;
            if (out.size() + n > kMaxImportBytes) tooLarge();
            out.append(buf, n);
        }
        close.open = false;
        if (unzCloseCurrentFile(zip) != UNZ_OK) workbookDamaged();
        // An empty entry becomes a non-null empty array, so callers can still tell it from a
        // missing one.
        if (out.isNull()) out = QByteArray("");
        return out;
    }
};

void checkXml(const QXmlStreamReader& xml) {
    if (xml.hasError()) workbookDamaged();
}

// The element's text, its descendants' included (a shared string's runs),
// without phonetic hints.
QString collectText(QXmlStreamReader& xml) {
    QString out;
    // depth starts at 1 for the element already open, so the loop ends at its end tag; text inside
    // rPh is skipped.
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

// "AB12" → row 11, column 27; false when malformed.
bool parseRef(QStringView ref, int* row, int* col) {
    int c = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Letters are base-26 digits with A as 1; the loop stops as soon as the column passes the
        // limit, so a long letter run cannot overflow. Letters alone or digits alone are
        // malformed.
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > kMaxWorkbookColumns) return false;
        ++i;
    }
    if (i == 0 || i == ref.size()) return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > kMaxWorkbookRows) return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

} // namespace

QString decodeXstring(QStringView text) {
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') return int(u - u'0');
        if (u >= u'a' && u <= u'f') return int(u - u'a' + 10);
        if (u >= u'A' && u <= u'F') return int(u - u'A' + 10);
        return -1;
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is "_x", four hex digits and "_", seven characters turned into the one UTF-16
        // unit they spell: "_x0041_" gives "A". A bad hex digit leaves the underscore as text and
        // scanning goes on at the next character.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' &&
            text[i + 6] == u'_') {
            int unit = 0;
            bool ok = true;
            for (int k = 2; k < 6 && ok; ++k) {
                const int h = hex(text[i + k]);
                ok = h >= 0;
                unit = unit * 16 + h;
            }
            if (ok) {
                out += QChar(char16_t(unit));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::unique_ptr<WorkbookSheet> readXlsx(const QString& fileName) {
    Unzip zip(fileName);
    if (!zip.zip) workbookDamaged();
    // The first sheet of the workbook and where its part lies.
    QString sheetPart;
    const QByteArray workbook = zip.read(QStringLiteral("xl/workbook.xml"));
    if (workbook.isNull()) workbookDamaged();
    QString firstId;
    bool anySheet = false;
    excel::DateSystem dates = excel::DateSystem::Days1900;
    {
        QXmlStreamReader xml(workbook);
        // Reading stops at the first sheet, the one imported; a workbookPr before it can switch
        // dates to the 1904 system. The sheet's id is its r:id attribute.
        while (!xml.atEnd() && !anySheet) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"workbookPr") {
                const QStringView v = xml.attributes().value(QStringLiteral("date1904"));
                if (v == u"1" || v == u"true") dates = excel::DateSystem::Days1904;
            }
            if (xml.isStartElement() && xml.name() == u"sheet") {
                anySheet = true;
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == u"id" && a.prefix() == u"r") firstId = a.value().toString();
            }
        }
        // Errors are checked only when no sheet was found, as stopping early leaves the rest
        // unread; a well-formed workbook without sheets gives null, which ImportFromExcel takes as
        // nothing to import.
        if (!anySheet) checkXml(xml);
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
                // An absolute target loses its slash, a relative one goes under xl/:
                // "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml". Without
                // relationships, an id or a match, the usual first-sheet name is assumed.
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
            if (!xml.isStartElement() || xml.name() != u"si") continue;
            // Shared strings count against the cell limit; the index a cell gives is checked when
            // it is used.
            if (shared.size() >= qsizetype(kMaxImportCells))
                workbookRefused(QStringLiteral("工作表的单元格超过%1个").arg(kMaxImportCells));
            shared << decodeXstring(collectText(xml));
        }
        checkXml(xml);
    }
    // What each cell style shows of a number.
    std::vector<excel::NumberKind> styleKinds;
    const QByteArray styles = zip.read(QStringLiteral("xl/styles.xml"));
    if (!styles.isNull()) {
        excel::NumberFormats formats;
        QXmlStreamReader xml(styles);
        // xf entries inside cellXfs are counted in order, giving the index of a cell's s
        // attribute; each kind is fixed when its xf is met, so only numFmt definitions earlier in
        // the part count.
        bool inXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"numFmt")
                    formats.define(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                   xml.attributes().value(QStringLiteral("formatCode")));
                else if (xml.name() == u"cellXfs")
                    inXfs = true;
                else if (inXfs && xml.name() == u"xf")
                    styleKinds.push_back(formats.kindOf(xml.attributes().value(QStringLiteral("numFmtId")).toInt()));
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                inXfs = false;
            }
        }
        checkXml(xml);
    }

    const QByteArray sheetXml = zip.read(sheetPart);
    if (sheetXml.isNull()) workbookDamaged();
    auto sheet = std::make_unique<CellMapSheet>();
    QXmlStreamReader xml(sheetXml);
    // row starts at -1 so that a cell before any row element lands in row 0.
    int row = -1;
    int nextCol = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int r = xml.attributes().value(QStringLiteral("r")).toInt(&ok);
            // r is 1-based (r="5" is row 4); a row without it follows the previous one. The column
            // count restarts with each row.
            row = ok ? r - 1 : row + 1;
            nextCol = 0;
            continue;
        }
        if (xml.name() != u"c") continue;
        const QXmlStreamAttributes attrs = xml.attributes();
        // A cell without r takes the column after the previous cell: three such cells fill columns
        // 0, 1 and 2, and after a reference like C1 counting goes on from column 3.
        int r = std::max(row, 0);
        int c = nextCol;
        if (attrs.hasAttribute(QStringLiteral("r")) && !parseRef(attrs.value(QStringLiteral("r")), &r, &c))
            workbookDamaged();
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
                    // readElementText and collectText consume their own end tags, so only other
                    // child elements change depth.
                    v = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (xml.name() == u"is") {
                    inlineText = decodeXstring(collectText(xml));
                    hasInline = true;
                } else {
                    ++depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        QVariant value;
        // s indexes the shared strings, inlineStr or an is element gives its text, str escaped
        // text, e the error text itself, b TRUE or FALSE text, d an ISO date-time.
        if (type == u"s") {
            bool ok = false;
            const int i = v.toInt(&ok);
            if (!ok || i < 0 || i >= shared.size())
                workbookDamaged();
            value = shared.at(i);
        } else if (type == u"inlineStr" || hasInline) {
            value = inlineText;
        } else if (type == u"str") {
            value = decodeXstring(v);
        } else if (type == u"e") {
            value = v;
        } else if (type == u"b") {
            value = v.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"d") {
            value = dateValue(QDateTime::fromString(v.trimmed(), Qt::ISODate));
        } else if (!v.isEmpty()) {
            // Any other cell with a value is a number and must parse as one; its style's kind, or
            // a plain number when the style index is outside the list, decides what numberCell
            // makes of it. A cell with no type, value or inline text stays null and is not stored.
            bool ok = false;
            const double d = v.trimmed().toDouble(&ok);
            if (!ok) workbookDamaged();
            const excel::NumberKind kind = style >= 0 && std::size_t(style) < styleKinds.size()
                                               ? styleKinds[std::size_t(style)]
                                               : excel::NumberKind::Number;
            value = excel::numberCell(d, kind, dates);
        }
        sheet->put(r, c, value);
    }
    // A parse error anywhere in the sheet part rejects the whole sheet as damaged.
    checkXml(xml);
    return sheet;
}

namespace {

// The whole file, within the import's limit.
QByteArray readWhole(QFile& f) {
    // Rewinds first, as openWorkbook has already read the head; a file that reports more than the
    // limit is refused before reading.
    f.seek(0);
    if (f.size() <= kMaxImportBytes) {
        QByteArray bytes = readAtMost(f, kMaxImportBytes);
        if (bytes.size() <= kMaxImportBytes) return bytes;
    }
    workbookRefused(QStringLiteral("文件超过%1 MB").arg(kMaxImportBytes >> 20));
}

} // namespace

std::unique_ptr<WorkbookSheet> readXls(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) workbookRefused(QStringLiteral("文件打不开"));
    return readXlsBytes(readWhole(f));
}

std::unique_ptr<WorkbookSheet> openWorkbook(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) workbookRefused(QStringLiteral("文件打不开"));
    switch (workbookKindOf(f.read(8))) {
    case WorkbookKind::Xls:
        return readXlsBytes(readWhole(f));
    case WorkbookKind::Xlsx:
        // minizip reopens the package by name, so this handle is closed first.
        f.close();
        return readXlsx(fileName);
    case WorkbookKind::BareStream:
        return readBareStream(readWhole(f));
    case WorkbookKind::Unknown:
        break;
    }
    workbookRefused(QStringLiteral("文件不是Excel工作簿"));
}

std::unique_ptr<WorkbookSheet> openWorkbookBytes(const QByteArray& bytes) {
    switch (workbookKindOf(bytes)) {
    case WorkbookKind::Xls:
        return readXlsBytes(bytes);
    case WorkbookKind::BareStream:
        return readBareStream(bytes);
    case WorkbookKind::Xlsx:
    case WorkbookKind::Unknown:
        break;
    }
    // The package reader needs a file.
    QTemporaryFile tmp;
    // Bytes that are no workbook reach openWorkbook too, which refuses them. The flush makes the
    // reopened file complete; QTemporaryFile removes it once tmp goes out of scope.
    if (!tmp.open()) workbookRefused(QStringLiteral("文件打不开"));
    tmp.write(bytes);
    tmp.flush();
    return openWorkbook(tmp.fileName());
}

// Checks the root class id of a compound workbook; a file it cannot open, read far enough or
// recognize passes, so only a readable compound file with another id gives false.
bool compoundClassIdAllowed(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray head = f.read(512);
    if (head.size() < 512 || workbookKindOf(head) != WorkbookKind::Xls) return true;
    // The shift scales sector numbers to byte offsets, and any shift but 9 or 12 passes; the
    // directory lies one sector past its start number, so start 3 with shift 9 is read at (3 + 1)
    // << 9 = 2048. Starts from 0xFFFFFFFA up pass.
    const quint16 shift = qFromLittleEndian<quint16>(head.constData() + 0x1E);
    if (shift != 9 && shift != 12) return true;
    const quint32 dirStart = qFromLittleEndian<quint32>(head.constData() + 0x30);
    if (dirStart >= 0xFFFFFFFAu) return true;
    if (!f.seek((qint64(dirStart) + 1) << shift)) return true;
    const QByteArray entry = f.read(128);
    if (entry.size() < 128) return true;
    const char* id = entry.constData() + 0x50;
    // The 16 id bytes are written in brace form: the first three parts read little-endian, the
    // last eight bytes as stored, with a dash after the first two of them.
    QString text = QStringLiteral("{%1-%2-%3-").arg(qFromLittleEndian<quint32>(id), 8, 16, QChar(u'0'))
                       .arg(qFromLittleEndian<quint16>(id + 4), 4, 16, QChar(u'0'))
                       .arg(qFromLittleEndian<quint16>(id + 6), 4, 16, QChar(u'0'));
    for (int i = 8; i < 16; ++i) {
        if (i == 10) text += u'-';
        text += QStringLiteral("%1").arg(quint8(id[i]), 2, 16, QChar(u'0'));
    }
    text += u'}';
    // Excel 97-2003 writes the workbook class of its own version, LibreOffice
    // that of Excel 5/95 (the format is the same to a reader); other programs
    // write none.
    for (const char* allowed : {"{00020820-0000-0000-C000-000000000046}", "{00020810-0000-0000-C000-000000000046}",
                                "{00000000-0000-0000-0000-000000000000}"})
        if (text.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0) return true;
    return false;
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
    } catch (const qv::WorkbookError& e) {
        // Why the reader refused it: a damaged file, or one beyond the limits.
        fail(QStringLiteral("工作表打开错误；请联系系统管理员！") + u'\n' + e.message());
        return;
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
    // With titles in row 0, data in rows 1 to 3 and row 4 empty, cols counts the titles and rows
    // becomes 4, the title row included.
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
        // Two captions are never reported missing while the sheet has titles; matching ignores
        // case, and each missing caption is appended as " caption,".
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
            // Each title binds to the first column with that caption and is imported only when
            // that column's field exists; unbound titles are skipped.
            if (col->Title()->Caption().compare(titles.at(c), Qt::CaseInsensitive) != 0) continue;
            const int f = rs->fieldIndex(col->FieldName());
            if (f >= 0) {
                kinds[std::size_t(c)] = rs->fieldDef(f).kind;
                known[std::size_t(c)] = true;
            }
            break;
        }
    }
    // Rows are appended after the last one, with room reserved for all at once.
    grid->MoveToLastRow();
    if (qv::RecordSet* data = grid->DataSet()) data->reserveRows(data->recordCount() + rows);
    for (int r = 1; r < rows; ++r) {
        // Pending messages run every few rows: the window stays alive, and a
        // long sheet is not slowed down by looking for them at every row.
        if (r % 64 == 1) QCoreApplication::processEvents();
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
        // Progress counts data rows: with rows 4 the total is 3 and r runs from 1 to 3.
        if (progress) progress(handle, rows - 1, r);
    }
}

void ImportIntoGrid(int kind, TGridIo* grid, const QString& fileName, bool intoAllRows,
                    const TDBGridImportASXls::Progress& progress, const TDBGridImportASXls::Status& status) {
    // Kind 1 imports a workbook, kind 2 text; any other kind does nothing. Exceptions escaping the
    // workbook import end in one error message.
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
    // Counts the non-empty cells within the first 1000 rows and 100 columns, 0 without a sheet;
    // refusals are not caught here.
    if (reader == TGridReader::Workbook) {
        const auto sheet = qv::openWorkbookBytes(bytes);
        int cells = 0;
        if (sheet)
            for (int r = 0; r < std::min(sheet->rowCount(), 1000); ++r)
                for (int c = 0; c < std::min(sheet->columnCount(), 100); ++c) cells += sheet->text(r, c).isEmpty() ? 0 : 1;
        return cells;
    }
    // Other readers load into a scratch grid of columns f0 to f9, even ones integer and odd ones
    // text; the result is its final record count.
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
