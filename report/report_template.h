// The report template: a small XML band layout (".qvxt" files of the file
// store), read into a tree of bands and objects. The README's section "Report
// templates" describes the format; this reader is a function from bytes to a
// template or one error naming the file, the line and the cause.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace qv::report {

// One piece of a text: a literal, a field or variable name, a sum of a field
// or a row count.
struct TextPart {
    enum Kind { Literal, Name, Sum, Count };
    Kind kind = Literal;
    QString text; // the literal, the name, or the summed field
};

// The number formats a text may carry; None writes numbers as they are.
enum class NumberFormat { None, Integer, Fixed2, Fixed4, Grouped2 };

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextObject {
    double x = 0, y = 0, w = 0, h = 0; // mm, relative to the band
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool borderLeft = false, borderTop = false, borderRight = false, borderBottom = false;
    double size = 0; // pt; 0 takes the template's font size
    bool bold = false;
    bool wrap = false;
    NumberFormat format = NumberFormat::None;
    bool zeroBlank = false;
    std::vector<TextPart> parts;
    int line = 0; // line of the element in the template, for messages
};

struct LineObject {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // mm
    double width = 0.2;                    // mm
    int line = 0;
};

struct RectObject {
    double x = 0, y = 0, w = 0, h = 0;
    double width = 0.2;
    int line = 0;
};

enum class BandKind { Title, PageHeader, Header, GroupHeader, Data, GroupFooter, Summary, PageFooter };

struct Band {
    BandKind kind = BandKind::Data;
    double height = 0; // mm
    std::vector<TextObject> texts;
    std::vector<LineObject> lines;
    std::vector<RectObject> rects;
    int line = 0;
};

struct Group {
    QString field;
    std::optional<Band> header;
    std::optional<Band> footer;
    int line = 0;
};

struct ReportTemplate {
    QString fileName;
    // Paper in mm (portrait sizes turned by the orientation) and margins.
    QString pageSizeName = QStringLiteral("A4");
    bool landscape = false;
    double pageWidth = 210, pageHeight = 297;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QString fontFamily = QStringLiteral("Noto Sans CJK SC");
    double fontSize = 9;
    QString dataItem; // the data band's item
    std::optional<Band> title, pageHeader, header, data, summary, pageFooter;
    std::vector<Group> groups; // outermost first
};

struct TemplateError {
    QString file;
    int line = 0;
    QString cause;
    // "<file>, 第 <line> 行: <cause>"
    QString message() const;
};

struct TemplateResult {
    std::shared_ptr<const ReportTemplate> report;
    std::optional<TemplateError> error;
    bool ok() const { return report != nullptr; }
};

// Reads a template from its bytes; fileName only names it in messages.
TemplateResult parseReportTemplate(const QByteArray& bytes, const QString& fileName);

// Splits a text into its parts; false with a cause on a bad placeholder.
bool parseTextParts(const QString& text, std::vector<TextPart>& parts, QString& cause);

// Band and format names as the template writes them.
QString bandElementName(BandKind kind);

// Sets a text's borders from the letters l, t, r, b; false for another letter.
bool applyBorderLetters(const QString& letters, TextObject& o);

} // namespace qv::report
