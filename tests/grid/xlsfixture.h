// A small generator of .xls workbooks (a BIFF8 workbook stream inside a
// compound document) for the import tests and benchmarks, so no fixture has
// to come from elsewhere. Cells are texts, numbers and dates of one sheet.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtEndian>
#include <cstring>
#include <vector>

namespace xlsfixture {

// Writes low byte first whatever the host's byte order, as every multi-byte field here needs.
inline void put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
inline void put32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
// A record is its number and data length as 16-bit fields, then the data.
inline void record(QByteArray& out, quint16 number, const QByteArray& data) {
    put16(out, number);
    put16(out, quint16(data.size()));
    out += data;
}

// The workbook stream of one sheet named "Sheet1" with the given rows; a
// QDate cell is written as a date-formatted number.
inline QByteArray workbookStream(const QList<QVariantList>& rows) {
    QByteArray globals;
    auto bof = [](quint16 type) {
        QByteArray d;
        put16(d, 0x0600);
        put16(d, type);
        put16(d, 0x0DBB);
        put16(d, 0x07CC);
        put32(d, 0);
        put32(d, 6);
        return d;
    };
    record(globals, 0x0809, bof(0x0005));
    QByteArray cp;
    put16(cp, 1200);
    record(globals, 0x0042, cp);
    QByteArray font;
    put16(font, 200);
    put16(font, 0);
    put16(font, 0x7FFF);
    put16(font, 400);
    put16(font, 0);
    font += char(0);
    font += char(0);
    font += char(0);
    font += char(0);
    // The name's length in characters, a flag of 1 and "Arial" at two bytes per character; the 5
    // must match the name.
    font += char(5);
    font += char(1);
    font += QByteArray("A\0r\0i\0a\0l\0", 10);
    for (int i = 0; i < 5; ++i) record(globals, 0x0031, font);
    // Cells use indexes 16 and 17 below, so at least 18 records are needed; 17 alone is given the
    // date format.
    for (int i = 0; i < 18; ++i) {
        QByteArray xf;
        put16(xf, 0);
        put16(xf, i == 17 ? 14 : 0); // 17: a date format
        put16(xf, i < 16 ? 0xFFF5 : 0x0001);
        xf += QByteArray(14, '\0');
        record(globals, 0x00E0, xf);
    }
    // The bound record's data begins after its four-byte header; its first field is a placeholder,
    // filled below with the sheet's offset once the globals are complete.
    const qsizetype sheetOffsetAt = globals.size() + 4;
    QByteArray bound;
    put32(bound, 0);
    bound += char(0);
    bound += char(0);
    bound += char(6);
    bound += char(0);
    bound += "Sheet1";
    record(globals, 0x0085, bound);
    record(globals, 0x000A, QByteArray());
    // Taken after the globals' closing record, so the sheet's records begin exactly here when the
    // two parts are joined on return.
    const quint32 sheetAt = quint32(globals.size());
    qToLittleEndian(sheetAt, globals.data() + sheetOffsetAt);

    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    int cols = 0;
    // Rows of 2 and 3 cells give a dimension of 2 rows by 3 columns.
    for (const QVariantList& r : rows) cols = std::max(cols, int(r.size()));
    QByteArray dim;
    put32(dim, 0);
    put32(dim, quint32(rows.size()));
    put16(dim, 0);
    put16(dim, quint16(cols));
    put16(dim, 0);
    record(sheet, 0x0200, dim);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            // An invalid QVariant writes no record, leaving the cell blank.
            if (!v.isValid()) continue;
            QByteArray d;
            put16(d, quint16(r));
            put16(d, quint16(c));
            if (v.typeId() == QMetaType::QString) {
                const QString s = v.toString();
                // The length counts UTF-16 units; the flag 1 says each is stored as two bytes.
                put16(d, 16);
                put16(d, quint16(s.size()));
                d += char(1);
                d.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
                record(sheet, 0x0204, d);
            } else {
                double n = v.toDouble();
                put16(d, v.typeId() == QMetaType::QDate ? 17 : 16);
                // Dates become days from 1899-12-30, so 1900-01-01 is written as 2.
                if (v.typeId() == QMetaType::QDate) n = double(QDate(1899, 12, 30).daysTo(v.toDate()));
                char b[8];
                std::memcpy(b, &n, 8);
                d.append(b, 8);
                record(sheet, 0x0203, d);
            }
        }
    }
    record(sheet, 0x000A, QByteArray());
    return globals + sheet;
}

// A compound document holding the stream as "Workbook", with the root's
// class id (16 bytes; empty: all zero).
inline QByteArray compoundDocument(QByteArray stream, const QByteArray& classId = QByteArray()) {
    const quint32 Free = 0xFFFFFFFF, End = 0xFFFFFFFE, FatSect = 0xFFFFFFFD, DifSect = 0xFFFFFFFC;
    const quint32 size = quint32(stream.size());
    // At least 4096 bytes, then whole 512-byte sectors: 5000 bytes become 5120, ten sectors.
    if (stream.size() < 4096) stream.append(QByteArray(4096 - stream.size(), '\0'));
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const quint32 ns = quint32(stream.size() / 512);
    quint32 nf = 1, nd = 0;
    // A FAT sector maps 128 sectors, the header names only 109 FAT sectors and a DIF sector 127
    // more; because these sectors need mapping too, the counts rise until they cover themselves.
    // Ten stream sectors give 1+0+1+10 = 12 sectors in all, so one FAT sector settles it at once.
    for (;;) {
        const quint32 total = nf + nd + 1 + ns;
        const quint32 f = (total + 127) / 128;
        const quint32 d = f > 109 ? (f - 109 + 126) / 127 : 0;
        if (f == nf && d == nd) break;
        nf = f;
        nd = d;
    }
    // Sectors run FAT, DIF, directory, stream, the same order they are appended below.
    const quint32 dirSector = nf + nd;
    const quint32 firstStream = dirSector + 1;
    std::vector<quint32> fat(std::size_t(nf) * 128, Free);
    for (quint32 i = 0; i < nf; ++i) fat[i] = FatSect;
    for (quint32 i = 0; i < nd; ++i) fat[nf + i] = DifSect;
    fat[dirSector] = End;
    for (quint32 i = 0; i < ns; ++i) fat[firstStream + i] = i + 1 < ns ? firstStream + i + 1 : End;

    // The header is exactly 512 bytes, so sector n starts at byte 512 × (n + 1).
    QByteArray head;
    head += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    head += QByteArray(16, '\0');
    put16(head, 0x003E);
    put16(head, 0x0003);
    put16(head, 0xFFFE);
    put16(head, 9);
    put16(head, 6);
    head += QByteArray(6, '\0');
    put32(head, 0);
    put32(head, nf);
    put32(head, dirSector);
    put32(head, 0);
    put32(head, 4096);
    put32(head, End);
    put32(head, 0);
    put32(head, nd ? nf : End);
    put32(head, nd);
    for (quint32 i = 0; i < 109; ++i) put32(head, i < nf ? i : Free);

    QByteArray out = head;
    for (quint32 v : fat) put32(out, v);
    // FAT sectors past the header's 109 are listed here, 127 per DIF sector, each sector ending
    // with a link to the next or End.
    for (quint32 d = 0; d < nd; ++d) {
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 fi = 109 + d * 127 + k;
            put32(out, fi < nf ? fi : Free);
        }
        put32(out, d + 1 < nd ? nf + d + 1 : End);
    }
    auto entry = [](const QString& name, quint8 type, quint32 child, const QByteArray& clsid, quint32 start,
                     quint32 sz) {
        QByteArray e(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
        e.append(QByteArray(64 - e.size(), '\0'));
        // Byte length with the terminating zero: "Workbook" gives 18, an empty name 0.
        put16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
        e += char(type);
        e += char(1);
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e += clsid.isEmpty() ? QByteArray(16, '\0') : clsid.left(16);
        put32(e, 0);
        e += QByteArray(16, '\0');
        put32(e, start);
        put32(e, sz);
        put32(e, 0);
        return e;
    };
    // Four 128-byte entries fill the single directory sector; the root's child 1 is the Workbook
    // entry, and the two empty ones only pad the sector.
    out += entry(QStringLiteral("Root Entry"), 5, 1, classId, End, 0);
    // Its size is the length taken before padding.
    out += entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, QByteArray(), firstStream, size);
    out += entry(QString(), 0, 0xFFFFFFFF, QByteArray(), 0, 0);
    out += entry(QString(), 0, 0xFFFFFFFF, QByteArray(), 0, 0);
    out += stream;
    return out;
}

inline QByteArray xls(const QList<QVariantList>& rows, const QByteArray& classId = QByteArray()) {
    return compoundDocument(workbookStream(rows), classId);
}

// The class id bytes of "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
inline QByteArray classIdBytes(quint32 a, quint16 b, quint16 c, const QByteArray& tail8) {
    // The first three groups go little-endian and tail8 follows as given, making 16 bytes when it
    // has eight.
    QByteArray id;
    put32(id, a);
    put16(id, b);
    put16(id, c);
    return id + tail8;
}

} // namespace xlsfixture
