/*
 * Turns money_e4 cells into integer counts of ten-thousandths and gives SQL the same reading.
 * cellRaw does the reading, and asRead wraps it as the function that registerReader installs on a
 * handle. moneyAsRead wraps a column in that function on the embedded dialect only, so a statement
 * compares what the reader sees. isTenThousandths and isLegacyMoney sort declared types into new
 * and old money columns.
 */
#include "core/sql/sqlitemoney.h"

#include "core/records/variant.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec_p.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace qv::sqlitemoney {

namespace {

// Only decl is folded to lower case, and only for ASCII letters, so word must be given in lower
// case: "MONEY_E4" matches "money_e4". A null decl never matches.
bool sameWord(const char* decl, const char* word) {
    if (!decl) return false;
    const std::size_t n = std::strlen(word);
    if (std::strlen(decl) != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = decl[i] >= 'A' && decl[i] <= 'Z' ? char(decl[i] + ('a' - 'A')) : decl[i];
        if (c != word[i]) return false;
    }
    return true;
}

// qv_money(x): a money_e4 value as the reader reads it, the count or Null.
void asRead(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (const std::optional<std::int64_t> raw = cellRaw(argv[0]))
        sqlite3_result_int64(ctx, *raw);
    else
        sqlite3_result_null(ctx);
}

} // namespace

bool isTenThousandths(const char* decl) {
    return sameWord(decl, kType);
}

bool isLegacyMoney(const char* decl) {
    // Null, empty and money_e4 declarations are ruled out first, so only another type that
    // kindFromDecl maps to Currency counts as an old money column.
    if (!decl || !*decl || isTenThousandths(decl)) return false;
    return sqlimpl::kindFromDecl(decl).def.kind == FieldKind::Currency;
}

std::optional<std::int64_t> cellRaw(sqlite3_value* v) {
    std::int64_t raw = 0;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        raw = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT: {
        // Only another program writes a double here; it is read as a count too.
        const double d = std::round(sqlite3_value_double(v));
        // NaN fails this test, and the int64 limit becomes 2^63 as a double, so only values
        // strictly inside the int64 range reach the cast.
        if (!(std::fabs(d) < 9223372036854775807.0)) return std::nullopt;
        raw = std::int64_t(d);
        break;
    }
    case SQLITE_TEXT: {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const char* end = p + sqlite3_value_bytes(v);
        // The whole text must be an integer with an optional minus sign: "12.5", " 5" and "+5"
        // stop early or fail, giving nullopt.
        const auto [stop, ec] = std::from_chars(p, end, raw);
        if (ec != std::errc() || stop != end) return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    if (raw > Currency::kMaxRaw || raw < -Currency::kMaxRaw) return std::nullopt;
    return raw;
}

int registerReader(sqlite3* h) {
    return sqlite3_create_function_v2(h, kReadFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, &asRead, nullptr, nullptr, nullptr);
}

} // namespace qv::sqlitemoney

namespace qv {

QString moneyAsRead(const SqlDialect& dialect, const QString& column) {
    if (dialect.kind() != KindEmbedded) return column;
    return QLatin1String(sqlitemoney::kReadFunction) + QLatin1Char('(') + column + QLatin1Char(')');
}

} // namespace qv
