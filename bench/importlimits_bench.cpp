// Files made to take an import's memory or time, as a timed tool. Each goes
// through the import window's reading (ImportIntoGrid into an empty staging
// grid), or the preview's for report files, and must be refused, or read,
// within seconds and a few hundred MB;
// beside them, in the same run, the anchor: a workbook of ordinary size.
//  - .xlsx whose shared strings unpack to 200 MB;
//  - .xlsx of 1,000,000 rows of one cell each;
//  - .xlsx whose sheet of blanks unpacks to 1 GB;
//  - a text file of one 200 MB line;
//  - .xls of 65,535 rows (the .xls row limit), dates in one column;
//  - report files (.qvxp) of 200,000 pages, beyond the limit, and of 90,000
//    pages, within it, as the preview's 打开 reads them;
//  - anchor: .xlsx of 60,000 rows of ten cells.
// Each step prints its seconds, its peak memory and how it ended.
//
// Run: taskset -c 0,1 build/bench/importlimits_bench
#include "bench/bench_memory.h"
#include "core/records/podarray.h"
#include "core/ui/services.h"
#include "grid/dbgridqvdata.h"
#include "grid/gridio.h"
#include "grid/gridworkbook.h"
#include "report/qvxReport.h"
#include "report/report_prepared.h"
#include "tests/grid/xlsfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <minizip/zip.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// A package of the given parts, each written in pieces by its maker.
void writePackage(const QString& path, const QList<std::pair<const char*, std::function<void(zipFile)>>>& parts) {
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    for (const auto& [name, write] : parts) {
        zipOpenNewFileInZip64(z, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1);
        write(z);
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

void put(zipFile z, const QByteArray& bytes) {
    zipWriteInFileInZip(z, bytes.constData(), unsigned(bytes.size()));
}

std::function<void(zipFile)> text(const QByteArray& bytes) {
    return [bytes](zipFile z) { put(z, bytes); };
}

const QByteArray Workbook =
    R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const QByteArray Rels =
    R"(<Relationships><Relationship Id="rId1" Type="ws" Target="worksheets/sheet1.xml"/></Relationships>)";

// A staging grid of ten text columns titled c1 … c10.
std::unique_ptr<TDBGridQvData> staging() {
    auto grid = std::make_unique<TDBGridQvData>();
    grid->setInitRecordMode(irmClone);
    qv::FieldDefs defs;
    for (int i = 1; i <= 10; ++i) {
        TColumnQv* c = grid->Columns()->Add();
        c->setFieldName(QStringLiteral("c%1").arg(i));
        c->Title()->setCaption(QStringLiteral("c%1").arg(i));
        c->DataType = ftString;
        defs << qv::FieldDef(QStringLiteral("c%1").arg(i), qv::FieldKind::Text);
    }
    grid->LoadRecordset(qv::toVariant(qv::RecordSet::create(defs)));
    return grid;
}

// Reads the file as the import window does and says how it went.
void step(const char* what, int kind, const QString& path) {
    qv::ScopedScriptedServices boxes;
    boxes->answers = {qv::IdYes};
    auto grid = staging();
    TGridDataIo io(grid.get());
    const long base = benchmem::statusKb("VmRSS:");
    benchmem::resetPeak();
    QElapsedTimer t;
    t.start();
    QString end;
    try {
        grid->SetControlsEnabled(false);
        ImportIntoGrid(kind, &io, path, true, nullptr, nullptr);
        grid->SetControlsEnabled(true);
        end = QStringLiteral("%1 rows").arg(grid->GetRecordCount());
    } catch (const std::exception& e) {
        end = QString::fromUtf8(e.what());
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    for (const auto& m : boxes->messages) end += QStringLiteral(" | ") + QString(m.text).replace(u'\n', u' ');
    std::printf("%-40s %8.3f s  peak %8.1f MB  file %7.2f MB  %s\n", what, seconds,
                double(benchmem::statusKb("VmHWM:") - base) / 1024.0, double(QFile(path).size()) / (1 << 20), qPrintable(end));
    std::fflush(stdout);
}

// A report file of that many pages, each a band of one text, a line and a box.
void writeReportFile(const QString& path, int pages) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<qvprepared version="1" title="收付一览表">
 <paper size="A4" orientation="landscape" left="15" top="12" right="15" bottom="12"/>
 <font family="Noto Sans CJK SC" size="9"/>
 <style id="0" align="right" valign="middle" border="lrb" size="0" bold="0" wrap="0"/>
)");
    const QByteArray page = R"( <page>
  <band kind="data" top="26" height="6">
   <text x="15" y="26" w="40" h="6" style="0" number="12345000" decimals="2">1,234.50</text>
  </band>
  <line x1="15" y1="32" x2="282" y2="32" width="0.2"/>
  <rect x="15" y="12" w="267" h="20" width="0.2"/>
 </page>
)";
    for (int i = 0; i < pages; ++i) f.write(page);
    f.write("</qvprepared>\n");
}

// Opens the report file as the preview's 打开 does and says how it went.
void reportStep(const char* what, const QString& path) {
    qv::ScopedScriptedServices boxes;
    TqvxReport report;
    const long base = benchmem::statusKb("VmRSS:");
    benchmem::resetPeak();
    QElapsedTimer t;
    t.start();
    const bool loaded = report.LoadPreparedReport(path);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    QString end = loaded ? QStringLiteral("%1 pages").arg(report.PageCount()) : QStringLiteral("refused");
    for (const auto& m : boxes->messages) end += QStringLiteral(" | ") + QString(m.text).replace(u'\n', u' ');
    std::printf("%-40s %8.3f s  peak %8.1f MB  file %7.2f MB  %s\n", what, seconds,
                double(benchmem::statusKb("VmHWM:") - base) / 1024.0, double(QFile(path).size()) / (1 << 20), qPrintable(end));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString titles = QStringLiteral("<row><c t=\"inlineStr\"><is><t>c1</t></is></c></row>");

    {
        const QString path = dir.filePath(QStringLiteral("anchor.xlsx"));
        writePackage(path, {{"xl/workbook.xml", text(Workbook)},
                            {"xl/_rels/workbook.xml.rels", text(Rels)},
                            {"xl/worksheets/sheet1.xml", [](zipFile z) {
                                 QByteArray row = "<worksheet><sheetData><row>";
                                 for (int c = 1; c <= 10; ++c)
                                     row += QStringLiteral("<c t=\"inlineStr\"><is><t>c%1</t></is></c>").arg(c).toUtf8();
                                 put(z, row + "</row>");
                                 for (int r = 0; r < 60000; ++r) {
                                     QByteArray line = "<row>";
                                     for (int c = 0; c < 10; ++c)
                                         line += c % 2 ? QByteArray("<c><v>" + QByteArray::number(r * 10 + c) + "</v></c>")
                                                       : QByteArray("<c t=\"inlineStr\"><is><t>客户" +
                                                                    QByteArray::number(r % 5000) + "有限公司</t></is></c>");
                                     put(z, line + "</row>");
                                 }
                                 put(z, "</sheetData></worksheet>");
                             }}});
        step("anchor: .xlsx, 60,000 rows x 10", 1, path);
    }
    {
        const QString path = dir.filePath(QStringLiteral("strings.xlsx"));
        writePackage(path, {{"xl/workbook.xml", text(Workbook)},
                            {"xl/_rels/workbook.xml.rels", text(Rels)},
                            {"xl/sharedStrings.xml", [](zipFile z) {
                                 put(z, "<sst>");
                                 const QByteArray si = "<si><t>" + QByteArray(1000, 'a') + "</t></si>";
                                 for (int i = 0; i < 200 * 1000; ++i) put(z, si);
                                 put(z, "</sst>");
                             }},
                            {"xl/worksheets/sheet1.xml", text("<worksheet><sheetData/></worksheet>")}});
        step(".xlsx, shared strings of 200 MB", 1, path);
    }
    {
        const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
        writePackage(path, {{"xl/workbook.xml", text(Workbook)},
                            {"xl/_rels/workbook.xml.rels", text(Rels)},
                            {"xl/worksheets/sheet1.xml", [&](zipFile z) {
                                 put(z, "<worksheet><sheetData>" + titles.toUtf8());
                                 for (int r = 0; r < 1000000; ++r) put(z, "<row><c><v>1</v></c></row>");
                                 put(z, "</sheetData></worksheet>");
                             }}});
        step(".xlsx, 1,000,000 rows of one cell", 1, path);
    }
    {
        const QString path = dir.filePath(QStringLiteral("blanks.xlsx"));
        writePackage(path, {{"xl/workbook.xml", text(Workbook)},
                            {"xl/_rels/workbook.xml.rels", text(Rels)},
                            {"xl/worksheets/sheet1.xml", [](zipFile z) {
                                 put(z, "<worksheet><sheetData><row>");
                                 const QByteArray blanks = QByteArray("<c/>").repeated(1 << 18);
                                 for (int i = 0; i < 1024; ++i) put(z, blanks);
                                 put(z, "</row></sheetData></worksheet>");
                             }}});
        step(".xlsx, a sheet of blanks of 1 GB", 1, path);
    }
    {
        const QString path = dir.filePath(QStringLiteral("line.txt"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray chunk(1 << 20, 'x');
        for (int i = 0; i < 200; ++i) f.write(chunk);
        f.close();
        step("text, one line of 200 MB", 2, path);
    }
    {
        QList<QVariantList> sheet = {{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")}};
        for (int i = 0; i < 65535; ++i)
            sheet << QVariantList{QStringLiteral("客户%1").arg(i), double(i) * 0.25, QDate(2020, 1, 1).addDays(i % 2000)};
        const QString path = dir.filePath(QStringLiteral("dates.xls"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(xlsfixture::xls(sheet));
        f.close();
        step(".xls, 65,535 rows with dates", 1, path);
    }
    {
        const QString path = dir.filePath(QStringLiteral("huge.qvxp"));
        writeReportFile(path, 200000);
        reportStep(".qvxp, 200,000 pages", path);
        writeReportFile(path, 90000);
        reportStep(".qvxp, 90,000 pages", path);
    }
    return 0;
}
