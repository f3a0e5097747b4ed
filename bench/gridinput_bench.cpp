// The list grid under the keyboard and the wheel: one Down and one wheel notch
// at 1,000 and at 1,000,000 rows, which should cost the same (nothing a move
// does is per row). Each step is timed with the repaint it asks for, and
// before timing each benchmark checks that a step moves the current row and
// is drawn, so the figures are those of a move the operator sees.
//
// Run: build/bench/gridinput_bench  (offscreen unless a display is set)
#include "core/records/podarray.h"
#include "grid/dbgridqv.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

QByteArray definition() {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><grid><columns>"
                             "<column><name>code</name><label>编号</label><datatype>字符</datatype>"
                             "<length>20</length><field>t.code</field></column>"
                             "<column><name>rate</name><label>比率</label><datatype>浮点</datatype>"
                             "<field>t.rate</field></column>"
                             "</columns><queryview><sqlstring>select $Columns from t</sqlstring></queryview></grid>");
}

std::unique_ptr<TDBGridQv> makeGrid(int n) {
    using qv::FieldDef;
    using qv::FieldKind;
    auto rs = qv::RecordSet::create({FieldDef(QStringLiteral("code"), FieldKind::Text, 20),
                                     FieldDef(QStringLiteral("rate"), FieldKind::Float)});
    rs->reserveRows(n);
    for (int i = 0; i < n; ++i) {
        const qv::Bookmark b = rs->appendRow();
        rs->setCellText(b, 0, "HT-000123");
        rs->setCellDouble(b, 1, i * 0.25);
    }
    rs->first();
    auto grid = std::make_unique<TDBGridQv>();
    grid->resize(900, 600);
    grid->LoadGridDefinition(definition());
    grid->LoadRecordset(qv::toVariant(rs));
    grid->show();
    grid->SetViewEmpty(false);
    QApplication::processEvents();
    return grid;
}

// Counts the paints of the rows' area.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// One step as the operator makes it: the event, then the repaint it asked for.
void step(QWidget* target, QEvent* event) {
    QApplication::sendEvent(target, event);
    QApplication::processEvents();
}

// Whether a step moves the current row by `by` and gets the rows drawn again;
// the benchmark stops with an error otherwise.
bool movesAndPaints(benchmark::State& state, TDBGridQv& grid, QWidget* target, QEvent* event, int by) {
    PaintCounter counter;
    grid.viewport()->installEventFilter(&counter);
    const int before = grid.GetCurrentRecNo();
    step(target, event);
    grid.viewport()->removeEventFilter(&counter);
    const int after = grid.GetCurrentRecNo();
    if (after == before + by && counter.paints > 0) return true;
    const std::string why = QStringLiteral("row %1 -> %2 (expected %3), %4 paints")
                                .arg(before)
                                .arg(after)
                                .arg(before + by)
                                .arg(counter.paints)
                                .toStdString();
    state.SkipWithError(why.c_str());
    return false;
}

// Down, then Up to stay in the middle of the rows.
void BM_KeyDown(benchmark::State& state) {
    const int n = int(state.range(0));
    auto grid = makeGrid(n);
    grid->SetCurrentRecNo(n / 2);
    QApplication::processEvents();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    if (!movesAndPaints(state, *grid, grid.get(), &down, 1) || !movesAndPaints(state, *grid, grid.get(), &up, -1))
        return;
    for (auto _ : state) {
        step(grid.get(), &down);
        step(grid.get(), &up);
    }
    if (grid->GetCurrentRecNo() != n / 2) state.SkipWithError("the steps did not come back to the middle row");
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel("one Down and one Up, each repainted");
}
BENCHMARK(BM_KeyDown)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_WheelNotch(benchmark::State& state) {
    const int n = int(state.range(0));
    auto grid = makeGrid(n);
    grid->SetCurrentRecNo(n / 2);
    QApplication::processEvents();
    const QPointF at(20, 20);
    QWheelEvent down(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QWheelEvent up(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QWidget* rows = grid->viewport();
    if (!movesAndPaints(state, *grid, rows, &down, 1) || !movesAndPaints(state, *grid, rows, &up, -1)) return;
    for (auto _ : state) {
        step(rows, &down);
        step(rows, &up);
    }
    if (grid->GetCurrentRecNo() != n / 2) state.SkipWithError("the notches did not come back to the middle row");
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel("one notch down and one up, each repainted");
}
BENCHMARK(BM_WheelNotch)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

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
