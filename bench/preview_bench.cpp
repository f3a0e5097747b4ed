// The time from 打印 to the first page on the screen: the print path of the
// report windows (template from the file store, layout, preview) for the
// shipped 收付一览表 at one page and at 200 pages, the first and a later
// preview of one run of the program, beside the same report written to PDF.
// Each with no print server, with one that answers every request after
// 0.5 s, and with one that never answers (loopback servers of the benchmark's
// own, named by CUPS_SERVER). The anchor: the time the print system took to
// open a printer, which every preview cost before the preview drew its own
// pages (cut off at 15 s). Medians of the runs, each run a process of its own
// (offscreen) that has shown a window with Chinese text first, as the program
// has when the operator prints.
//
//   taskset -c 0,1 build/bench/preview_bench [runs]     (default 5)
#include "core/records/QvParameters.h"
#include "core/records/podarray.h"
#include "report/qvxReport.h"
#include "report/report_export.h"
#include "report/report_pageview.h"
#include "report/report_preview.h"
#include "report/report_render.h"
#include "report/report_template.h"
#include "tests/support/fake_print_server.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <future>
#include <thread>

using namespace qv::report;

namespace {

const QString kTemplate = QStringLiteral("收付一览表");
const QString kItem = QStringLiteral("ht_araplist");

QVariant storeEnv() {
    TQvParameters env;
    env.SetParam(QStringLiteral("SvrPath"), QStringLiteral(QV_SOURCE_DIR "/program"));
    return env.GetData();
}

// Rows with every field the template names: amounts as money, dates, rates,
// the rest text.
qv::RecordSetPtr rowsFor(const ReportTemplate& t, int n) {
    QStringList names;
    auto collect = [&](const std::optional<Band>& band) {
        if (!band) return;
        for (const TextObject& o : band->texts)
            for (const TextPart& p : o.parts)
                if ((p.kind == TextPart::Name && !SystemVariableNames().contains(p.text)) || p.kind == TextPart::Sum)
                    if (!names.contains(p.text)) names << p.text;
    };
    for (const auto* b : {&t.title, &t.pageHeader, &t.header, &t.data, &t.summary, &t.pageFooter}) collect(*b);
    for (const Group& g : t.groups) {
        collect(g.header);
        collect(g.footer);
        if (!names.contains(g.field)) names << g.field;
    }
    qv::FieldDefs defs;
    for (const QString& name : names) {
        qv::FieldKind kind = qv::FieldKind::Text;
        if (name.contains(QLatin1String("money"))) kind = qv::FieldKind::Currency;
        else if (name.contains(QLatin1String("date"))) kind = qv::FieldKind::Date;
        else if (name.contains(QLatin1String("rate"))) kind = qv::FieldKind::Float;
        defs.push_back({name, kind, 40});
    }
    auto rs = qv::RecordSet::create(defs);
    rs->reserveRows(n);
    for (int i = 0; i < n; ++i) {
        const qv::Bookmark b = rs->appendRow();
        for (int f = 0; f < int(defs.size()); ++f) {
            switch (defs[std::size_t(f)].kind) {
            case qv::FieldKind::Currency: rs->setCellCurrency(b, f, qint64(i % 977) * 1234500 + 50); break;
            case qv::FieldKind::Date: rs->setCellValue(b, f, QDate(2025, 1, 1).addDays(i % 300)); break;
            case qv::FieldKind::Float: rs->setCellDouble(b, f, 0.17); break;
            default: rs->setCellValue(b, f, QStringLiteral("设备款%1").arg(i % 13)); break;
            }
        }
    }
    rs->first();
    return rs;
}

// Rows that fill the given number of pages.
int rowsForPages(const std::shared_ptr<const ReportTemplate>& t, int pages) {
    if (pages <= 1) return 1;
    TqvxDBDataset probe;
    probe.SetName(kItem);
    probe.Bind(rowsFor(*t, 1000));
    const LaidOutReport r = LayoutReport(t, probe, {});
    int perPage = 0;
    for (const PlacedBand& b : r.pages.at(1).bands) perPage += b.kind == BandKind::Data;
    return perPage * (pages - 1) + perPage / 2;
}

struct Times {
    double first = 0, later = 0, pdf = 0, printer = 0;
    int pages = 0;
};

// One run: two previews through the windows' print path, the PDF, the anchor.
Times runOnce(int pages) {
    QFile f(QStringLiteral(QV_SOURCE_DIR "/program/Console/RunTimeData/Report/") + kTemplate + QStringLiteral(".qvxt"));
    f.open(QIODevice::ReadOnly);
    const auto t = parseReportTemplate(f.readAll(), kTemplate).report;
    const qv::RecordSetPtr rows = rowsFor(*t, rowsForPages(t, pages));
    RegisterReportExports();
    const QVariant env = storeEnv();
    TqvxReport report;
    report.Title = kTemplate;
    report.PreviewOptions.Modal = false;
    Times out;

    auto preview = [&] {
        QElapsedTimer clock;
        clock.start();
        PrintGridReport(report, env, kTemplate, kItem, rows, true);
        TqvxPreviewDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TqvxPreviewDialog*>(w); d && d->isVisible()) dialog = d;
        if (!dialog) return -1.0;
        bool shown = false;
        QObject::connect(dialog->pageView(), &TqvxPageView::firstPageShown, [&] { shown = true; });
        while (!shown && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double s = clock.nsecsElapsed() / 1e9;
        out.pages = report.PageCount();
        delete dialog;
        QCoreApplication::processEvents();
        return s;
    };
    out.first = preview();
    out.later = preview();

    QElapsedTimer clock;
    clock.start();
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QString error;
    WriteReportPdf(*report.Prepared(), pdf, kTemplate, error);
    out.pdf = clock.nsecsElapsed() / 1e9;

    // The anchor, off this thread: a server that never answers keeps it for minutes.
    auto opened = std::make_shared<std::promise<double>>();
    std::future<double> done = opened->get_future();
    std::thread([opened] {
        QElapsedTimer c;
        c.start();
        { QPrinter printer(QPrinter::ScreenResolution); }
        opened->set_value(c.nsecsElapsed() / 1e9);
    }).detach();
    out.printer = done.wait_for(std::chrono::seconds(15)) == std::future_status::ready ? done.get() : 15.0;
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    if (argc >= 3 && QByteArray(argv[1]) == "--run") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        // A running program has shown Chinese text before anyone prints: the
        // font configuration is read by then.
        {
            QLabel window(QStringLiteral("合同收付一览表 打印"));
            window.show();
            window.grab();
        }
        const Times t = runOnce(QByteArray(argv[2]).toInt());
        std::printf("%d %.4f %.4f %.4f %.4f\n", t.pages, t.first, t.later, t.pdf, t.printer);
        std::fflush(stdout);
        std::_Exit(0); // a print lookup may still hang on a dead server
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    std::printf("%-22s %6s %10s %10s %10s %14s\n", "print server", "pages", "first s", "later s", "PDF s",
                "anchor: printer s");
    struct Server {
        const char* name;
        int delay; // 0: none at all
    };
    for (const Server& server : {Server{"none", 0}, Server{"answers after 0.5 s", 500}, Server{"never answers", -1}}) {
        std::unique_ptr<qvtest::FakePrintServer> fake;
        if (server.delay != 0) fake = std::make_unique<qvtest::FakePrintServer>(server.delay);
        for (int pages : {1, 200}) {
            std::vector<double> first, later, pdf, printer;
            int shownPages = 0;
            for (int r = 0; r < runs; ++r) {
                QProcess child;
                QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
                if (fake) e.insert(QStringLiteral("CUPS_SERVER"), QString::fromLatin1(fake->address()));
                else e.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("127.0.0.1:9")); // refused at once
                child.setProcessEnvironment(e);
                child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), QString::number(pages)});
                child.waitForFinished(180000);
                const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
                if (v.size() != 5) {
                    std::fprintf(stderr, "run failed: %s\n", child.readAllStandardError().constData());
                    continue;
                }
                shownPages = v[0].toInt();
                first.push_back(v[1].toDouble());
                later.push_back(v[2].toDouble());
                pdf.push_back(v[3].toDouble());
                printer.push_back(v[4].toDouble());
            }
            std::printf("%-22s %6d %10.3f %10.3f %10.3f %14.3f\n", server.name, shownPages, median(first), median(later),
                        median(pdf), median(printer));
            std::fflush(stdout);
        }
    }
    return 0;
}
