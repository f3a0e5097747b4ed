/*
 * Turns a laid-out report into export files. BuildCellModel reduces the placed texts to a grid:
 * every distinct left edge in the report becomes a shared column boundary, and each band yields
 * one row per distinct text top, its texts placed on non-overlapping column spans. The HTML, RTF
 * and Excel writers read only that model (RTF also reads the page setup), while PDF and JPEG come
 * from the renderer. The export classes wrap these writers and go through QSaveFile, so a failed
 * write does not replace the target. A name-keyed registry creates exports by class name.
 */
#include "report/report_export.h"

#include "report/report_render.h"
#include "grid/xlswriter.h"

#include <QBuffer>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QSaveFile>
#include <algorithm>
#include <functional>

namespace qv::report {

// ---- cell model ----------------------------------------------------------------

namespace {
int tenths(double mm) {
    return int(std::lround(mm * 10));
}
} // namespace

ReportCellModel BuildCellModel(const LaidOutReport& report) {
    ReportCellModel model;
    model.fontFamily = report.tmpl->fontFamily;
    model.fontSize = report.tmpl->fontSize;
    // Collects every text's left edge from all pages, so rows from different pages share one set
    // of columns; right tracks the furthest right edge, which closes the last column.
    std::vector<int> edges;
    int right = 0;
    for (const ReportPage& page : report.pages)
        for (const PlacedText& t : page.texts) {
            edges.push_back(tenths(t.box.left()));
            right = std::max(right, tenths(t.box.right()));
        }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Index of the first edge at or after x, or edges.size() when x lies beyond all of them: with
    // edges {100, 250, 400}, x 100 gives 0, 300 gives 2 and 450 gives 3.
    const auto edgeAt = [&](int x) { return int(std::lower_bound(edges.begin(), edges.end(), x) - edges.begin()); };
    // Starts at one column per edge and grows below when a line needs columns past the last edge.
    int columns = int(edges.size());

    for (const ReportPage& page : report.pages)
        for (const PlacedBand& band : page.bands) {
            // A band with no texts adds no row.
            if (band.textCount == 0) continue;
            // A band prints as many lines as its texts have tops: each line is
            // a row of its own, its texts left to right.
            std::vector<const PlacedText*> texts;
            // A band's texts sit contiguously in page.texts, textCount of them starting at
            // firstText.
            for (int i = 0; i < band.textCount; ++i) texts.push_back(&page.texts[std::size_t(band.firstText + i)]);
            // Stable, so texts with equal top and left keep their placed order and the column they
            // get below.
            std::stable_sort(texts.begin(), texts.end(), [](const PlacedText* a, const PlacedText* b) {
                const int ta = tenths(a->box.top()), tb = tenths(b->box.top());
                return ta != tb ? ta < tb : tenths(a->box.left()) < tenths(b->box.left());
            });
            for (std::size_t first = 0; first < texts.size();) {
                std::size_t last = first + 1;
                while (last < texts.size() && tenths(texts[last]->box.top()) == tenths(texts[first]->box.top())) ++last;
                ReportRow row;
                row.kind = band.kind;
                // Each text keeps a column of its own: one that starts where
                // another on the line starts takes the next column, and a text
                // spans at most up to where the next one begins.
                std::vector<int> starts;
                for (std::size_t i = first; i < last; ++i) {
                    const int column = edgeAt(tenths(texts[i]->box.left()));
                    // Columns strictly increase along the line: two texts both starting at edge 2
                    // get columns 2 and 3.
                    starts.push_back(starts.empty() ? column : std::max(column, starts.back() + 1));
                }
                for (std::size_t i = first; i < last; ++i) {
                    const PlacedText* t = texts[i];
                    const int column = starts[i - first];
                    // Span ends at the column of the text's right edge, capped at the next text's
                    // start so cells never overlap. With edges {100, 250, 400}, a text from 100 to
                    // 400 followed by one at 250 gets column 0, end min(2, 1) = 1, span 1.
                    int end = std::max(edgeAt(tenths(t->box.right())), column + 1);
                    if (i + 1 < last) end = std::min(end, starts[i - first + 1]);
                    end = std::max(end, column + 1);
                    // Records how many columns this line needs so the widths below cover it.
                    columns = std::max(columns, end);
                    ReportCell cell;
                    cell.text = t->text;
                    cell.column = column;
                    cell.span = end - column;
                    cell.align = t->style->align;
                    cell.bold = t->style->bold;
                    cell.hasNumber = t->hasNumber;
                    cell.numberRaw = t->numberRaw;
                    cell.decimals = t->decimals;
                    row.cells.push_back(std::move(cell));
                }
                model.rows.push_back(std::move(row));
                first = last;
            }
        }
    // Width of column i runs from edge i to edge i+1, the last edge's column to right (at least
    // 0.1 mm): edges {100, 250} with right 300 give 15.0 and 5.0 mm.
    for (int i = 0; i < columns; ++i) {
        const int from = i < int(edges.size()) ? edges[std::size_t(i)] : right;
        const int to = i + 1 < int(edges.size()) ? edges[std::size_t(i + 1)] : std::max(right, from + 1);
        // Columns beyond the last edge hold texts that share a start with
        // another on their line; they take a narrow width of their own.
        model.columnWidths.push_back(i < int(edges.size()) ? (to - from) / 10.0 : 10.0);
    }
    return model;
}

// ---- HTML ----------------------------------------------------------------------

QByteArray WriteReportHtml(const ReportCellModel& model, const QString& title) {
    // The title is HTML-escaped before it goes into the head.
    QString out;
    out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n")
               .arg(title.toHtmlEscaped());
    out += QStringLiteral("<style>\ntable { border-collapse: collapse; font-family: \"%1\"; font-size: %2pt; }\n"
                          "td { padding: 1px 4px; white-space: pre-wrap; }\n.r { text-align: right; }\n"
                          ".c { text-align: center; }\n.b { font-weight: bold; }\n</style>\n</head>\n<body>\n<table>\n")
               .arg(model.fontFamily.toHtmlEscaped())
               .arg(model.fontSize);
    out += QStringLiteral("<colgroup>");
    // One col per model column, its width in millimetres as computed by BuildCellModel.
    for (double w : model.columnWidths) out += QStringLiteral("<col style=\"width:%1mm\">").arg(w);
    out += QStringLiteral("</colgroup>\n");
    const int columns = int(model.columnWidths.size());
    for (const ReportRow& row : model.rows) {
        out += QStringLiteral("<tr>");
        int at = 0;
        for (const ReportCell& c : row.cells) {
            // The gap before a cell becomes one empty cell spanning the skipped columns, so later
            // cells stay in their columns.
            if (c.column > at) out += c.column - at == 1 ? QStringLiteral("<td></td>") : QStringLiteral("<td colspan=\"%1\"></td>").arg(c.column - at);
            QStringList classes;
            if (c.align == HAlign::Right) classes << QStringLiteral("r");
            if (c.align == HAlign::Center) classes << QStringLiteral("c");
            if (c.bold) classes << QStringLiteral("b");
            out += QStringLiteral("<td");
            if (c.span > 1) out += QStringLiteral(" colspan=\"%1\"").arg(c.span);
            if (!classes.isEmpty()) out += QStringLiteral(" class=\"%1\"").arg(classes.join(QLatin1Char(' ')));
            out += QLatin1Char('>') + c.text.toHtmlEscaped() + QStringLiteral("</td>");
            at = c.column + c.span;
        }
        // Pads the row to the full column count so every row spans the same width.
        if (at < columns) out += columns - at == 1 ? QStringLiteral("<td></td>") : QStringLiteral("<td colspan=\"%1\"></td>").arg(columns - at);
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    // UTF-8, matching the charset declared in the head.
    return out.toUtf8();
}

// ---- Excel ---------------------------------------------------------------------

namespace {

// The width of a "0" in a font, in millimetres.
double digitWidthMm(const QString& family, double points) {
    // Measures on a 600 dpi image rather than the screen so the result does not depend on the
    // display; pixels become mm by 25.4 / Dpi, so 45 px gives 1.905 mm.
    constexpr int Dpi = 600;
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(int(std::lround(Dpi / 0.0254)));
    device.setDotsPerMeterY(int(std::lround(Dpi / 0.0254)));
    QFont font(family);
    // A non-positive size falls back to 9 pt, and a zero measured width falls back to 1.9 mm
    // below.
    font.setPointSizeF(points > 0 ? points : 9);
    const double width = QFontMetricsF(font, &device).horizontalAdvance(QLatin1Char('0')) * 25.4 / Dpi;
    return width > 0 ? width : 1.9;
}

} // namespace

QByteArray WriteReportXls(const ReportCellModel& model) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    qv::XlsWriter xls(&buffer);
    xls.beginFile();
    qv::XlsFont font;
    font.name = model.fontFamily;
    // The sheet font height is in twentieths of a point: 9 pt gives 180.
    font.heightTwips = int(std::lround(model.fontSize * 20));
    xls.font(font);
    // A column's width counts the "0"s of the sheet's font, the report's: so
    // wide, the column holds what its box holds on paper.
    const double digit = digitWidthMm(model.fontFamily, model.fontSize);
    for (std::size_t c = 0; c < model.columnWidths.size(); ++c)
        xls.columnWidth(int(c), int(c), std::clamp(int(std::lround(model.columnWidths[c] / digit * 256)), 256, 65535));
    int row = 0;
    for (const ReportRow& r : model.rows) {
        for (const ReportCell& c : r.cells) {
            // Numbers go out as their raw ten-thousandths divided back, so 123450 becomes 12.345;
            // empty non-numeric cells are not written.
            if (c.hasNumber)
                xls.number(row, c.column, double(c.numberRaw) / 10000.0);
            else if (!c.text.isEmpty())
                xls.text(row, c.column, c.text);
        }
        qv::XlsWriter::checkCell(row, 0);
        // Each model row takes one sheet row, including rows whose cells wrote nothing, so sheet
        // rows match printed lines.
        ++row;
    }
    xls.endFile();
    return bytes;
}

// ---- RTF -----------------------------------------------------------------------

namespace {

// Text as RTF: control characters escaped, everything beyond ASCII as
// \uN? with N the signed 16-bit code unit (surrogate pairs as two).
QByteArray rtfText(const QString& text) {
    QByteArray out;
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        // Backslash and braces are RTF syntax and get a backslash before them.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == '\r') {
            // Carriage returns and other control characters below 0x20 are dropped; only newline
            // and tab have RTF equivalents here.
            continue;
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(short(u))) + '?';
        }
    }
    return out;
}

int twips(double mm) {
    // 1440 twips per inch: 25.4 mm gives 1440 and 210 mm gives 11906.
    return int(std::lround(mm * 1440 / 25.4));
}

} // namespace

QByteArray WriteReportRtf(const ReportCellModel& model, const LaidOutReport& report) {
    const ReportTemplate& t = *report.tmpl;
    QByteArray out;
    out += "{\\rtf1\\ansi\\ansicpg936\\deff0\n{\\fonttbl{\\f0\\fnil\\fcharset134 " + rtfText(t.fontFamily) + ";}}\n";
    out += "\\paperw" + QByteArray::number(twips(t.pageWidth)) + "\\paperh" + QByteArray::number(twips(t.pageHeight));
    if (t.landscape) out += "\\landscape";
    out += "\\margl" + QByteArray::number(twips(t.marginLeft)) + "\\margr" + QByteArray::number(twips(t.marginRight)) +
           "\\margt" + QByteArray::number(twips(t.marginTop)) + "\\margb" + QByteArray::number(twips(t.marginBottom)) + "\n";
    // \fs is in half points: 9 pt gives 18.
    out += "\\f0\\fs" + QByteArray::number(int(std::lround(t.fontSize * 2))) + "\n";
    // Cumulative right edges of the columns in twips: widths 15 and 5 mm give 850 and 1134.
    std::vector<int> rightEdge;
    double x = 0;
    for (double w : model.columnWidths) {
        x += w;
        rightEdge.push_back(twips(x));
    }
    const int columns = int(model.columnWidths.size());
    for (const ReportRow& row : model.rows) {
        // Each row declares its own cells: the texts with their spans and the
        // empty stretches between them.
        struct Slot {
            const ReportCell* cell;
            int end;
        };
        std::vector<Slot> pieces;
        int at = 0;
        for (const ReportCell& c : row.cells) {
            // A gap before a cell becomes an empty slot ending where the cell starts, mirroring
            // the HTML writer.
            if (c.column > at) pieces.push_back({nullptr, c.column});
            pieces.push_back({&c, c.column + c.span});
            at = c.column + c.span;
        }
        if (at < columns) pieces.push_back({nullptr, columns});
        out += "\\trowd\\trgaph60";
        // Each slot is closed at the right edge of its last column, so a span is one wide RTF
        // cell; declarations and contents below go in the same order.
        for (const Slot& s : pieces) out += "\\cellx" + QByteArray::number(rightEdge[std::size_t(s.end - 1)]);
        out += '\n';
        for (const Slot& s : pieces) {
            out += "\\pard\\intbl";
            if (s.cell) {
                out += s.cell->align == HAlign::Right ? "\\qr" : s.cell->align == HAlign::Center ? "\\qc" : "\\ql";
                out += s.cell->bold ? "\\b " : " ";
                out += rtfText(s.cell->text);
                // \b0 ends the bold started for this cell so it does not carry into the next.
                if (s.cell->bold) out += "\\b0";
            } else {
                out += ' ';
            }
            out += "\\cell\n";
        }
        out += "\\row\n";
    }
    out += "}\n";
    return out;
}

// ---- files ---------------------------------------------------------------------

bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString& error) {
    QSaveFile file(path);
    // A failed open, a short write or a failed commit all end here; QSaveFile only replaces the
    // target on commit, so an existing file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("无法写入文件 \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// ---- export classes ------------------------------------------------------------

TqvxCustomExport::~TqvxCustomExport() = default;

QString TqvxPDFExport::Caption() const { return QStringLiteral("PDF 文件"); }
QString TqvxPDFExport::Filter() const { return QStringLiteral("PDF 文件 (*.pdf)"); }

bool TqvxPDFExport::Export(const LaidOutReport& report, const QString& path, const QString& title,
                           QString& error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("无法写入文件 \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // On a render failure the save file is never committed, so nothing is written and
    // WriteReportPdf's error is returned as is.
    if (!WriteReportPdf(report, file, title, error, Progress)) return false;
    if (!file.commit()) {
        error = QStringLiteral("无法写入文件 \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString TqvxXLSExport::Caption() const { return QStringLiteral("Excel 文件"); }
QString TqvxXLSExport::Filter() const { return QStringLiteral("Excel 文件 (*.xls)"); }

bool TqvxXLSExport::Export(const LaidOutReport& report, const QString& path, const QString&, QString& error) const {
    QByteArray bytes;
    try {
        // The whole workbook is built in memory before the file is touched, so a report too large
        // for the format fails with its message and no file.
        bytes = WriteReportXls(BuildCellModel(report));
    } catch (const qv::XlsWriteError& e) {
        error = QStringLiteral("无法写入文件 \"%1\": %2").arg(path, e.message());
        return false;
    }
    return WriteFileWhole(path, bytes, error);
}

QString TqvxHTMLExport::Caption() const { return QStringLiteral("HTML 文件"); }
QString TqvxHTMLExport::Filter() const { return QStringLiteral("HTML 文件 (*.html *.htm)"); }

bool TqvxHTMLExport::Export(const LaidOutReport& report, const QString& path, const QString& title,
                            QString& error) const {
    return WriteFileWhole(path, WriteReportHtml(BuildCellModel(report), title), error);
}

QString TqvxRTFExport::Caption() const { return QStringLiteral("RTF 文件"); }
QString TqvxRTFExport::Filter() const { return QStringLiteral("RTF 文件 (*.rtf)"); }

bool TqvxRTFExport::Export(const LaidOutReport& report, const QString& path, const QString&, QString& error) const {
    return WriteFileWhole(path, WriteReportRtf(BuildCellModel(report), report), error);
}

QString TqvxJPEGExport::Caption() const { return QStringLiteral("JPEG 图片"); }
QString TqvxJPEGExport::Filter() const { return QStringLiteral("JPEG 图片 (*.jpg *.jpeg)"); }

QString TqvxJPEGExport::PagePath(const QString& path, int page) {
    // Page 1 keeps the chosen path; later pages use the complete base name plus _n: "/a/r.jpg",
    // page 3 gives "/a/r_3.jpg", and a path without suffix gets "jpg".
    if (page <= 1) return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    return info.dir().filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(page).arg(suffix));
}

bool TqvxJPEGExport::Export(const LaidOutReport& report, const QString& path, const QString&, QString& error) const {
    // All pages are rendered at 150 dpi before anything is written; fewer images than pages means
    // the render was stopped, which returns false with an empty error and no files.
    const std::vector<QByteArray> pages = RenderReportJpegs(report, 150, Progress);
    if (pages.size() != report.pages.size()) {
        error.clear();
        return false;
    }
    QStringList written;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const QString name = PagePath(path, int(i) + 1);
        if (!WriteFileWhole(name, pages[i], error)) {
            // Removes the pages already written so a failure leaves none of this export behind.
            for (const QString& w : written) QFile::remove(w);
            return false;
        }
        written << name;
    }
    return true;
}

// ---- registration --------------------------------------------------------------

namespace {
struct Registered {
    QString name;
    std::function<std::unique_ptr<TqvxCustomExport>()> make;
};
std::vector<Registered>& registry() {
    // Function-local static, built on first use, shared by registration and lookup.
    static std::vector<Registered> r;
    return r;
}
template <typename T>
void add() {
    // Constructs a T only to read its class name; a name already present is skipped, which is why
    // registering twice changes nothing.
    const QString name = T().ClassName();
    for (const Registered& r : registry())
        if (r.name == name) return;
    registry().push_back({name, [] { return std::make_unique<T>(); }});
}
} // namespace

void RegisterReportExports() {
    add<TqvxPDFExport>();
    add<TqvxXLSExport>();
    add<TqvxHTMLExport>();
    add<TqvxJPEGExport>();
    add<TqvxRTFExport>();
}

QStringList RegisteredReportExports() {
    QStringList names;
    for (const Registered& r : registry()) names << r.name;
    return names;
}

std::unique_ptr<TqvxCustomExport> CreateReportExport(const QString& className) {
    for (const Registered& r : registry())
        if (r.name == className) return r.make();
    return nullptr;
}

} // namespace qv::report
