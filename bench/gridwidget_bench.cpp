// The list grid widget: opening 100,000 rows with the first screen painted,
// and painting one page of rows at 1,000 and at 1,000,000 rows (which should
// cost the same: nothing in the headers, the model or the strip is per row),
// with text cells, money lines, and two lookup columns whose keys name rows
// of a record set as large as the grid's (each cell finds its row through the
// lookup field's index).
//
// Run: build/bench/gridwidget_bench [--benchmark_filter=…]  (offscreen unless a display is set)
#include "core/records/podarray.h"
#include "grid/dbgridqv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

QByteArray definition(bool lookups = false) {
    auto column = [](const char* name, const char* type, const char* extra) {
        return QStringLiteral("<column><name>%1</name><label>组|%1</label><datatype>%2</datatype>"
                              "<width>110</width><field>t.%1</field>%3</column>")
            .arg(QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(extra));
    };
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><grid><columns>") +
            column("code", "字符", "<length>20</length>") + column("name", "字符", "<length>40</length>") +
            column("rate", "浮点", "<dispprecision>2</dispprecision>") +
            column("amount", "货币", "<dispprecision>2</dispprecision><sumflag>合计</sumflag>") +
            column("day", "日期", "") +
            (lookups ? column("compid", "整形", "") + column("company", "字符", "<length>40</length>") +
                           column("city", "字符", "<length>20</length>")
                     : QString()) +
            QStringLiteral("</columns><queryview><sqlstring>select $Columns from t</sqlstring>"
                           "<usesumrow>真</usesumrow></queryview></grid>"))
        .toUtf8();
}

qv::RecordSetPtr makeRows(int n, bool keys = false) {
    using qv::FieldDef;
    using qv::FieldKind;
    qv::FieldDefs defs{FieldDef(QStringLiteral("code"), FieldKind::Text, 20),
                       FieldDef(QStringLiteral("name"), FieldKind::Text, 40),
                       FieldDef(QStringLiteral("rate"), FieldKind::Float),
                       FieldDef(QStringLiteral("amount"), FieldKind::Currency),
                       FieldDef(QStringLiteral("day"), FieldKind::DateTime)};
    if (keys) defs << FieldDef(QStringLiteral("compid"), FieldKind::Integer);
    auto rs = qv::RecordSet::create(defs);
    rs->reserveRows(n);
    for (int i = 0; i < n; ++i) {
        const qv::Bookmark b = rs->appendRow();
        rs->setCellText(b, 0, "HT-000123");
        rs->setCellText(b, 1, "北京华联商贸有限公司");
        rs->setCellDouble(b, 2, i * 0.25);
        rs->setCellCurrency(b, 3, qint64(i) * 1234567);
        rs->setCellDateTime(b, 4, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        // Keys spread over the whole lookup set, not in its order.
        if (keys) rs->setCellInt(b, 5, qint64(i) * 7919 % n + 1);
    }
    rs->first();
    return rs;
}

// n companies, rid 1 … n, in an order of their own.
qv::RecordSetPtr makeCompanies(int n) {
    using qv::FieldDef;
    using qv::FieldKind;
    auto rs = qv::RecordSet::create({FieldDef(QStringLiteral("rid"), FieldKind::Integer),
                                     FieldDef(QStringLiteral("hname"), FieldKind::Text, 40),
                                     FieldDef(QStringLiteral("city"), FieldKind::Text, 20)});
    rs->reserveRows(n);
    for (int i = n; i >= 1; --i) {
        const qv::Bookmark b = rs->appendRow();
        rs->setCellInt(b, 0, i);
        rs->setCellValue(b, 1, QStringLiteral("华东第%1贸易公司").arg(i));
        rs->setCellText(b, 2, "上海");
    }
    rs->first();
    return rs;
}

std::unique_ptr<TDBGridQv> makeGrid(bool money, bool lookups = false) {
    auto grid = std::make_unique<TDBGridQv>();
    grid->resize(900, 600);
    grid->LoadGridDefinition(definition(lookups));
    grid->set_UseMultiTitle(true);
    grid->setCurrencyDraw(money);
    grid->show();
    QApplication::processEvents();
    return grid;
}

// Paints what the window shows (viewport, headers, strip) into an image.
void paintScreen(TDBGridQv& grid, QImage& image) {
    QPainter p(&image);
    grid.render(&p);
}

void BM_OpenFirstScreen(benchmark::State& state) {
    const int n = int(state.range(0));
    QImage image(900, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = makeGrid(false);
        auto rows = makeRows(n);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        grid->ClearData();
        grid->LoadRecordset(qv::toVariant(rows));
        grid->SetViewEmpty(false);
        const qint64 loaded = clock.nsecsElapsed();
        QApplication::processEvents();
        const qint64 laidOut = clock.nsecsElapsed();
        paintScreen(*grid, image);
        const qint64 painted = clock.nsecsElapsed();
        state.PauseTiming();
        state.counters["load_ms"] = double(loaded) / 1e6;
        state.counters["layout_ms"] = double(laidOut - loaded) / 1e6;
        state.counters["paint_ms"] = double(painted - laidOut) / 1e6;
        grid.reset();
        rows.reset();
        state.ResumeTiming();
    }
    state.SetLabel("rows loaded, laid out and the first screen painted");
}
BENCHMARK(BM_OpenFirstScreen)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PaintPage(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool money = state.range(1) != 0;
    auto grid = makeGrid(money);
    grid->LoadRecordset(qv::toVariant(makeRows(n)));
    grid->SetViewEmpty(false);
    grid->SetCurrentRecNo(n / 2);
    QApplication::processEvents();
    QImage image(900, 600, QImage::Format_RGB32);
    for (auto _ : state)
        paintScreen(*grid, image);
    state.SetLabel(money ? "one screen, money lines" : "one screen, text cells");
}
BENCHMARK(BM_PaintPage)
    ->Args({1000, 0})
    ->Args({1000000, 0})
    ->Args({1000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_PaintLookupPage(benchmark::State& state) {
    const int n = int(state.range(0));
    const qv::RecordSetPtr companies = makeCompanies(n);
    auto grid = makeGrid(false, true);
    grid->Data()->AddLookupField(QStringLiteral("company"), qv::LookupDef{"compid", companies, "rid", "hname"});
    grid->Data()->AddLookupField(QStringLiteral("city"), qv::LookupDef{"compid", companies, "rid", "city"});
    grid->LoadRecordset(qv::toVariant(makeRows(n, true)));
    grid->SetViewEmpty(false);
    grid->SetCurrentRecNo(n / 2);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum()); // the lookup columns in sight
    QApplication::processEvents();
    QImage image(900, 600, QImage::Format_RGB32);
    // The first page builds the lookup index once; the pages after it only read it.
    QElapsedTimer clock;
    clock.start();
    paintScreen(*grid, image);
    const double first = double(clock.nsecsElapsed()) / 1e6;
    for (auto _ : state)
        paintScreen(*grid, image);
    state.counters["first_page_ms"] = first;
    state.SetLabel("one screen, two lookup columns");
}
BENCHMARK(BM_PaintLookupPage)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
