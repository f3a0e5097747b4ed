/*
 * Reads and cleans the table scripts. listMatchingFiles picks and orders the script names.
 * folderStatements reads each file as UTF-8 and passes its text to scriptStatements, which splits
 * it at semicolons and cleans each piece with CleanAccessStatement, itself built on ReplaceAll and
 * VarToTrimStr.
 */
#include "core/sql/tablescript.h"

#include "core/sql/dberror.h"
#include "core/utl_public.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

void ReplaceAll(QString& Text, const QString& Old, const QString& New) {
    if (Old.isEmpty()) return;
    if (New.contains(Old)) {
        Text.replace(Old, New, Qt::CaseSensitive);
        return;
    }
    // Repeats because a replacement can form a new occurrence: with Old "aa" and New "a", the text
    // "aaaa" becomes "aa", then "a".
    while (Text.contains(Old, Qt::CaseSensitive))
        Text.replace(Old, New, Qt::CaseSensitive);
}

void CleanAccessStatement(QString& Statement) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = Statement.split(lineBreak);
    for (QString& line : lines) {
        const qsizetype comment = line.indexOf(QLatin1String("--"));
        if (comment >= 0) line.truncate(comment);
    }
    QString text = VarToTrimStr(lines.join(QString()));
    if (text.contains(QLatin1String("dbo."))) ReplaceAll(text, QStringLiteral("dbo."), QStringLiteral(" "));
    Statement = VarToTrimStr(text);
}

namespace qv {

QStringList scriptStatements(const QString& script) {
    QStringList statements;
    const QChar sep = QLatin1Char(';');
    const int count = PartCount(script, sep);
    for (int i = 0; i < count; ++i) {
        QString piece = GetPart(script, sep, i);
        CleanAccessStatement(piece);
        if (!piece.isEmpty()) statements.push_back(piece);
    }
    return statements;
}

QStringList folderStatements(const QString& scriptFolder) {
    QStringList statements;
    for (const QString& script : listMatchingFiles(scriptFolder, QLatin1String(kCreateSqlPattern))) {
        QFile f(QDir(scriptFolder).filePath(script));
        // A file that cannot be opened ends the whole read, and the statements gathered from
        // earlier files go with the exception.
        if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("无法读取表脚本 ") + f.fileName());
        statements << scriptStatements(QString::fromUtf8(f.readAll()));
    }
    return statements;
}

QStringList listMatchingFiles(const QString& folder, const QString& pattern) {
    QDir dir(folder);
    // An empty folder name is refused first, since QDir takes an empty path as the current
    // directory.
    if (folder.isEmpty() || !dir.exists()) return {};
    // The wildcard becomes an anchored expression, so "sql*.txt" must match the whole name, in any
    // letter case.
    const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& name : entries)
        if (match.match(name).hasMatch()) names.push_back(name);
    // Upper-cased comparison, as the original's file system ordered its listings.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Names that are equal when upper-cased fall back to the exact comparison, so "SQL1.txt"
        // comes before "sql1.txt".
        const int folded = a.toUpper().compare(b.toUpper());
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

} // namespace qv
