// The record set's filter text, as a window or a user writes it, compiled and
// run over rows of every field kind.
#include "core/records/recordset.h"
#include "fuzz/fuzz_support.h"

namespace {

// One field of each kind and three rows: ordinary values, extremes such as the lowest currency, a
// leap day and negative zero, and a row of mostly unfilled cells whose name holds a backslash, "%"
// and "_".
qv::RecordSetPtr people() {
    auto rs = qv::RecordSet::create({{"id", qv::FieldKind::Integer},
                                     {"name", qv::FieldKind::Text, 20},
                                     {"amount", qv::FieldKind::Currency},
                                     {"born", qv::FieldKind::Date},
                                     {"at", qv::FieldKind::DateTime},
                                     {"active", qv::FieldKind::Boolean},
                                     {"score", qv::FieldKind::Float},
                                     {"big", qv::FieldKind::LargeInt}});
    const QVariantList rows[] = {
        {1, QStringLiteral("Anna"), QStringLiteral("12.5"), QDate(1980, 1, 2),
         QDateTime(QDate(2024, 5, 1), QTime(8, 0)), true, 1.5, Q_INT64_C(9000000000)},
        {2, QStringLiteral("北京机电"), QStringLiteral("-922337203685477.5807"), QDate(2000, 2, 29),
         QVariant(), false, -0.0, Q_INT64_C(-1)},
        {3, QStringLiteral("a\\b%_"), QVariant(), QVariant(), QVariant(), QVariant(), 1e300, 0},
    };
    for (const QVariantList& row : rows) {
        const qv::Bookmark b = rs->appendRow();
        // Invalid entries are skipped, so those cells keep the state a fresh row gives them.
        for (int f = 0; f < row.size(); ++f)
            if (row[f].isValid()) rs->setCellValue(b, f, row[f]);
    }
    return rs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once and shared by every input.
    static const qv::RecordSetPtr rs = people();
    try {
        rs->setFilter(QString::fromUtf8(qvfuzz::bytes(data, size)));
        // Walking the rows makes the compiled filter run against each row.
        for (rs->first(); !rs->eof(); rs->next())
            rs->value(0);
    } catch (const qv::RecordSetError&) {
        // The reader's own refusal is the expected answer to bad text.
    }
    // Clears the filter after every input, refused or not, so the shared record set is unfiltered
    // for the next one.
    rs->setFilter(QString());
    return 0;
}
