// The prepared pages of a report: a text search over them, and their file
// (".qvxp", UTF-8 XML; the README's section "Report templates" describes it),
// which the preview saves and loads back to print and export like a fresh
// report.
#pragma once

#include "report/report_layout.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace qv::report {

// One place a searched text stands: the page (0-based), the placed text on it
// and the characters of that text.
struct FindHit {
    int page = 0;
    int text = 0;
    int from = 0;
    int length = 0;
};

// Every place the text stands, page by page in placing order. A whole-word hit
// has no letter, digit or "_" right before or after it.
std::vector<FindHit> FindInReport(const LaidOutReport& report, const QString& what, bool wholeWord,
                                  bool caseSensitive);

// The report's file; title is the report's title.
QByteArray WritePreparedReport(const LaidOutReport& report, const QString& title);

struct PreparedReport {
    LaidOutReport report;
    QString title;
};

struct PreparedResult {
    std::optional<PreparedReport> prepared;
    QString error; // one message naming the file, when it is not a report file of ours or is damaged
    bool ok() const { return prepared.has_value(); }
};

// The largest report file read: thousands of pages of any report the
// program prints, far below what would take the machine's memory or minutes
// to read (the same bound as the imports').
inline constexpr qint64 kMaxPreparedBytes = qint64(32) << 20;
// The refusal of a report file beyond that, naming the file.
QString PreparedTooLargeText(const QString& fileName);

// Reads a report file; fileName only names it in the message.
PreparedResult ReadPreparedReport(const QByteArray& bytes, const QString& fileName);

} // namespace qv::report
