// Internal to the statement runners of the dialects (core/sql/sqlexec.cpp,
// core/sql/sqldialect_*.cpp): values as the native interfaces take them, and the
// field definitions of a result.
#pragma once

#include "core/records/recordset.h"
#include "core/sql/sqlexec.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

namespace qv::sqlimpl {

QString oneStatementMessage();

struct NativeValue {
    enum Kind { Null, Int, Double, Text, Blob } kind = Null;
    qint64 i = 0;
    double d = 0;
    QByteArray bytes; // Text: UTF-8; Blob: the bytes
};
// Unassigned, Null and typed nulls: Null; text always text (empty included);
// dates and times as ISO text; money as exact decimal text.
NativeValue toNative(const QVariant& v);

// A placeholder name without its ":", "@" or "$", lower-cased.
QString bareName(QStringView name);

// The values of a statement's parameters by placeholder. The lower-cased
// names are kept in one buffer and a placeholder is lowered on the stack, so a
// statement's binding allocates no text per parameter.
class ParamLookup {
public:
    explicit ParamLookup(const SqlParams& params);
    ParamLookup(const ParamLookup&) = delete;
    ParamLookup& operator=(const ParamLookup&) = delete;
    // The value of a placeholder (its UTF-8 name, with or without its
    // prefix); unassigned when none was given.
    QVariant value(QStringView placeholder) const;
    QVariant value(const char* placeholder) const;

private:
    const QVariant* find(QStringView bareLower) const;
    QString names_;
    QHash<QStringView, const QVariant*> index_;
};

// Whether the values are given in the placeholders' order, each under its
// placeholder's name (`names`: bare, lower-cased ASCII, by position): then
// each value binds at its position as ParamLookup would find it, without a
// lookup.
bool paramsInOrder(const SqlParams& params, const QStringList& names);

// A hash of a statement's text that reads its length, head and tail only:
// the texts run again are long and differ near their start, and equal hashes
// are told apart by the whole text.
std::size_t statementHash(QStringView sql);

// Field names must be unique (ignoring case) in a record set; a repeated
// column name ("a.rid, b.rid") gets a number.
void makeUnique(FieldDefs& defs);

// The kind of a declared column type (SQLite's text of the CREATE TABLE).
struct DeclInfo {
    bool known = false;
    bool tenThousandths = false; // money kept as a count of ten-thousandths (core/sql/sqlitemoney.h)
    FieldDef def;
};
DeclInfo kindFromDecl(const char* decl);

// The end of reading a result: cursor on the first row, memory settled.
void settle(RecordSet& r);

} // namespace qv::sqlimpl
