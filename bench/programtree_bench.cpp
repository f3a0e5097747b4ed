// The main window's program tree at a few thousand entries: the filler loads
// the program list into a shown tree while the progress window repaints row by
// row; then the rights window's walk over every node by absolute index.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/programtree_bench [--benchmark_filter=…]
#include "controls/DBTreeView.h"
#include "controls/QvProgressBar.h"
#include "core/records/podarray.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Groups of 30 programs under 100 top-level entries, some nested one level deeper.
qv::RecordSetPtr programList(int rows) {
    using qv::FieldKind;
    auto rs = qv::RecordSet::create({{"rid", FieldKind::Integer}, {"pid", FieldKind::Integer},
                                     {"orderno", FieldKind::Integer}, {"name", FieldKind::Text},
                                     {"Code", FieldKind::Text}, {"Descr", FieldKind::Text},
                                     {"helpfile", FieldKind::Text}, {"JobName", FieldKind::Text}});
    const int tops = std::max(1, rows / 30);
    for (int i = 1; i <= rows; ++i) {
        const qv::Bookmark b = rs->appendRow();
        int parent = 0;
        if (i > tops) parent = i % 7 == 0 && i > 2 * tops ? i - tops : 1 + i % tops;
        rs->setCellInt(b, 0, i);
        rs->setCellInt(b, 1, parent);
        rs->setCellInt(b, 2, i);
        rs->setCellValue(b, 3, QStringLiteral("分组%1\\程序%2").arg(parent).arg(i));
        rs->setCellValue(b, 7, QStringLiteral("frm_job_%1").arg(i));
    }
    rs->setSort(QStringLiteral("pid, orderno"));
    return rs;
}

// Every column the main window hands over.
void configure(TDBTreeView& filler, const qv::RecordSetPtr& rows, TQvCheckBoxTreeView* tree) {
    const QStringList fields = {"rid", "pid", "orderno", "name", "Descr", "helpfile", "Code", "JobName"};
    filler.SetKeyField(fields[0]);
    filler.SetParentField(fields[1]);
    filler.SetOrderField(fields[2]);
    filler.SetNameField(fields[3]);
    filler.SetDescrField(fields[4]);
    filler.SetHelpFileField(fields[5]);
    filler.SetCodeField(fields[6]);
    filler.SetJobNameField(fields[7]);
    filler.SetDataSource(rows);
    filler.SetTreeView(tree);
}

void BM_LoadProgramTree(benchmark::State& state) {
    const qv::RecordSetPtr rows = programList(int(state.range(0)));
    QWidget window;
    auto* tree = new TQvCheckBoxTreeView(&window);
    tree->SetCheckBoxes(false);
    tree->SetImages(DBTreeViewImages());
    tree->resize(250, 600);
    window.show();
    TQvProgressForm progress;
    progress.show();
    for (auto _ : state) {
        TDBTreeView filler;
        configure(filler, rows, tree);
        filler.SetProgressBar(progress.prb);
        filler.SetHitLabel(progress.lbhit);
        filler.SetProLabel(progress.lbpro);
        filler.LoadTree();
        QApplication::processEvents();
    }
    state.counters["nodes"] = tree->Items()->GetCount();
}
BENCHMARK(BM_LoadProgramTree)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_WalkStatesByIndex(benchmark::State& state) {
    QWidget window;
    auto* tree = new TQvCheckBoxTreeView(&window);
    TDBTreeView filler;
    configure(filler, programList(int(state.range(0))), tree);
    filler.LoadTree();
    window.show();
    for (auto _ : state) {
        tree->UnCheckAll();
        int checked = 0;
        for (int i = 0; i < tree->Items()->GetCount(); ++i) {
            if (i % 3 == 0) tree->SetState(i, csChecked);
            checked += tree->GetState(i) == csChecked;
        }
        benchmark::DoNotOptimize(checked);
    }
}
BENCHMARK(BM_WalkStatesByIndex)->Arg(3000)->Unit(benchmark::kMillisecond);

// The rights window's clicks on a shown tree that has been laid out: checking
// a top node expands its whole subtree, the cascade marks every node of it,
// and the category trees write a count into every caption.
void BM_CheckCascadeAndCounts(benchmark::State& state) {
    QWidget window;
    auto* tree = new TQvCheckBoxTreeView(&window);
    tree->resize(250, 600);
    tree->SetDefaultCheckDraw(true);
    TDBTreeView filler;
    configure(filler, programList(int(state.range(0))), tree);
    filler.LoadTree();
    window.show();
    tree->UnCheckAll();
    TQvTreeNode* root = tree->Items()->GetFirstNode();
    for (auto _ : state) {
        root->Collapse(true);
        QApplication::processEvents();
        tree->ToggleState(root); // checks and expands everything
        QApplication::processEvents();
        tree->ToggleState(root); // unchecks everything
        for (int i = 0; i < tree->Items()->GetCount(); ++i) {
            TQvTreeNode* node = tree->Items()->GetNodeFromIndex(i);
            node->SetCaption(QStringLiteral("分类"));
            node->SetCount(i);
        }
        QApplication::processEvents();
    }
}
BENCHMARK(BM_CheckCascadeAndCounts)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
