// Shared set-up of the console tests: a console whose bag names a database and
// a program folder, and a description of a database's tables to compare.
#pragma once

#include "app/console_frm.h"
#include "core/records/QvParameters.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <memory>

namespace qvtest {

// A console on the given database and program folder (by default the shipped
// program tree of the checkout, which holds the scripts and the data files).
inline std::unique_ptr<Tfrm_console> makeConsole(const QString& connStr,
                                                 const QString& programFolder = sourceProgramFolder()) {
    auto console = std::make_unique<Tfrm_console>();
    TQvParameters bag;
    bag.SetParam(QStringLiteral("DBConnStr"), connStr);
    bag.SetParam(QStringLiteral("SvrPath"), QString(programFolder + QLatin1Char('/')));
    console->Setup(bag.GetData());
    return console;
}

// Every user table of a database with its columns as "name kind size", in
// column order, so that two databases can be compared.
inline QMap<QString, QStringList> describeTables(const QString& connStr) {
    Tdpo_connect conn(connStr);
    QMap<QString, QStringList> tables;
    for (const QString& t : conn.GetTableNames()) {
        const qv::RecordSetPtr rows = qv::readSql(conn.GetConnection(), QStringLiteral("select * from ") + t +
                                                                            QStringLiteral(" where 1=0"));
        QStringList columns;
        for (const qv::FieldDef& f : rows->fieldDefs())
            columns
                << QStringLiteral("%1 %2 %3").arg(f.name.toLower(), qv::fieldKindName(f.kind)).arg(f.size);
        tables.insert(t.toLower(), columns);
    }
    return tables;
}

// Copies a folder of the shipped program tree, with its subfolders, into
// another program folder.
inline void copyShippedFolder(const QString& relative, const QString& programFolder) {
    const QString from = sourceProgramFolder() + QLatin1Char('/') + relative + QLatin1Char('/');
    const QString to = programFolder + QLatin1Char('/') + relative + QLatin1Char('/');
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + name, to + name);
    for (const QString& sub : QDir(from).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        copyShippedFolder(relative + QLatin1Char('/') + sub, programFolder);
}

} // namespace qvtest
