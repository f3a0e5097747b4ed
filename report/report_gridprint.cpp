#include "report/report_gridprint.h"

#include "core/records/QvParameters.h"
#include "core/utl_public.h"
#include "grid/bookmarklistqv.h"
#include "grid/columnqv.h"
#include "grid/dbgridqvdata.h"
#include "grid/gridio.h"
#include "report/qvxDataModel.h"
#include "report/qvxReport.h"
#include "report/report_layout.h"
#include "report/report_render.h"
#include "report/report_units.h"

#include <QApplication>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace qv::report {

namespace {

constexpr double kMmPerPixel = 25.4 / 96; // the grid's widths are screen pixels
constexpr double kSmallestFont = 6;       // pt: a narrowed list stays legible

// One printed column.
struct PrintColumn {
    const TColumnQv* column = nullptr;
    QString field;   // its field in the printed rows: c1, c2, …
    QString caption; // with its groups, "a|b|title"
    double width = 0; // mm
    HAlign align = HAlign::Left;
    bool number = false;   // printed as a number: money, or a column the grid sums
    bool currency = false; // with two decimals and thousands separators
    bool summed = false;   // a sum column of the grid (its footer's 合计)
    bool check = false;    // a check box: printed as √
    QSet<QString> dates;   // the dates and times it shows, each once
};

std::vector<PrintColumn> printColumns(TDBGridQvData& grid) {
    std::vector<PrintColumn> out;
    const RecordSet* rs = grid.DataSet();
    const TDBGridColumnsQv* columns = grid.Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        const TColumnQv* c = columns->GetColumn(i);
        // A tick column chooses rows; it is not part of what they say.
        if (!c->Visible() || c->ColumnType == ctCheck) continue;
        PrintColumn p;
        p.column = c;
        p.field = QStringLiteral("c%1").arg(out.size() + 1);
        p.caption = c->Title()->Caption();
        p.width = std::max(c->Width(), 8) * kMmPerPixel;
        const int f = c->GetField();
        const FieldKind kind = rs && f >= 0 ? rs->fieldDef(f).kind : FieldKind::Text;
        const bool numeric = isNumericKind(kind) && c->KeyList.isEmpty();
        p.summed = numeric && c->Footer()->ValueType() == fvtSum;
        p.currency = numeric && c->IsCurrency();
        p.number = p.summed || p.currency;
        p.check = kind == FieldKind::Boolean && c->Checkboxes();
        p.align = p.number ? HAlign::Right
                  : c->Alignment() == taRightJustify ? HAlign::Right
                  : c->Alignment() == taCenter || p.check ? HAlign::Center
                                                          : HAlign::Left;
        out.push_back(p);
    }
    return out;
}

// The printed rows; each column learns the dates it shows, which its box
// is to hold whole.
RecordSetPtr printRows(TDBGridQvData& grid, std::vector<PrintColumn>& columns, std::vector<Bookmark> rows) {
    FieldDefs defs;
    for (const PrintColumn& c : columns)
        defs << FieldDef(c.field, c.number ? FieldKind::Currency : FieldKind::Text);
    RecordSetPtr out = RecordSet::create(defs);
    RecordSet* rs = grid.DataSet();
    if (!rs) return out;
    if (rows.empty())
        for (int i = 0; i < rs->recordCount(); ++i) rows.push_back(rs->bookmarkAt(i));
    out->reserveRows(qsizetype(rows.size()));
    for (const Bookmark row : rows) {
        const Bookmark to = out->appendRow();
        for (std::size_t k = 0; k < columns.size(); ++k) {
            PrintColumn& c = columns[k];
            if (c.number) {
                const QVariant v = c.column->CellValueAt(row);
                if (!isEmptyValue(v)) out->setCellCurrency(to, int(k), unitsOf(v));
                continue;
            }
            const QString text = c.check ? (c.column->CheckStateAt(row) == 1 ? QStringLiteral("√") : QString())
                                         : c.column->CellTextAt(row);
            if (text.isEmpty()) continue;
            out->setCellBytes(to, int(k), text.toUtf8());
            if (ReadsAsDate(text)) c.dates.insert(text);
        }
    }
    out->first();
    return out;
}

// ---- objects ----------------------------------------------------------------------------------

TextPart literal(const QString& text) {
    return {TextPart::Literal, text};
}
TextPart name(const QString& field) {
    return {TextPart::Name, field};
}

struct Box {
    double x, y, w, h;
};

TextObject text(Box b, std::vector<TextPart> parts, HAlign align, double size, const char* border = "") {
    TextObject o;
    o.x = b.x;
    o.y = b.y;
    o.w = b.w;
    o.h = b.h;
    o.align = align;
    o.valign = VAlign::Middle;
    o.size = size;
    o.parts = std::move(parts);
    for (const char* c = border; *c; ++c) {
        o.borderLeft = o.borderLeft || *c == 'l';
        o.borderTop = o.borderTop || *c == 't';
        o.borderRight = o.borderRight || *c == 'r';
        o.borderBottom = o.borderBottom || *c == 'b';
    }
    return o;
}

// A number cell: money with two decimals; a zero left empty in a row, as
// the grid shows it.
TextObject numberObject(TextObject o, const PrintColumn& c, bool zeroBlank) {
    if (c.currency) o.format = NumberFormat::Grouped2;
    o.zeroBlank = zeroBlank;
    return o;
}

TextObject bold(TextObject o) {
    o.bold = true;
    return o;
}

Band band(BandKind kind, double height) {
    Band b;
    b.kind = kind;
    b.height = height;
    return b;
}

// About how wide a text is set in a font of `size` points: ideographs a full
// em, everything else about half.
double textWidth(const QString& s, double size) {
    double ems = 0;
    for (QChar c : s) ems += c.unicode() >= 0x2E80 ? 1.0 : 0.55;
    return ems * size * kMmPerPoint + 1.2; // and the text's padding
}

// ---- the list ---------------------------------------------------------------------------------

// The largest amount the program stores and shows whole (the money columns
// of its grids and the boxes of its templates hold it), with a sign, the
// widest it is written.
constexpr qint64 kLargestAmount = -9999999999999900LL;

// The narrowest a column may get: a money column holds the largest amount,
// in bold where the sums row adds the column up, and a column of dates its
// widest date, each at the smallest size a line too wide is drawn in.
double leastWidth(const ReportTemplate& t, const PrintColumn& c, double size) {
    TextObject o;
    o.size = size;
    double least = 0;
    if (c.currency) {
        o.bold = c.summed;
        least = BoxWidthHolding(t, o, FormatReportNumber(Currency::fromRaw(kLargestAmount), NumberFormat::Grouped2, false));
        o.bold = false;
    }
    for (const QString& d : c.dates) least = std::max(least, BoxWidthHolding(t, o, d));
    return least;
}

// The columns' widths on the paper: as on the screen where the paper has
// room; where the list is wider, narrowed alike, yet none below its least
// width (the others narrowed the more for it); when even the least widths do
// not fit, all alike.
std::vector<double> columnWidths(const std::vector<double>& natural, const std::vector<double>& least, double usable) {
    const std::size_t n = natural.size();
    std::vector<double> wanted(n);
    for (std::size_t k = 0; k < n; ++k) wanted[k] = std::max(natural[k], least[k]);
    double leastTotal = 0, wantedTotal = 0;
    for (std::size_t k = 0; k < n; ++k) {
        leastTotal += least[k];
        wantedTotal += wanted[k];
    }
    if (wantedTotal <= usable) return wanted;
    if (leastTotal >= usable) {
        for (double& w : wanted) w *= usable / wantedTotal;
        return wanted;
    }
    // Columns that narrowing would take below their least width keep it; the
    // factor for the others is found again until no more such columns appear.
    std::vector<bool> held(n, false);
    double factor = 1;
    for (bool more = true; more;) {
        double heldWidth = 0, free = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (held[k]) heldWidth += least[k];
            else free += natural[k];
        }
        factor = free > 0 ? std::min(1.0, (usable - heldWidth) / free) : 1.0;
        more = false;
        for (std::size_t k = 0; k < n; ++k)
            if (!held[k] && natural[k] * factor < least[k]) held[k] = more = true;
    }
    std::vector<double> out(n);
    for (std::size_t k = 0; k < n; ++k) out[k] = held[k] ? least[k] : natural[k] * factor;
    return out;
}

void listBands(ReportTemplate& t, std::vector<PrintColumn>& columns, double usable, double line) {
    double natural = 0;
    for (const PrintColumn& c : columns) natural += c.width;
    // Too wide for the paper: the columns narrowed, the letters with them
    // down to a legible size.
    const double scale = natural > usable ? usable / natural : 1.0;
    const double size = std::clamp(t.fontSize * scale * 1.25, std::min(kSmallestFont, t.fontSize), t.fontSize);
    std::vector<double> naturalWidths, least;
    for (const PrintColumn& c : columns) {
        naturalWidths.push_back(c.width);
        least.push_back(leastWidth(t, c, size));
    }
    const std::vector<double> widths = columnWidths(naturalWidths, least, usable);
    for (std::size_t k = 0; k < columns.size(); ++k) columns[k].width = widths[k];
    std::vector<double> x(columns.size() + 1, 0);
    for (std::size_t k = 0; k < columns.size(); ++k) x[k + 1] = x[k] + columns[k].width;

    // The titles, a group over its columns; a level whose titles do not fit
    // their columns takes two lines.
    QStringList captions;
    for (const PrintColumn& c : columns) captions << c.caption;
    const TGridTitleTree tree = TGridTitleTree::build(captions);
    const auto levels = titleLevels(tree);
    std::vector<double> levelTop(levels.size() + 1, 0);
    for (std::size_t l = 0; l < levels.size(); ++l) {
        bool twoLines = false;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const TGridTitleCell& cell = levels[l][k];
            if (cell.node < 0) continue;
            const double w = x[k + std::size_t(cell.colSpan)] - x[k];
            twoLines = twoLines || textWidth(tree.nodes[std::size_t(cell.node)].text, size) > w;
        }
        levelTop[l + 1] = levelTop[l] + (twoLines ? 2 : 1) * line;
    }
    Band header = band(BandKind::Header, levelTop.back());
    for (std::size_t l = 0; l < levels.size(); ++l)
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const TGridTitleCell& cell = levels[l][k];
            if (cell.node < 0) continue;
            const Box b{x[k], levelTop[l], x[k + std::size_t(cell.colSpan)] - x[k],
                        levelTop[l + std::size_t(cell.rowSpan)] - levelTop[l]};
            TextObject o = bold(text(b, {literal(tree.nodes[std::size_t(cell.node)].text)}, HAlign::Center, size, "ltrb"));
            o.wrap = true;
            header.texts.push_back(std::move(o));
        }
    t.header = std::move(header);

    Band data = band(BandKind::Data, line);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const PrintColumn& c = columns[k];
        TextObject o = text({x[k], 0, c.width, line}, {name(c.field)}, c.align, size, k == 0 ? "lrb" : "rb");
        data.texts.push_back(c.number ? numberObject(std::move(o), c, true) : std::move(o));
    }
    data.line = t.data->line;
    t.data = std::move(data);

    // The count, and the sums under the sum columns.
    Band summary = band(BandKind::Summary, line);
    const auto firstSum = std::find_if(columns.begin(), columns.end(), [](const PrintColumn& c) { return c.summed; });
    const std::vector<TextPart> count = {literal(QStringLiteral("合计 共 ")), {TextPart::Count, {}},
                                         literal(QStringLiteral(" 条"))};
    if (firstSum == columns.end()) {
        summary.texts.push_back(text({0, 0, x.back(), line}, count, HAlign::Left, size));
    } else {
        const std::size_t m = std::size_t(firstSum - columns.begin());
        if (m > 0) summary.texts.push_back(bold(text({0, 0, x[m], line}, count, HAlign::Center, size, "lrb")));
        for (std::size_t k = m; k < columns.size(); ++k) {
            const PrintColumn& c = columns[k];
            const Box b{x[k], 0, c.width, line};
            summary.texts.push_back(
                c.summed ? bold(numberObject(text(b, {{TextPart::Sum, c.field}}, HAlign::Right, size, k == 0 ? "lrb" : "rb"), c, false))
                         : text(b, {}, HAlign::Left, size, k == 0 ? "lrb" : "rb"));
        }
    }
    t.summary = std::move(summary);
}

// ---- the cards --------------------------------------------------------------------------------

void cardBands(ReportTemplate& t, const std::vector<PrintColumn>& columns, double usable, double line) {
    // Many fields go in two columns of caption and value.
    const int n = int(columns.size());
    const int across = n > 12 ? 2 : 1;
    const int down = (n + across - 1) / across;
    const double size = t.fontSize;
    double captionWidth = 16;
    for (const PrintColumn& c : columns)
        captionWidth = std::max(captionWidth, textWidth(QString(c.caption).replace(QLatin1Char('|'), QLatin1Char(' ')), size));
    const double cell = usable / across;
    captionWidth = std::min(captionWidth, cell * 0.4);
    const double gap = 4;
    Band data = band(BandKind::Data, down * line + gap);
    for (int i = 0; i < n; ++i) {
        const PrintColumn& c = columns[std::size_t(i)];
        const double x = (i / down) * cell, y = (i % down) * line;
        const QString caption = QString(c.caption).replace(QLatin1Char('|'), QLatin1Char(' '));
        data.texts.push_back(bold(text({x, y, captionWidth, line}, {literal(caption)}, HAlign::Left, size, "ltrb")));
        TextObject value = text({x + captionWidth, y, cell - captionWidth, line}, {name(c.field)},
                                c.number ? HAlign::Right : HAlign::Left, size, "ltrb");
        data.texts.push_back(c.number ? numberObject(std::move(value), c, false) : std::move(value));
    }
    data.rects.push_back(RectObject{0, 0, usable, down * line, 0.5, 0});
    data.line = t.data->line;
    t.data = std::move(data);
}

// The paper of a print without a template: A4, lists across, cards upright.
ReportTemplate defaultTemplate(bool card) {
    ReportTemplate t;
    t.landscape = !card;
    t.pageWidth = card ? 210 : 297;
    t.pageHeight = card ? 297 : 210;
    t.marginLeft = t.marginTop = t.marginRight = t.marginBottom = 12;
    t.data = band(BandKind::Data, 6);
    return t;
}

} // namespace

GridReport BuildGridReport(const GridPrintRequest& request) {
    const bool card = request.kind == GridPrintKind::Card;
    const QString item = card ? QStringLiteral("card") : QStringLiteral("list");
    ReportTemplate t = defaultTemplate(card);
    t.fileName = request.templateName;
    if (!request.templateBytes.isEmpty()) {
        const TemplateResult parsed = parseReportTemplate(request.templateBytes, request.templateName);
        if (!parsed.ok()) throw ReportError(parsed.error->message());
        t = *parsed.report;
        const auto refuse = [&](int line, const QString& cause) {
            throw ReportError(TemplateError{request.templateName, line, cause}.message());
        };
        if (t.dataItem != item)
            refuse(t.data->line, QStringLiteral("数据项 \"%1\" 应为 \"%2\"").arg(t.dataItem, item));
        if (!t.data->texts.empty() || !t.data->lines.empty() || !t.data->rects.empty())
            refuse(t.data->line, QStringLiteral("数据带由列表的列生成，不能有对象"));
        if (!t.groups.empty()) refuse(t.groups.front().line, QStringLiteral("一览表和档案卡不分组"));
    }
    t.dataItem = item;
    const double usable = t.pageWidth - t.marginLeft - t.marginRight;
    const double line = t.data->height > 0 ? t.data->height : 6;
    if (!t.title) {
        Band title = band(BandKind::Title, 14);
        title.texts.push_back(bold(text({0, 0, usable, 10}, {literal(request.title)}, HAlign::Center, 16)));
        t.title = std::move(title);
    }
    std::vector<PrintColumn> columns = printColumns(*request.grid);
    if (columns.empty()) throw ReportError(QStringLiteral("列表没有显示的列，没有可打印的内容"));
    RecordSetPtr rows = printRows(*request.grid, columns, request.rows);
    if (card) cardBands(t, columns, usable, line);
    else listBands(t, columns, usable, line);
    return {std::make_shared<const ReportTemplate>(std::move(t)), std::move(rows)};
}

bool PrintGridAsReport(const GridPrintRequest& request) {
    if (!request.grid) return false;
    TqvxReport report;
    report.Owner = request.owner;
    report.Title = request.title;
    const TQvParameters env(request.env);
    report.CompanyName = env.GetParam(QStringLiteral("Company")).toString();
    report.OperatorName = env.GetParam(QStringLiteral("OprName")).toString();
    TDataModels models;
    try {
        {
            // A long list takes a moment to gather and lay out.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            const GridReport built = BuildGridReport(request);
            if (built.rows->recordCount() == 0) return false;
            report.LoadTemplate(built.tmpl);
            TDataModelItem* item = models.Items().Add();
            item->SetName(built.tmpl->dataItem);
            item->SetRecordset(built.rows);
            report.DataSets().append(item->ReportDataSet());
            if (!report.PrepareReport(true)) return false;
        }
        report.ShowReport(true);
        report.DataSets().clear();
        return true;
    } catch (const ReportError& e) {
        ShowInfo(e.message(), 48);
    }
    report.DataSets().clear();
    return false;
}

} // namespace qv::report

std::vector<qv::Bookmark> qv::CardRows(TDBGridQvData& grid) {
    std::vector<Bookmark> rows;
    RecordSet* rs = grid.DataSet();
    if (!rs || grid.IsViewEmpty()) return rows;
    const TBookmarkListQv* selected = grid.SelectedRows();
    for (int i = 0; i < selected->GetCount(); ++i) rows.push_back(selected->GetItem(i));
    if (rows.empty()) rows.push_back(rs->bookmark());
    return rows;
}
