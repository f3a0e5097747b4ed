// A report template: read, and when it is accepted laid out on a few rows of
// every field kind, so the placeholders, sums, groups and page breaks it
// names run too. Refusals are messages or ReportError, never a crash.
#include "report/qvxDataModel.h"
#include "report/report_layout.h"
#include "report/report_template.h"
#include "fuzz/fuzz_support.h"

namespace {

qv::RecordSetPtr sampleRows() {
    using qv::FieldKind;
    auto rs = qv::RecordSet::create({{QStringLiteral("vocno"), FieldKind::Text, 20},
                                     {QStringLiteral("compname"), FieldKind::Text, 40},
                                     {QStringLiteral("amount"), FieldKind::Currency},
                                     {QStringLiteral("qty"), FieldKind::Integer},
                                     {QStringLiteral("rate"), FieldKind::Float}});
    for (int i = 0; i < 40; ++i) {
        const qv::Bookmark b = rs->appendRow();
        rs->setCellValue(b, 0, QStringLiteral("V%1").arg(i));
        if (i % 7) rs->setCellValue(b, 1, QStringLiteral("公司%1").arg(i / 5));
        rs->setCellCurrency(b, 2, (i - 20) * 12345678LL);
        rs->setCellInt(b, 3, i);
        rs->setCellDouble(b, 4, i * 0.125 - 3);
    }
    rs->first();
    return rs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qvfuzz::ensureApplication();
    static const qv::RecordSetPtr rows = sampleRows();
    const qv::report::TemplateResult parsed =
        qv::report::parseReportTemplate(qvfuzz::bytes(data, size), QStringLiteral("fuzz.qvxt"));
    if (!parsed.ok()) {
        // A refusal names the file and a line of the input.
        if (!parsed.error || parsed.error->message().isEmpty()) __builtin_trap();
        return 0;
    }
    TqvxDBDataset dataset;
    dataset.SetName(parsed.report->dataItem);
    dataset.Bind(rows);
    qv::report::ReportVariables vars;
    vars.companyName = QStringLiteral("公司");
    try {
        qv::report::LayoutReport(parsed.report, dataset, vars);
    } catch (const qv::report::ReportError&) {
    }
    return 0;
}
