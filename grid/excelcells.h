// Excel's cells as its files keep them, for every workbook reader alike (the
// .xls reader, the .xlsx reader and the bare record stream) and the stream's
// writer: the BIFF record types and the walk over a stream's records, the
// packed RK numbers, and the day numbers with the number formats that make a
// number a date, a time of day, both or a duration.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

namespace qv::excel {

// The BIFF record types the readers and the writer know.
enum Record : quint16 {
    RecFormula = 0x0006,
    RecBof2 = 0x0009, // beginning of file of Excel 2, 3 and 4 streams
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecFont = 0x0031,
    RecContinue = 0x003C,
    RecCodePage = 0x0042,
    RecColInfo = 0x007D,
    RecBoundSheet = 0x0085,
    RecMulRk = 0x00BD,
    RecMulBlank = 0x00BE,
    RecRString = 0x00D6,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecDimensions = 0x0200,
    RecBlank = 0x0201,
    RecNumber = 0x0203,
    RecLabel = 0x0204,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecBof3 = 0x0209,
    RecRk = 0x027E,
    RecBof4 = 0x0409,
    RecFormat = 0x041E,
    RecBof = 0x0809, // Excel 5 and later
};

// One record of a stream: its type and its body inside the stream's bytes.
struct RecordView {
    quint16 type = 0;
    const char* p = nullptr;
    quint32 size = 0;
};

// The record at pos, pos moved past it; false at the stream's end. A record
// whose body runs past the stream is damage (a WorkbookError).
bool nextRecord(const QByteArray& stream, quint32& pos, RecordView& r);

// The number an RK value (BIFF's packed number) holds.
double rkValue(quint32 rk);

// What a number format shows of a number.
enum class NumberKind { Number, Date, Time, DateTime, Duration };

// Read as Excel reads a format's code: its first section; text in quotes,
// after a backslash or "_" / "*", and in brackets (colours, locales,
// conditions) is literal, except the elapsed-time brackets [h], [m] and [s]
// that make a duration; "m" next to an hour or a second is minutes.
NumberKind kindOfFormatCode(QStringView code);
// The formats Excel builds in (those of a Chinese Excel for the local ones),
// which a file names by number only.
NumberKind kindOfBuiltInFormat(int id);

// The number formats a workbook defines (the first definition of a number
// stands), and what each number shows.
class NumberFormats {
public:
    void define(int id, QStringView code) {
        if (!defined_.contains(id)) defined_.insert(id, kindOfFormatCode(code));
    }
    NumberKind kindOf(int id) const { return defined_.value(id, kindOfBuiltInFormat(id)); }

private:
    QHash<int, NumberKind> defined_;
};

// Day numbers count from 1900-01-00 with a 29 February 1900 that never was
// (Excel for Windows), or from 1904-01-01 (Excel for Mac, a workbook's
// date1904).
enum class DateSystem { Days1900, Days1904 };

// A number cell as Excel shows it under a format of that kind, to the second:
// the number; a date (QDate), a time of day (QTime, the day left out), a date
// with its time (QDateTime, a QDate at midnight) or a duration's text
// ("36:30:00"). Days that are in Excel's count but in no calendar (day 0 and
// 29 February 1900 of the 1900 system) read as Excel's texts "1900-01-00" and
// "1900-02-29". A number that is no day Excel shows (negative, past 9999)
// stays a number.
QVariant numberCell(double value, NumberKind kind, DateSystem system);

} // namespace qv::excel
