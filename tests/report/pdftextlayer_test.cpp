// The text layer of the PDFs the program writes: what pdftotext reads is what
// was drawn, also for the ideographs whose glyph a CJK radical shares.
#include "core/ui/services.h"
#include "report/pdftextlayer.h"
#include "report/printing.h"
#include "tests/support/pdftext.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A page with each line drawn in the report font, regular and bold.
QByteArray drawPdf(const QStringList& lines) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        QPainter painter(&writer);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPointSize(12);
        int y = 200;
        for (bool bold : {false, true}) {
            font.setBold(bold);
            painter.setFont(font);
            for (const QString& line : lines) painter.drawText(QPointF(100, y += 120), line);
        }
    }
    return buffer.data();
}

struct Read {
    QString text;
    QString errors; // what poppler says about the file's structure
};

Read readBack(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.pdf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(60000);
    return {qvtest::pdfToText(path), QString::fromUtf8(info.readAllStandardError())};
}

} // namespace

// 金 额 一 日 比 页 人 户 见 share their glyphs with radicals (U+2FA6 ⾦, U+2F00
// ⼀, U+2F47 ⽇, U+2F50 ⽐, U+2EDA ⻚, U+2F08 ⼈, U+2F3E ⼾, U+2EC5 ⻅): read back
// they are the ideographs, in both weights, with the file still sound. A
// run of glyphs whose radicals follow one another (written as one range of
// the map) is mended too; digits and Latin letters stay.
TEST(PdfTextLayer, ReadsAsTheIdeographsDrawn) {
    const QStringList cases = {QStringLiteral("应收金额 一 日 比 页 人 户 见 合计 0123 ABC"),
                               // ⼀ ⼁ ⼂ ⼃ ⼄ ⼅ ⼆ ⼇ ⼈ ⼉ ⼊: eleven consecutive radicals.
                               QStringLiteral("一丨丶丿乙亅二亠人儿入")};
    QByteArray pdf = drawPdf(cases);
    ASSERT_TRUE(qv::MendPdfTextLayer(pdf));
    const Read r = readBack(pdf);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
    QStringList lines;
    for (const QString& line : r.text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines << line;
    ASSERT_EQ(lines.size(), 4) << r.text.toStdString();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i].trimmed(), cases[i % 2]) << i;
    for (QChar c : r.text) EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) << r.text.toStdString();
    // Mended once, there is nothing left to mend.
    EXPECT_FALSE(qv::MendPdfTextLayer(pdf));
}

// What is not a PDF of Qt's, or has no radical in its text, stays as it was.
TEST(PdfTextLayer, LeavesOtherFilesAlone) {
    const QByteArray latin = drawPdf({QStringLiteral("Invoice 42")});
    for (QByteArray bytes : {QByteArray("not a pdf"), QByteArray(), latin, latin.left(latin.size() / 2)}) {
        const QByteArray before = bytes;
        EXPECT_FALSE(qv::MendPdfTextLayer(bytes));
        EXPECT_EQ(bytes, before);
    }
    QTemporaryDir dir;
    EXPECT_FALSE(qv::MendPdfTextLayerFile(dir.filePath(QStringLiteral("missing.pdf"))));
}

// The print service's PDF (what the tests read as printed paper) is mended too.
TEST(PdfTextLayer, PrintedFilesAreMended) {
    qv::ScopedScriptedServices ui;
    qv::ScopedScriptedPrinting printing;
    QTemporaryDir dir;
    printing->printFolder = dir.path();
    qv::PrintJob job;
    job.pageCount = 1;
    job.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    job.paintPage = [](QPainter& p, int) {
        p.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 12));
        p.drawText(QPointF(100, 100), QStringLiteral("金额 一"));
    };
    ASSERT_EQ(qv::printService().print(job), qv::PrintResult::Printed);
    EXPECT_EQ(qvtest::pdfToText(printing->printJobs[0].file).trimmed(), QStringLiteral("金额 一"));
}
