/*
 * Unpacks Excel cells for the workbook readers. nextRecord walks a BIFF stream one record at a
 * time, and rkValue unpacks RK numbers. kindOfFormatCode and kindOfBuiltInFormat decide from a
 * format's code or built-in id whether a number shows as a date, a time, both or a duration.
 * numberCell then turns a cell's number and that kind into the value the grid shows, using the
 * workbook's date system.
 */
#include "grid/excelcells.h"

#include "grid/workbookcells.h"

#include <QDateTime>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace qv::excel {

bool nextRecord(const QByteArray& stream, quint32& pos, RecordView& r) {
    // Each record has a 4-byte header: a little-endian type, then a body size. The sums are
    // widened to 64 bits so a pos near the 32-bit limit cannot wrap and pass the check.
    if (quint64(pos) + 4 > quint64(stream.size())) return false;
    r.type = qFromLittleEndian<quint16>(stream.constData() + pos);
    r.size = qFromLittleEndian<quint16>(stream.constData() + pos + 2);
    // A header that fits but whose stated body runs past the stream's end goes to workbookDamaged
    // instead of yielding a view beyond the bytes.
    if (quint64(pos) + 4 + r.size > quint64(stream.size())) workbookDamaged();
    r.p = stream.constData() + pos + 4;
    // pos moves past header and body, so the next call reads the following record; r.p points into
    // stream, so the view is good only while stream lives unchanged.
    pos += 4 + r.size;
    return true;
}

double rkValue(quint32 rk) {
    double v;
    // Bit 1 set means the upper 30 bits are a signed integer; the arithmetic shift keeps its sign,
    // so an rk of 0xFFFFFFFE gives -1.
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        // Otherwise the upper 30 bits are the high bits of an IEEE double whose low 34 bits are
        // zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    // Bit 0 set divides the result by 100, so an integer 12345 with both flag bits gives 123.45.
    return (rk & 1) ? v / 100.0 : v;
}

NumberKind kindOfFormatCode(QStringView code) {
    // The date and time letters in order, one per run ("yyyy" is one y).
    std::vector<char16_t> units;
    char16_t run = 0; // the letter of the run the last character belongs to
    bool elapsed = false;
    auto startsWith = [&](qsizetype i, QLatin1String word) {
        return code.mid(i).startsWith(word, Qt::CaseInsensitive);
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = code[i].toLower().unicode();
        // run is reset on every character and set again only by a date letter, so "yyyy" counts as
        // one y but "y-y" counts two, and a quoted or skipped stretch breaks a run.
        const char16_t before = std::exchange(run, 0);
        if (c == u';') break;
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0) break;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0) break;
            const QStringView inside = code.mid(i + 1, close - i - 1);
            const QChar first = inside.isEmpty() ? QChar() : inside.front().toLower();
            // Only a bracket holding one letter h, m or s, repeated or not, is elapsed time:
            // "[hh]" gives a duration, while "[Red]" or "[$-409]" are passed over as literal.
            if (first == u'h' || first == u'm' || first == u's') {
                bool same = true;
                for (QChar ch : inside) same = same && ch.toLower() == first;
                if (same) {
                    elapsed = true;
                    units.push_back(first.unicode());
                }
            }
            i = close;
        } else if (startsWith(i, QLatin1String("am/pm"))) {
            // AM/PM markers are skipped whole, so their "m" is never taken for a month or minute;
            // the loop's ++i covers the last character.
            i += 4;
        } else if (startsWith(i, QLatin1String("a/p"))) {
            i += 2;
        } else if (startsWith(i, QLatin1String("general"))) {
            i += 6;
        } else if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') {
            if (c != before) units.push_back(c);
            run = c;
        }
    }
    if (elapsed) return NumberKind::Duration;
    bool date = false, time = false;
    // Examples: "yyyy-mm-dd" gives units y, m, d and m counts as a month, so Date; "h:mm:ss" gives
    // h, m, s and m follows h, so Time; "mm:ss" gives m before s, so Time.
    for (std::size_t k = 0; k < units.size(); ++k) {
        switch (units[k]) {
        case u'y':
        case u'd':
            date = true;
            break;
        case u'h':
        case u's':
            time = true;
            break;
        default: // "m": minutes after an hour or before a second, else the month
            if ((k > 0 && units[k - 1] == u'h') || (k + 1 < units.size() && units[k + 1] == u's'))
                time = true;
            else
                date = true;
        }
    }
    if (date && time) return NumberKind::DateTime;
    if (date) return NumberKind::Date;
    if (time) return NumberKind::Time;
    return NumberKind::Number;
}

NumberKind kindOfBuiltInFormat(int id) {
    // Any id not listed reads as a plain number. NumberFormats::kindOf comes here only for ids the
    // workbook has not defined itself.
    switch (id) {
    case 14: case 15: case 16: case 17:                   // m-d-yy, d-mmm-yy, d-mmm, mmm-yy
    case 27: case 28: case 29: case 30: case 31: case 36: // yyyy"年"m"月" and the other dates
    case 50: case 51: case 52: case 53: case 54: case 57: case 58:
        return NumberKind::Date;
    case 18: case 19: case 20: case 21:                   // h:mm AM/PM, h:mm:ss AM/PM, h:mm, h:mm:ss
    case 32: case 33: case 34: case 35:                   // h"时"mm"分" and the other times
    case 45: case 47:                                     // mm:ss, mmss.0
    case 55: case 56:
        return NumberKind::Time;
    case 22: // m/d/yy h:mm
        return NumberKind::DateTime;
    case 46: // [h]:mm:ss
        return NumberKind::Duration;
    default:
        return NumberKind::Number;
    }
}

QVariant numberCell(double value, NumberKind kind, DateSystem system) {
    // Plain numbers, non-finite, negative and too-large values come back unchanged as the double.
    if (kind == NumberKind::Number || !std::isfinite(value) || value < 0 || value >= 2958466) return value;
    // Rounding to whole seconds first means 0.9999999 becomes 86400 seconds: midnight of the next
    // day, not 23:59:59 of this one.
    const qint64 seconds = std::llround(value * 86400.0);
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    if (kind == NumberKind::Time) return time;
    // Hours are not wrapped at 24: 1.5208333 days is 131400 seconds and gives "36:30:00".
    if (kind == NumberKind::Duration)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
            .arg(seconds % 60, 2, 10, QChar(u'0'));
    const qint64 days = seconds / 86400;
    QString missing; // a day of Excel's count that no calendar has
    QDate date;
    if (system == DateSystem::Days1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 0) {
        missing = QStringLiteral("1900-01-00");
    } else if (days == 60) {
        missing = QStringLiteral("1900-02-29");
    } else {
        // Day 1 is 1900-01-01, counted from 1899-12-31. Past the phantom day 60 the count is one
        // ahead, so it starts from 1899-12-30 and day 61 lands on 1900-03-01.
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    // A date past year 9999 stays a number. The missing-day cases leave date invalid, so they
    // never take this path.
    if (date.isValid() && date.year() > 9999) return value;
    if (kind == NumberKind::Date) return missing.isEmpty() ? QVariant(date) : QVariant(missing);
    if (!missing.isEmpty())
        return time == QTime(0, 0) ? missing : missing + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    // Example: 1.5 under the 1900 system with kind DateTime gives days 1 and time 12:00:00, so
    // 1900-01-01 12:00:00 passed through dateValue.
    return dateValue(QDateTime(date, time));
}

} // namespace qv::excel
