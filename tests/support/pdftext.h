// The text layer of a PDF as a reader gets it: pdftotext's output, unchanged.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qvtest {

// pdftotext of the file in UTF-8 (with -layout when asked).
inline QString pdfToText(const QString& path, bool layout = false) {
    QProcess p;
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (layout) args << QStringLiteral("-layout");
    p.start(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace qvtest
