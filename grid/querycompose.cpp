#include "grid/querycompose.h"

#include "core/records/variant.h"
#include "core/sql/sqlbind.h"
#include "core/text/textorder.h"
#include "grid/columnqv.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <vector>

namespace qv {

namespace {

enum class Zone : unsigned char { Code, Literal, Identifier, Comment };

// The zone of every character of an SQL text: plain code, inside a quoted
// literal or name (quotes included), or inside a comment.
std::vector<Zone> sqlZones(const QString& text) {
    std::vector<Zone> zones(std::size_t(text.size()), Zone::Code);
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto mark = [&](qsizetype from, qsizetype to, Zone z) {
        for (qsizetype k = from; k < to && k < n; ++k)
            zones[std::size_t(k)] = z;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const Zone z = c == u'\'' ? Zone::Literal : Zone::Identifier;
            qsizetype j = i + 1;
            while (j < n) {
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            mark(i, j + 1, z);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            qsizetype j = text.indexOf(u'\n', i);
            if (j < 0) j = n;
            mark(i, j, Zone::Comment);
            i = j;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            qsizetype j = text.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            mark(i, j, Zone::Comment);
            i = j;
        } else {
            ++i;
        }
    }
    return zones;
}

// Replaces each occurrence of macro (any letter case) by what `with` returns
// for its zone; an occurrence `with` declines (nullopt-like: keep == true) stays.
template <typename With> QString replaceByZone(const QString& text, const QString& macro, With with) {
    if (macro.isEmpty() || !text.contains(macro, Qt::CaseInsensitive)) return text;
    const std::vector<Zone> zones = sqlZones(text);
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(macro, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(macro, from, Qt::CaseInsensitive)) {
        out += QStringView(text).mid(from, at - from);
        bool keep = false;
        const QString replacement = with(zones[std::size_t(at)], keep);
        out += keep ? text.mid(at, macro.size()) : replacement;
        from = at + macro.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString withoutNul(QString text) {
    return text.remove(QChar(u'\0'));
}

// A value that may stand in code: a plain decimal number. A negative one is
// bracketed so that a minus in front of it cannot make a comment marker.
bool numberInCode(const QString& value, QString* code) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString t = value.trimmed();
    if (!number.match(t).hasMatch()) return false;
    // A number no double holds is refused by the server in its own words.
    bool ok = false;
    if (!std::isfinite(QLocale::c().toDouble(t, &ok)) || !ok) return false;
    if (t.startsWith(u'+')) t.remove(0, 1);
    *code = t.startsWith(u'-') ? u'(' + t + u')' : t;
    return true;
}

bool isStringColumn(const TColumnQv* c) {
    return c->DataType == ftString || c->DataType == ftWideString;
}

} // namespace

QString noMatchCondition() {
    return QStringLiteral("1=0");
}

QString paramText(const QVariant& value) {
    if (isEmptyValue(value)) return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Currency>()) return value.value<Currency>().toString();
    return value.toString();
}

QString sqlLiteralBody(const QString& text) {
    QString body = withoutNul(text);
    body.replace(u'\'', QStringLiteral("''"));
    return body;
}

QString sqlLiteral(const QString& text) {
    return QLatin1Char('\'') + sqlLiteralBody(text) + QLatin1Char('\'');
}

QString activeCondition(const QString& queryWhere, const QVariant& value, bool money) {
    static const QString macro = QStringLiteral("$Columnparam");
    const QString text = withoutNul(paramText(value));
    QString number;
    bool isNumber = numberInCode(text, &number);
    if (money) {
        // The amount rounded to four decimals, exactly, in the form each
        // database's dialect turns into what its money columns hold.
        const std::optional<Currency> amount = Currency::fromString(text);
        isNumber = amount.has_value();
        if (amount)
            number = QStringLiteral("CAST(") + amount->toString() + QStringLiteral(" AS numeric(19,4))");
    }
    bool refused = false;
    const QString result = replaceByZone(queryWhere, macro, [&](Zone zone, bool&) -> QString {
        switch (zone) {
        case Zone::Literal:
            return sqlLiteralBody(text);
        case Zone::Identifier:
            return QString(text).replace(u'"', QStringLiteral("\"\""));
        case Zone::Comment:
            return QString();
        case Zone::Code:
            break;
        }
        if (!isNumber) refused = true;
        return number;
    });
    return refused ? noMatchCondition() : result;
}

QString replaceMacro(const QString& text, const QString& macro, const QString& replacement) {
    return replaceByZone(text, macro, [&](Zone zone, bool& keep) {
        keep = zone != Zone::Code;
        return replacement;
    });
}

QString selectList(const TDBGridColumnsQv& columns, bool cloneMode) {
    QString list;
    auto item = [&](const QString& text) {
        if (!list.isEmpty()) list += u',';
        list += text;
    };
    for (int i = 0; i < columns.Count(); ++i) {
        const TColumnQv* c = columns[i];
        switch (c->ColumnType) {
        case ctCombination:
        case ctExtension:
            break;
        case ctCheck:
        case ctSequence: {
            if (!cloneMode) break;
            QString expr = c->SqlField;
            if (expr.isEmpty()) {
                for (int k = 0; k < columns.Count() && expr.isEmpty(); ++k)
                    if (isStringColumn(columns[k]) && !columns[k]->SqlField.isEmpty())
                        expr = columns[k]->SqlField;
                if (expr.isEmpty()) expr = columns[columns.Count() - 1]->SqlField;
            }
            item(u' ' + expr + QStringLiteral(" AS ") + c->FieldName());
            break;
        }
        // A computed column is written in the alias form both databases read;
        // "name = expression" would be a comparison there.
        case ctComputed:
        default:
            item(c->SqlField + QStringLiteral(" AS ") + c->FieldName());
            break;
        }
    }
    return list;
}

QString conditionText(const TDBGridColumnsQv& columns, const QString& blurText, const QString& fixedWhere) {
    QString text;
    for (int i = 0; i < columns.Count(); ++i) {
        const TColumnQv* c = columns[i];
        if (c->QueryWhere.isEmpty() || c->ActiveWhere.isEmpty()) continue;
        // A value pasted into a condition is held to the search text's limit:
        // a longer one is nothing an operator types, and a like pattern that
        // long is refused by the databases in their own words.
        checkSearchText(c->ActiveParam);
        if (!text.isEmpty()) text += QStringLiteral(" AND");
        text += u' ' + c->ActiveWhere;
    }
    if (!blurText.isEmpty()) {
        // Every term compares its expression as text, so the search also runs
        // over number columns on PostgreSQL; a backslash in the search text is
        // an ordinary character on both databases.
        checkSearchText(blurText);
        const QString pattern = likePatternText(sqlLiteralBody(blurText));
        QString terms;
        for (int i = 0; i < columns.Count(); ++i) {
            const TColumnQv* c = columns[i];
            if (!isStringColumn(c) || c->SqlField.isEmpty()) continue;
            if (!terms.isEmpty()) terms += QStringLiteral(" or ");
            terms += QStringLiteral("CAST(") + c->SqlField + QStringLiteral(" AS TEXT) like '%") + pattern +
                     QStringLiteral("%'") + QLatin1String(kLikeEscape);
        }
        // The terms are bracketed whenever anything is joined to them, so a
        // fixed condition holds for every term.
        if (!terms.isEmpty()) {
            if (!text.isEmpty())
                text += QStringLiteral(" and (") + terms + u')';
            else if (!fixedWhere.isEmpty())
                text = u'(' + terms + u')';
            else
                text = terms;
        }
    }
    if (!fixedWhere.isEmpty())
        text = text.isEmpty() ? fixedWhere : text + QStringLiteral(" AND ") + fixedWhere;
    return text.isEmpty() ? QString() : QStringLiteral(" WHERE ") + text;
}

QString orderText(const TDBGridColumnsQv& columns) {
    QString text;
    for (int i = 0; i < columns.Count(); ++i) {
        const TColumnQv* c = columns[i];
        if ((c->OrderFlag != 1 && c->OrderFlag != 2) || c->SqlField.isEmpty()) continue;
        if (!text.isEmpty()) text += u',';
        const bool descending = c->OrderFlag == 1;
        // Text columns in the program's text order, the order the list's own
        // sort gives them, on either database.
        if (isStringColumn(c) || c->DataType == ftMemo)
            text += u' ' + textOrderTerm(c->SqlField, descending);
        else
            text += u' ' + c->SqlField + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    return text.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + text;
}

QString composeSql(const QString& sqlTemplate, const TDBGridColumnsQv& columns, const QString& blurText,
                   const QString& fixedWhere, bool cloneMode) {
    QString sql = replaceMacro(sqlTemplate, QStringLiteral("$Columns"), selectList(columns, cloneMode));
    sql = replaceMacro(sql, QStringLiteral("$Wherestr"), conditionText(columns, blurText, fixedWhere));
    return replaceMacro(sql, QStringLiteral("$Orderby"), orderText(columns));
}

QString sortText(const TDBGridColumnsQv& columns) {
    QString text;
    for (int i = 0; i < columns.Count(); ++i) {
        const TColumnQv* c = columns[i];
        if ((c->OrderFlag != 1 && c->OrderFlag != 2) || c->DataType == ftBlob) continue;
        if (!text.isEmpty()) text += u',';
        text +=
            c->FieldName() + u' ' + (c->OrderFlag == 2 ? QStringLiteral(" ASC ") : QStringLiteral(" DESC "));
    }
    return text;
}

} // namespace qv
