// Helpers of the report-layer tests: rows in memory, templates from text,
// the text layer of a PDF.
#pragma once

#include "tests/support/printto.h"

#include "core/records/recordset.h"
#include "pdf_text.h"
#include "report/qvxDataModel.h"
#include "report/report_layout.h"
#include "report/report_template.h"

#include <QString>
#include <gtest/gtest.h>

namespace reporttest {

// Rows of (vocno text, compname text, amount currency, qty integer, rate float).
inline qv::RecordSetPtr rows(const QList<std::tuple<QString, QString, QString, int, double>>& values) {
    using qv::FieldKind;
    auto rs = qv::RecordSet::create({{QStringLiteral("vocno"), FieldKind::Text, 20},
                                     {QStringLiteral("compname"), FieldKind::Text, 40},
                                     {QStringLiteral("amount"), FieldKind::Currency},
                                     {QStringLiteral("qty"), FieldKind::Integer},
                                     {QStringLiteral("rate"), FieldKind::Float}});
    for (const auto& [vocno, comp, amount, qty, rate] : values) {
        const qv::Bookmark b = rs->appendRow();
        rs->setCellValue(b, 0, vocno);
        rs->setCellValue(b, 1, comp);
        rs->setCellCurrency(b, 2, qv::Currency::fromString(amount)->raw());
        rs->setCellInt(b, 3, qty);
        rs->setCellDouble(b, 4, rate);
    }
    rs->first();
    return rs;
}

// n rows "V0001"… with amount i.25, company "公司" + (i / perCompany).
inline qv::RecordSetPtr numberedRows(int n, int perCompany = 1000000) {
    QList<std::tuple<QString, QString, QString, int, double>> v;
    for (int i = 1; i <= n; ++i)
        v.append({QStringLiteral("V%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("公司%1").arg((i - 1) / perCompany),
                  QStringLiteral("%1.25").arg(i), i, i * 0.5});
    return rows(v);
}

// A template around the given body (bands and groups), A4 portrait with
// 10 mm margins, so the usable height is 277 mm.
inline QByteArray wrap(const QString& body, const QString& page = QStringLiteral(
                                                 "<page size=\"A4\" orientation=\"portrait\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>")) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qvreport version=\"1\">\n") + page +
            QStringLiteral("\n") + body + QStringLiteral("\n</qvreport>\n"))
        .toUtf8();
}

inline std::shared_ptr<const qv::report::ReportTemplate> parse(const QByteArray& bytes) {
    auto r = qv::report::parseReportTemplate(bytes, QStringLiteral("t.qvxt"));
    if (!r.ok()) ADD_FAILURE() << r.error->message().toStdString();
    return r.report;
}

inline qv::report::LaidOutReport layout(const QByteArray& bytes, const qv::RecordSetPtr& rs,
                                        const qv::report::ReportVariables& vars = {},
                                        const QString& item = QStringLiteral("ht_araplist")) {
    TqvxDBDataset data;
    data.SetName(item);
    data.Bind(rs);
    return qv::report::LayoutReport(parse(bytes), data, vars);
}

// Texts of a page, in placing order.
inline QStringList texts(const qv::report::ReportPage& page) {
    QStringList out;
    for (const auto& t : page.texts) out << t.text;
    return out;
}

} // namespace reporttest
