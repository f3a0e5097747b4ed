// The embedded database a fresh installation starts on, made by the build with
// the console's own creation and loading code, without any window or question.
#pragma once

#include <QString>
#include <QStringList>

namespace qv {

enum class ShippedDatabase {
    Present, // the program folder holds the database already: nothing was done
    Created,
    Failed, // nothing was left behind
};

// Makes Console/inidb/qvipact.db below the program folder when it is absent:
// tables from the scripts, the initial data and the administrator with every
// right, all from the files of that program folder. The database is built
// under another name and renamed into place only when every step succeeded.
// `messages` receives the texts the steps showed.
ShippedDatabase createShippedDatabase(const QString& programFolder, QStringList& messages);

} // namespace qv
