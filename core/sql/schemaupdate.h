// The schema-update step of every login: a database made by an earlier
// version of the table scripts gets what the scripts now hold and it lacks,
// compared by name: the indexes, and the columns of its tables (added with
// the definition, default included, the script gives them). A table the
// database lacks is left alone, and nothing is dropped or changed. Nothing is
// written when nothing is missing, so a second run does nothing; a database
// that refuses the writes (read-only) is left as it was.
#pragma once

#include <QString>
#include <QStringList>

class Tdpo_connect;

namespace qv {

// What one table script asks of an existing database.
struct ScriptSchema {
    struct Column {
        QString table, name, definition; // definition: "name type …" as the script writes it
    };
    struct Index {
        QString table, name, statement;
    };
    QList<Column> columns;
    QList<Index> indexes;
};

// The columns and indexes of the table scripts of a folder (see listMatchingFiles).
ScriptSchema readScriptSchema(const QString& scriptFolder);

struct SchemaUpdate {
    QStringList statements; // what was run (or would have been, when it failed)
    QString failure;        // the database's refusal; empty when it worked
};

// Adds what the scripts of scriptFolder hold and the connected database lacks,
// in one writing transaction of its own; a refusal rolls it back and is
// returned, never thrown.
SchemaUpdate updateSchema(Tdpo_connect& conn, const QString& scriptFolder);
SchemaUpdate updateSchema(const QString& connStr, const QString& scriptFolder);

} // namespace qv
