// A report file (".qvxp"): read, and when it is accepted written again and
// read back (it must be accepted and give the same texts), its pages painted,
// searched and turned into the export tables. Refusals are one message naming
// the file, never a crash.
#include "report/report_export.h"
#include "report/report_prepared.h"
#include "report/report_render.h"
#include "fuzz/fuzz_support.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qvfuzz::ensureApplication();
    using namespace qv::report;
    const PreparedResult read = ReadPreparedReport(qvfuzz::bytes(data, size), QStringLiteral("fuzz.qvxp"));
    if (!read.ok()) {
        if (!read.error.contains(QStringLiteral("fuzz.qvxp"))) __builtin_trap();
        return 0;
    }
    const LaidOutReport& r = read.prepared->report;
    const PreparedResult again = ReadPreparedReport(WritePreparedReport(r, read.prepared->title), QStringLiteral("again.qvxp"));
    if (!again.ok() || again.prepared->report.pages.size() != r.pages.size()) __builtin_trap();
    for (std::size_t p = 0; p < r.pages.size() && p < 4; ++p) {
        if (again.prepared->report.pages[p].texts.size() != r.pages[p].texts.size()) __builtin_trap();
        QImage image(60, 80, QImage::Format_RGB32);
        image.setDotsPerMeterX(300);
        image.setDotsPerMeterY(300);
        QPainter painter(&image);
        PaintReportPage(painter, r, int(p));
    }
    FindInReport(r, QStringLiteral("a"), true, false);
    WriteReportHtml(BuildCellModel(r), read.prepared->title);
    return 0;
}
