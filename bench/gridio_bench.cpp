// The grid's exports and imports at size, as a timed tool:
//  - export of 1,000,000 rows of ten columns as text and CSV, beside
//    `sqlite3 -csv` writing the same rows from a database file; the Excel
//    record stream holds at most 65,536 rows, so Excel is timed at 65,535
//    rows and given per million rows as well;
//  - import into an empty staging grid of text files of 10,000 and 100,000
//    rows and of .xls workbooks (made by the tests' generator) of 6,000 and
//    60,000 rows (the .xls row limit), with the ratio of the times.
// Memory is reported steady (what stays after the step) and at its peak,
// against the raw data: the size of the rows as `sqlite3 -csv` writes them.
//
// Run: build/bench/gridio_bench [--rows=N]
#include "bench/bench_memory.h"
#include "core/records/podarray.h"
#include "core/text/gbk.h"
#include "core/ui/services.h"
#include "grid/dbgridqvdata.h"
#include "grid/displayformat.h"
#include "grid/gridexport.h"
#include "grid/gridimport.h"
#include "grid/gridworkbook.h"
#include "tests/grid/xlsfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using benchmem::resetPeak;
using benchmem::statusKb;

struct Kind {
    const char* name;
    const char* caption;
    int type;
};
const Kind kKinds[] = {{"rid", "编号", ftInteger},   {"code", "代码", ftString},    {"name", "名称", ftString},
                       {"amount", "金额", ftCurrency}, {"qty", "数量", ftInteger},    {"price", "单价", ftFloat},
                       {"day", "日期", ftDate},       {"remark", "备注", ftString},  {"flag", "标志", ftInteger},
                       {"note", "说明", ftString}};

// A grid of the ten columns over rows made here.
std::unique_ptr<TDBGridQvData> makeGrid(int rows, bool allText = false) {
    auto grid = std::make_unique<TDBGridQvData>();
    grid->setInitRecordMode(irmClone);
    qv::FieldDefs defs;
    for (const Kind& k : kKinds) {
        TColumnQv* c = grid->Columns()->Add();
        c->setFieldName(QString::fromLatin1(k.name));
        c->Title()->setCaption(QString::fromUtf8(k.caption));
        c->DataType = k.type;
        qv::FieldKind kind;
        FieldKindOfType(allText ? ftString : k.type, &kind);
        defs << qv::FieldDef(QString::fromLatin1(k.name), kind);
    }
    auto rs = qv::RecordSet::create(defs);
    rs->reserveRows(rows);
    for (int i = 0; i < rows; ++i) {
        const qv::Bookmark b = rs->appendRow();
        rs->setCellInt(b, 0, i + 1);
        rs->setCellText(b, 1, QStringLiteral("C%1").arg(i, 8, 10, QChar(u'0')).toStdString());
        rs->setCellText(b, 2, QStringLiteral("客户%1有限公司").arg(i % 5000).toStdString());
        rs->setCellCurrency(b, 3, qint64(i % 100000) * 125);
        rs->setCellInt(b, 4, i % 1000);
        rs->setCellDouble(b, 5, (i % 977) * 0.25);
        rs->setCellDate(b, 6, QDate(2020, 1, 1).addDays(i % 2000));
        rs->setCellText(b, 7, "remark text");
        rs->setCellInt(b, 8, i % 2);
        rs->setCellText(b, 9, QStringLiteral("说明%1").arg(i % 97).toStdString());
    }
    rs->first();
    grid->LoadRecordset(qv::toVariant(rs));
    return grid;
}

void sqliteCheck(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The same rows in a database file for `sqlite3 -csv`.
void makeDatabase(const QString& path, const qv::RecordSet& rs) {
    sqlite3* db = nullptr;
    sqliteCheck(sqlite3_open(path.toUtf8().constData(), &db), db);
    sqliteCheck(sqlite3_exec(db,
                             "CREATE TABLE t(rid INTEGER, code TEXT, name TEXT, amount NUMERIC, qty INTEGER, price REAL,"
                             " day TEXT, remark TEXT, flag INTEGER, note TEXT); BEGIN",
                             nullptr, nullptr, nullptr),
                 db);
    sqlite3_stmt* st = nullptr;
    sqliteCheck(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr), db);
    for (int i = 0; i < rs.recordCount(); ++i) {
        const qv::Bookmark b = rs.bookmarkAt(i);
        for (int f = 0; f < 10; ++f) {
            const QByteArray text = qv::editText(rs.cellValue(b, f), rs.fieldDef(f).kind).toUtf8();
            sqlite3_bind_text(st, f + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqliteCheck(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

struct Step {
    double seconds;
    double steadyMB;
    double peakMB;
};

Step measure(const std::function<void()>& work) {
    const long base = statusKb("VmRSS:");
    resetPeak();
    QElapsedTimer t;
    t.start();
    work();
    const double s = double(t.nsecsElapsed()) / 1e9;
    return {s, double(statusKb("VmRSS:") - base) / 1024.0, double(statusKb("VmHWM:") - base) / 1024.0};
}

void report(const char* what, const Step& s, double rawMB) {
    std::printf("%-44s %9.3f s  steady %8.1f MB  peak %8.1f MB  (peak/raw %.2f)\n", what, s.seconds, s.steadyMB,
                s.peakMB, rawMB > 0 ? s.peakMB / rawMB : 0.0);
}

void exportFile(TExportFileType type, TGridIo* io, const QString& path) {
    TExportDialog d(io);
    d.SetExportType(type);
    d.SaveGrid(path);
}

} // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    QCoreApplication app(argc, argv);
    // No box may wait for an answer here; what would be shown is printed.
    qv::ScopedScriptedServices boxes;
    int rows = 1000000;
    for (const QString& a : app.arguments())
        if (a.startsWith(QLatin1String("--rows="))) rows = a.mid(7).toInt();
    QTemporaryDir dir;
    std::printf("gridio_bench: %d rows x 10 columns\n", rows);

    std::unique_ptr<TDBGridQvData> grid;
    report("make the rows (not part of the comparison)", measure([&] { grid = makeGrid(rows); }), 0);
    TGridDataIo io(grid.get());
    const QString db = dir.filePath(QStringLiteral("rows.db"));
    makeDatabase(db, *grid->DataSet());

    const QString csvRaw = dir.filePath(QStringLiteral("sqlite.csv"));
    const Step sq = measure([&] {
        QProcess p;
        p.setStandardOutputFile(csvRaw);
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), db, QStringLiteral("SELECT * FROM t")});
        p.waitForFinished(-1);
    });
    const double rawMB = double(QFileInfo(csvRaw).size()) / 1048576.0;
    std::printf("raw data (sqlite3 -csv output): %.1f MB\n", rawMB);
    std::printf("%-44s %9.3f s  (a separate process)\n", "sqlite3 -csv", sq.seconds);
    const Step txt = measure([&] { exportFile(csText, &io, dir.filePath(QStringLiteral("out.txt"))); });
    report("export text", txt, rawMB);
    const Step csv = measure([&] { exportFile(csCsv, &io, dir.filePath(QStringLiteral("out.csv"))); });
    report("export CSV", csv, rawMB);
    std::printf("text / sqlite3 %.2fx, CSV / sqlite3 %.2fx\n", txt.seconds / sq.seconds, csv.seconds / sq.seconds);

    {
        const int xlsRows = std::min(rows, 65535);
        std::unique_ptr<TDBGridQvData> small = makeGrid(xlsRows);
        TGridDataIo smallIo(small.get());
        const Step x = measure([&] { exportFile(csXls, &smallIo, dir.filePath(QStringLiteral("out.xls"))); });
        report(qPrintable(QStringLiteral("export Excel, %1 rows").arg(xlsRows)), x, 0);
        const double perMillion = x.seconds * 1e6 / xlsRows;
        std::printf("Excel per million rows %.3f s; / sqlite3 (same rows) %.2fx\n", perMillion,
                    perMillion / (sq.seconds * 1e6 / rows));
    }
    grid.reset();

    // Imports into an empty staging grid.
    // The staging rows of a text file are text, as the file is: a money
    // text such as "￥1,249.95" is no number for a currency field.
    auto staging = [](bool allText) { return makeGrid(0, allText); };
    double textTimes[2] = {0, 0};
    const int textRows[2] = {10000, 100000};
    for (int k = 0; k < 2; ++k) {
        const QString path = dir.filePath(QStringLiteral("in%1.txt").arg(k));
        {
            auto src = makeGrid(textRows[k]);
            TGridDataIo srcIo(src.get());
            srcIo.look.titles = false;
            exportFile(csText, &srcIo, path);
        }
        auto g = staging(true);
        TGridDataIo gi(g.get());
        const Step s = measure([&] {
            g->SetControlsEnabled(false);
            ImportIntoGrid(2, &gi, path, true, nullptr, nullptr);
            g->SetControlsEnabled(true);
        });
        textTimes[k] = s.seconds;
        report(qPrintable(QStringLiteral("import text, %1 rows (%2 rows kept)").arg(textRows[k]).arg(g->GetRecordCount())),
               s, 0);
    }
    std::printf("text import: 10x the rows cost %.2fx the time\n", textTimes[1] / textTimes[0]);

    double xlsTimes[2] = {0, 0};
    const int xlsRows[2] = {6000, 60000};
    for (int k = 0; k < 2; ++k) {
        QList<QVariantList> sheet;
        sheet.reserve(xlsRows[k] + 1);
        QVariantList titles;
        for (const Kind& kd : kKinds) titles << QString::fromUtf8(kd.caption);
        sheet << titles;
        for (int i = 0; i < xlsRows[k]; ++i)
            sheet << QVariantList{double(i + 1), QStringLiteral("C%1").arg(i), QStringLiteral("客户%1有限公司").arg(i % 5000),
                                  (i % 100000) * 0.0125, double(i % 1000), (i % 977) * 0.25,
                                  QDate(2020, 1, 1).addDays(i % 2000), QStringLiteral("remark text"), double(i % 2),
                                  QStringLiteral("说明%1").arg(i % 97)};
        const QString path = dir.filePath(QStringLiteral("in%1.xls").arg(k));
        {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(xlsfixture::xls(sheet));
        }
        sheet.clear();
        auto g = staging(false);
        TGridDataIo gi(g.get());
        const Step s = measure([&] {
            g->SetControlsEnabled(false);
            ImportIntoGrid(1, &gi, path, true, nullptr, nullptr);
            g->SetControlsEnabled(true);
        });
        xlsTimes[k] = s.seconds;
        for (const auto& m : boxes->messages) std::printf("box: %s\n", qPrintable(m.text));
        report(qPrintable(QStringLiteral("import .xls, %1 rows (%2 rows kept)").arg(xlsRows[k]).arg(g->GetRecordCount())),
               s, 0);
    }
    std::printf(".xls import: 10x the rows cost %.2fx the time\n", xlsTimes[1] / xlsTimes[0]);
    return 0;
}
