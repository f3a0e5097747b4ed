// The text layer of the PDFs the report tests write, as pdftotext reads it.
#pragma once

#include <QProcess>
#include <QString>

namespace reporttest {

// The text layer of a PDF as pdftotext reads it, folded: NFKC, and the
// characters the PDF's text layer names by another code point of the same
// glyph (CJK radicals, a traditional form) turned into the simplified ones,
// and without blanks, which pdftotext drops or keeps between Chinese text and
// digits as its layout guess goes.
inline QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    QString s = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    static const QString radicals = QStringLiteral("⻅见⻉贝⻋车⻓长⻔门⻘青⻙韦⻚页⻛风⻜飞⻝食⻢马⻥鱼⻦鸟⻩黄⻬齐⻮齿⻰龙⻳龟⺠民戶户");
    for (qsizetype i = 0; i + 1 < radicals.size(); i += 2) s.replace(radicals.at(i), radicals.at(i + 1));
    return s.remove(QLatin1Char(' '));
}

} // namespace reporttest
