// The SQL of a list: the definition's template with "$Columns", "$Wherestr"
// and "$Orderby" replaced from the columns and the window's conditions, and a
// column's condition template with "$Columnparam" replaced by a value.
//
// A value never changes the statement: inside a quoted literal of the
// template it is written with its quotes doubled; outside one it must read as
// a number, or the condition matches nothing. The macros of the template are
// replaced only outside literals, so a value that spells a macro stays text.
#pragma once

#include <QString>
#include <QVariant>

class TDBGridColumnsQv;

namespace qv {

// The condition that never holds, standing for a value that cannot be used.
QString noMatchCondition();
// The text of a value as conditions and conversions read it: empty for Null and unassigned, dates as
// "yyyy-MM-dd", date-times as "yyyy-MM-dd HH:mm:ss", money exactly.
QString paramText(const QVariant& value);
// The body of a single-quoted SQL literal holding text: quotes doubled.
QString sqlLiteralBody(const QString& text);
// A single-quoted SQL literal holding text.
QString sqlLiteral(const QString& text);
// template with every "$Columnparam" (any letter case) replaced by value. A
// money column's amount outside a literal is written as
// CAST(amount AS numeric(19,4)), exact to four decimals on both databases; an
// amount beyond the money range matches nothing.
QString activeCondition(const QString& queryWhere, const QVariant& value, bool money = false);
// text with every occurrence of macro (any letter case) outside quoted
// literals, quoted names and comments replaced by replacement.
QString replaceMacro(const QString& text, const QString& macro, const QString& replacement);

// The parts of the composition.
QString selectList(const TDBGridColumnsQv& columns, bool cloneMode);
QString conditionText(const TDBGridColumnsQv& columns, const QString& blurText, const QString& fixedWhere);
QString orderText(const TDBGridColumnsQv& columns);
QString composeSql(const QString& sqlTemplate, const TDBGridColumnsQv& columns, const QString& blurText,
                   const QString& fixedWhere, bool cloneMode);
// The local sort text of the grid's rows ("name  ASC ,other  DESC ").
QString sortText(const TDBGridColumnsQv& columns);

} // namespace qv
