/*
 * Lays out a report template over the rows of its bound data set, producing pages of placed texts,
 * lines and rectangles plus a group outline. The Layout constructor checks the data item's name
 * and group fields, then compiles each band's text parts into field indices, variable indices and
 * shared sum slots. run walks the rows, breaking groups where a group field's shown text changes
 * and starting a page when a band does not fit. Page, group and report accumulators gather sums
 * and counts as rows are placed; SUM and COUNT parts read the accumulator of their band's scope.
 * When a text uses TotalPages, a first pass only counts pages and a second pass emits them.
 */
#include "report/report_layout.h"

#include "grid/displayformat.h"

#include <algorithm>
#include <optional>

namespace qv::report {

// The position of each name is its Var value (see the enum below), since compile turns a name into
// its index here; the two lists must keep the same order.
const QStringList& SystemVariableNames() {
    static const QStringList names = {
        QStringLiteral("Date"),          QStringLiteral("Time"),          QStringLiteral("Page"),
        QStringLiteral("Page#"),         QStringLiteral("TotalPages"),    QStringLiteral("TotalPages#"),
        QStringLiteral("Line"),          QStringLiteral("Line#"),         QStringLiteral("CompanyName#"),
        QStringLiteral("OperatorName#"), QStringLiteral("BegDate"),       QStringLiteral("EndDate"),
    };
    return names;
}

// -1 means no fixed decimals: the value is written by Currency's own toString. The final return
// covers a value outside the enumerators.
int FormatDecimals(NumberFormat format) {
    switch (format) {
    case NumberFormat::None: return -1;
    case NumberFormat::Integer: return 0;
    case NumberFormat::Fixed2:
    case NumberFormat::Grouped2: return 2;
    case NumberFormat::Fixed4: return 4;
    }
    return -1;
}

// Grouped2 example: "-1234567.50" has its point at 8, so commas go in at 5 and then at 2, giving
// "-1,234,567.50"; inserting from the right keeps the earlier positions valid.
QString FormatReportNumber(Currency value, NumberFormat format, bool zeroBlank) {
    const int decimals = FormatDecimals(format);
    // Currency::toString rounds half away from zero on the exact amount and
    // drops the sign of a value that rounds to zero.
    QString s = decimals < 0 ? value.toString() : value.toString(decimals);
    const bool negative = s.startsWith(QLatin1Char('-'));
    // Checked on the formatted text, so a value that rounds to zero at the format's decimals
    // (0.004 with two decimals gives "0.00") is blanked as well.
    if (zeroBlank) {
        bool zero = true;
        for (QChar c : s)
            if (c.isDigit() && c != QLatin1Char('0')) zero = false;
        if (zero) return {};
    }
    if (format == NumberFormat::Grouped2) {
        const qsizetype start = negative ? 1 : 0;
        qsizetype point = s.indexOf(QLatin1Char('.'));
        if (point < 0) point = s.size();
        // The i > start test keeps a comma from landing at the start or right after the sign:
        // "123.00" and "-123.00" get none.
        for (qsizetype i = point - 3; i > start; i -= 3) s.insert(i, QLatin1Char(','));
    }
    return s;
}

namespace {

// The same order as SystemVariableNames; vPage through vLineN are the numeric variables, a range
// that compile relies on.
enum Var { vDate, vTime, vPage, vPageN, vTotal, vTotalN, vLine, vLineN, vCompany, vOperator, vBeg, vEnd };

// One compiled part of a text; index means a field index, a Var value or a sum slot, according to
// kind.
struct RPart {
    enum Kind { Literal, Field, Variable, Sum, Count } kind = Literal;
    QString literal;
    int index = -1; // field, variable or sum slot
};

struct RText {
    const TextObject* object = nullptr;
    std::vector<RPart> parts;
    // Only then does the placed text also carry its value as a number.
    bool singleNumber = false; // one numeric part alone
};

struct RBand {
    const Band* band = nullptr;
    std::vector<RText> texts;
};

// Which accumulator a SUM or COUNT of a band reads.
enum class Scope { Running, Group, Page, Report };

// Used once per layout: the constructor compiles and checks, and run lays out. It keeps references
// to the variables and the progress callback, so it lives only within LayoutReport's call.
class Layout {
public:
    Layout(const std::shared_ptr<const ReportTemplate>& t, const TqvxDBDataset& data, const ReportVariables& vars,
           const LayoutProgress& progress)
        : t_(*t), rs_(data.Recordset()), vars_(vars), progress_(progress) {
        // The shared template stays alive in the result, so the TextObject pointers kept as placed
        // texts' styles remain valid.
        out_.tmpl = t;
        out_.pageWidth = t_.pageWidth;
        out_.pageHeight = t_.pageHeight;
        data.InitDataSet();
        // Compared without case, so "List" binds to item "list".
        if (data.Name().compare(t_.dataItem, Qt::CaseInsensitive) != 0)
            fail(t_.data->line, QStringLiteral("数据项 \"%1\" 与报表绑定的数据项 \"%2\" 不符").arg(t_.dataItem, data.Name()));
        for (const Group& g : t_.groups) {
            const int f = rs_->fieldIndex(g.field);
            if (f < 0) fail(g.line, QStringLiteral("分组字段 \"%1\" 不在数据项 \"%2\" 中").arg(g.field, t_.dataItem));
            groupFields_.push_back(f);
        }
        // Compiling fills sumFields_ and may set usesTotalPages_; both must be final before the
        // accumulators are sized below and before run picks its pass count.
        title_ = compile(t_.title);
        pageHeader_ = compile(t_.pageHeader);
        header_ = compile(t_.header);
        data_ = compile(t_.data);
        summary_ = compile(t_.summary);
        pageFooter_ = compile(t_.pageFooter);
        for (const Group& g : t_.groups) {
            groupHeaders_.push_back(compile(g.header));
            groupFooters_.push_back(compile(g.footer));
        }
        // The group accumulators exist before allAccs runs, so they get a sum per slot too.
        groupAcc_.assign(t_.groups.size(), Acc{});
        for (Acc* a : allAccs()) a->sums.assign(sumFields_.size(), Currency());
    }

    LaidOutReport run() {
        // passes_ only scales the progress total: 2 passes of n rows report 2n steps.
        passes_ = usesTotalPages_ ? 2 : 1;
        if (usesTotalPages_) {
            // The first pass only counts pages: band heights are fixed, so the
            // texts of the second pass cannot change where a page breaks.
            emit_ = false;
            pass();
            totalPages_ = pageNo_;
            emit_ = true;
            reset();
            // Progress in the second pass starts at n, after the counting pass.
            passDone_ = 1;
        }
        pass();
        // In one pass no text reads TotalPages, so setting it afterwards changes no output.
        if (!usesTotalPages_) totalPages_ = pageNo_;
        return std::move(out_);
    }

private:
    // One running total per sum slot, in slot order, and the number of rows added.
    struct Acc {
        std::vector<Currency> sums;
        qint64 count = 0;
        void clear() {
            std::fill(sums.begin(), sums.end(), Currency());
            count = 0;
        }
    };

    [[noreturn]] void fail(int line, const QString& cause) const {
        throw ReportError(TemplateError{t_.fileName, line, cause}.message());
    }

    // The pointers stay valid only until groupAcc_ is reassigned.
    std::vector<Acc*> allAccs() {
        std::vector<Acc*> v{&pageAcc_, &reportAcc_};
        for (Acc& a : groupAcc_) v.push_back(&a);
        return v;
    }

    // An absent band compiles to nullopt. A name resolves first as a field, then as a variable, so
    // a field named "Date" hides the Date variable. Unknown names and non-numeric SUM fields throw
    // ReportError with the text's line.
    std::optional<RBand> compile(const std::optional<Band>& band) {
        if (!band) return std::nullopt;
        RBand rb;
        rb.band = &*band;
        for (const TextObject& o : band->texts) {
            RText rt;
            rt.object = &o;
            for (const TextPart& p : o.parts) {
                RPart rp;
                switch (p.kind) {
                case TextPart::Literal:
                    rp.kind = RPart::Literal;
                    rp.literal = p.text;
                    break;
                case TextPart::Name: {
                    const int f = rs_->fieldIndex(p.text);
                    if (f >= 0) {
                        rp.kind = RPart::Field;
                        rp.index = f;
                    } else {
                        const int v = int(SystemVariableNames().indexOf(p.text));
                        if (v < 0)
                            fail(o.line, QStringLiteral("\"%1\" 既不是数据项 \"%2\" 的字段，也不是报表变量")
                                             .arg(p.text, t_.dataItem));
                        rp.kind = RPart::Variable;
                        rp.index = v;
                        // Any TotalPages text makes run lay out twice.
                        if (v == vTotal || v == vTotalN) usesTotalPages_ = true;
                    }
                    break;
                }
                case TextPart::Sum: {
                    const int f = rs_->fieldIndex(p.text);
                    if (f < 0) fail(o.line, QStringLiteral("求和字段 \"%1\" 不在数据项 \"%2\" 中").arg(p.text, t_.dataItem));
                    if (!isNumericKind(rs_->fieldDef(f).kind))
                        fail(o.line, QStringLiteral("求和字段 \"%1\" 不是数值").arg(p.text));
                    rp.kind = RPart::Sum;
                    // Several texts summing one field share one slot and so one total.
                    rp.index = sumSlot(f);
                    break;
                }
                case TextPart::Count: rp.kind = RPart::Count; break;
                }
                rt.parts.push_back(std::move(rp));
            }
            // Only a text of a single part can be a number: a sum, a count, a numeric field, or a
            // page or line number; Date, Time and the names are not.
            if (rt.parts.size() == 1) {
                const RPart& only = rt.parts.front();
                rt.singleNumber = only.kind == RPart::Sum || only.kind == RPart::Count ||
                                  (only.kind == RPart::Field && isNumericKind(rs_->fieldDef(only.index).kind)) ||
                                  (only.kind == RPart::Variable && only.index >= vPage && only.index <= vLineN);
            }
            rb.texts.push_back(std::move(rt));
        }
        return rb;
    }

    int sumSlot(int field) {
        for (std::size_t i = 0; i < sumFields_.size(); ++i)
            if (sumFields_[i] == field) return int(i);
        sumFields_.push_back(field);
        return int(sumFields_.size() - 1);
    }

    // Clears what a counting pass left behind; startPage sets y_ and the per-page flags itself.
    void reset() {
        out_.pages.clear();
        out_.outline.clear();
        pageNo_ = 0;
        lineTotal_ = 0;
        lineInGroup_ = 0;
        for (Acc* a : allAccs()) a->clear();
    }

    // ---- values -------------------------------------------------------------

    static std::optional<Currency> numberOf(const QVariant& v, FieldKind kind) {
        // Empty values give no number. Currency's raw value holds four decimals, so an integer
        // field's 5 becomes raw 50000.
        if (isEmptyValue(v)) return std::nullopt;
        switch (kind) {
        case FieldKind::Bcd:
        case FieldKind::Currency: return v.value<Currency>();
        case FieldKind::Float: return Currency::fromDouble(v.toDouble());
        default: return Currency::fromRaw(v.toLongLong() * 10000);
        }
    }

    // Called once per data row, on the page it is placed on. Null or empty cells add nothing to
    // sums, but the row still counts; each row goes into the page, report and every group
    // accumulator.
    void addRow(Bookmark row) {
        for (std::size_t i = 0; i < sumFields_.size(); ++i) {
            const int f = sumFields_[i];
            if (rs_->cellIsNull(row, f)) continue;
            const auto n = numberOf(rs_->cellValue(row, f), rs_->fieldDef(f).kind);
            if (!n) continue;
            pageAcc_.sums[i] += *n;
            reportAcc_.sums[i] += *n;
            for (Acc& a : groupAcc_) a.sums[i] += *n;
        }
        ++pageAcc_.count;
        ++reportAcc_.count;
        for (Acc& a : groupAcc_) ++a.count;
    }

    // Running falls to the report accumulator, so a sum in a row or group header shows the
    // report's total so far. level is read only for Group.
    const Acc& accFor(Scope scope, int level) const {
        switch (scope) {
        case Scope::Group: return groupAcc_[std::size_t(level)];
        case Scope::Page: return pageAcc_;
        default: return reportAcc_;
        }
    }

    // Text parts append and continue; number parts leave the switch and are formatted at the end
    // with the object's format and zero blanking.
    void evaluate(const RText& rt, Bookmark row, Scope scope, int level, PlacedText& out) const {
        const TextObject& o = *rt.object;
        QString text;
        for (const RPart& p : rt.parts) {
            std::optional<Currency> number;
            switch (p.kind) {
            case RPart::Literal: text += p.literal; continue;
            case RPart::Field: {
                // There is no row when the data set is empty: the title, summary and footer are
                // then placed with NoBookmark and their fields print nothing.
                if (row == NoBookmark) continue;
                const FieldKind kind = rs_->fieldDef(p.index).kind;
                const QVariant v = rs_->cellValue(row, p.index);
                if (isNumericKind(kind)) {
                    number = numberOf(v, kind);
                    if (!number) continue;
                    // Without a format, a float shows its shortest text rather than four fixed
                    // decimals.
                    if (o.format == NumberFormat::None && kind == FieldKind::Float) {
                        // Without a format a float shows its own shortest text.
                        if (o.zeroBlank && v.toDouble() == 0) continue;
                        text += QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
                        if (rt.singleNumber) setNumber(out, *number, o.format);
                        continue;
                    }
                } else {
                    text += displayText(v, kind);
                    continue;
                }
                break;
            }
            case RPart::Variable:
                switch (p.index) {
                case vDate: text += vars_.runStart.date().toString(QStringLiteral("yyyy-MM-dd")); continue;
                case vTime: text += vars_.runStart.time().toString(QStringLiteral("HH:mm:ss")); continue;
                case vPage:
                case vPageN: number = Currency::fromRaw(qint64(pageNo_) * 10000); break;
                case vTotal:
                case vTotalN: number = Currency::fromRaw(qint64(totalPages_) * 10000); break;
                case vLine: number = Currency::fromRaw(lineInGroup_ * 10000); break;
                case vLineN: number = Currency::fromRaw(lineTotal_ * 10000); break;
                case vCompany: text += vars_.companyName; continue;
                case vOperator: text += vars_.operatorName; continue;
                case vBeg: text += vars_.begDate; continue;
                case vEnd: text += vars_.endDate; continue;
                }
                break;
            case RPart::Sum: number = accFor(scope, level).sums[std::size_t(p.index)]; break;
            case RPart::Count: number = Currency::fromRaw(accFor(scope, level).count * 10000); break;
            }
            const QString shown = FormatReportNumber(*number, o.format, o.zeroBlank);
            text += shown;
            // A zero that was blanked leaves the text without a number.
            if (rt.singleNumber && !shown.isEmpty()) setNumber(out, *number, o.format);
        }
        out.text = std::move(text);
    }

    // With no fixed decimals the exact raw value is kept. Otherwise pow10[d] scales a magnitude
    // counted in d-th decimals back to raw units: 1.2345 with two decimals rounds to 123, giving
    // raw 12300.
    static void setNumber(PlacedText& out, Currency n, NumberFormat format) {
        const int d = FormatDecimals(format);
        out.hasNumber = true;
        out.decimals = std::int8_t(d);
        if (d < 0) {
            out.numberRaw = n.raw();
            return;
        }
        // The number as shown: rounded half away from zero to the format's decimals.
        // Rounded at the limits it may pass the range: it then stays at the limit.
        static const std::uint64_t pow10[] = {10000, 1000, 100, 10, 1};
        const std::uint64_t r = std::min(n.roundedMagnitude(d) * pow10[d], std::uint64_t(Currency::kMaxRaw));
        out.numberRaw = n.raw() < 0 ? -qint64(r) : qint64(r);
    }

    // ---- placing ------------------------------------------------------------

    double bottomLimit() const {
        // The page footer's height is kept free at the bottom of every page.
        return t_.pageHeight - t_.marginBottom - (pageFooter_ ? pageFooter_->band->height : 0);
    }

    // With emit_ off only y_ advances, so the counting pass breaks pages exactly as the emitting
    // pass does. Boxes are offset by the left margin and the band's top.
    void place(const RBand& rb, Bookmark row, Scope scope = Scope::Running, int level = 0) {
        const Band& b = *rb.band;
        if (emit_) {
            ReportPage& page = out_.pages.back();
            PlacedBand pb;
            pb.kind = b.kind;
            pb.top = y_;
            pb.height = b.height;
            // firstText and textCount index this band's texts within page.texts.
            pb.firstText = int(page.texts.size());
            pb.textCount = int(rb.texts.size());
            const double x0 = t_.marginLeft;
            for (const RText& rt : rb.texts) {
                PlacedText pt;
                const TextObject& o = *rt.object;
                pt.box = QRectF(x0 + o.x, y_ + o.y, o.w, o.h);
                pt.style = &o;
                evaluate(rt, row, scope, level, pt);
                page.texts.push_back(std::move(pt));
            }
            for (const LineObject& l : b.lines)
                page.lines.push_back({QLineF(x0 + l.x1, y_ + l.y1, x0 + l.x2, y_ + l.y2), l.width});
            for (const RectObject& r : b.rects) page.rects.push_back({QRectF(x0 + r.x, y_ + r.y, r.w, r.h), r.width});
            page.bands.push_back(pb);
        }
        y_ += b.height;
    }

    // The title goes only on page 1. Clearing the page accumulator makes page sums cover one page.
    // Clearing headerOnPage_ makes the next row band bring the column header.
    void startPage(Bookmark row) {
        ++pageNo_;
        if (emit_) out_.pages.emplace_back();
        y_ = t_.marginTop;
        bodyOnPage_ = false;
        headerOnPage_ = false;
        pageAcc_.clear();
        if (pageNo_ == 1 && title_) place(*title_, row);
        if (pageHeader_) place(*pageHeader_, row);
    }

    // The footer sits at the bottom however full the page is; its sums read the page accumulator
    // and its fields the last row placed.
    void finishPage(Bookmark lastRow) {
        if (!pageFooter_) return;
        y_ = t_.pageHeight - t_.marginBottom - pageFooter_->band->height;
        place(*pageFooter_, lastRow, Scope::Page);
    }

    // Places a band of the body, starting a new page first when it does not
    // fit; a page that holds no body band yet takes it anyway (clipped), so a
    // band taller than the page cannot loop. The bands of the rows (group
    // headers, data rows, group footers) get the header band above them once
    // per page; the summary does not.
    void placeBody(const RBand& rb, Bookmark row, Bookmark lastRow, Scope scope = Scope::Running, int level = 0,
                   bool wantsHeader = false, bool countsRow = false) {
        // The header's height counts in the fit test, so a header is never left alone at a page's
        // foot.
        const bool withHeader = wantsHeader && header_ && !headerOnPage_;
        const double need = rb.band->height + (withHeader ? header_->band->height : 0);
        // The small tolerance lets a band that exactly fills the page stay on it despite rounding
        // in the summed heights.
        if (bodyOnPage_ && y_ + need > bottomLimit() + 1e-9) {
            // The closing footer shows the previous row; the new page's title and header show the
            // row that moved.
            finishPage(lastRow);
            startPage(row);
        }
        // A group begins where its first band stands.
        for (const std::size_t i : pendingOutline_) {
            // Set after any page break, so the outline points where the group's first band
            // actually stands.
            out_.outline[i].page = int(out_.pages.size()) - 1;
            out_.outline[i].y = y_;
        }
        pendingOutline_.clear();
        if (wantsHeader && header_ && !headerOnPage_) {
            place(*header_, row);
            headerOnPage_ = true;
        }
        // A row counts on the page it is placed on.
        if (countsRow) addRow(row);
        place(rb, row, scope, level);
        bodyOnPage_ = true;
    }

    // Groups compare by displayed text, so values shown alike fall in one group.
    QString groupKey(Bookmark row, std::size_t level) const {
        const int f = groupFields_[level];
        return displayText(rs_->cellValue(row, f), rs_->fieldDef(f).kind);
    }

    void pass() {
        const int n = rs_->recordCount();
        const Bookmark first = n > 0 ? rs_->bookmarkAt(0) : NoBookmark;
        startPage(first);
        const std::size_t levels = t_.groups.size();
        std::vector<QString> keys(levels);
        Bookmark prev = NoBookmark;
        const qint64 total = qint64(n) * passes_;
        for (int i = 0; i < n; ++i) {
            // Progress is reported every 256 rows; a false answer stops the layout by throwing
            // LayoutCancelled.
            if (progress_ && (i & 255) == 0 && !progress_(qint64(n) * passDone_ + i, total)) throw LayoutCancelled();
            const Bookmark row = rs_->bookmarkAt(i);
            // The outermost group whose field text changed breaks, and every
            // group inside it with it; rows are never re-sorted.
            std::size_t breakAt = levels;
            for (std::size_t g = 0; g < levels; ++g) {
                const QString k = groupKey(row, g);
                if (i == 0 || k != keys[g]) {
                    if (breakAt == levels) breakAt = g;
                }
                keys[g] = k;
            }
            if (i == 0) breakAt = 0;
            if (breakAt < levels) {
                // The old groups' footers close first, with the previous row's values, before new
                // headers open.
                if (i > 0) closeGroups(breakAt, prev);
                for (std::size_t g = breakAt; g < levels; ++g) {
                    groupAcc_[g].clear();
                    if (emit_) {
                        pendingOutline_.push_back(out_.outline.size());
                        out_.outline.push_back({int(g), keys[g], 0, 0});
                    }
                    if (groupHeaders_[g]) placeBody(*groupHeaders_[g], row, prev, Scope::Running, 0, true);
                }
                // Resets on any group break, so Line numbers rows within the innermost group;
                // without groups it never resets and equals Line#.
                lineInGroup_ = 0;
            }
            ++lineInGroup_;
            ++lineTotal_;
            placeBody(*data_, row, prev, Scope::Running, 0, true, true);
            prev = row;
        }
        // At the end every open group closes, innermost first.
        if (n > 0) closeGroups(0, prev);
        // The summary reads the report totals and takes no column header above it.
        if (summary_) placeBody(*summary_, prev, prev, Scope::Report);
        finishPage(prev);
    }

    // Innermost group first: for three groups closed from level 1, footers 2 and then 1 are
    // placed.
    void closeGroups(std::size_t outermost, Bookmark lastRow) {
        for (std::size_t g = t_.groups.size(); g-- > outermost;)
            if (groupFooters_[g]) placeBody(*groupFooters_[g], lastRow, lastRow, Scope::Group, int(g), true);
    }

    const ReportTemplate& t_;
    RecordSetPtr rs_;
    const ReportVariables& vars_;
    const LayoutProgress& progress_;
    int passes_ = 1, passDone_ = 0;
    std::vector<std::size_t> pendingOutline_;
    LaidOutReport out_;
    std::vector<int> groupFields_;
    std::vector<int> sumFields_;
    std::optional<RBand> title_, pageHeader_, header_, data_, summary_, pageFooter_;
    std::vector<std::optional<RBand>> groupHeaders_, groupFooters_;
    std::vector<Acc> groupAcc_;
    Acc pageAcc_, reportAcc_;
    bool usesTotalPages_ = false;
    bool emit_ = true;
    int pageNo_ = 0;
    int totalPages_ = 0;
    qint64 lineTotal_ = 0;
    qint64 lineInGroup_ = 0;
    double y_ = 0;
    bool bodyOnPage_ = false;
    bool headerOnPage_ = false;
};

} // namespace

// Throws ReportError when the template does not match the data set, and LayoutCancelled when the
// progress callback declines.
LaidOutReport LayoutReport(const std::shared_ptr<const ReportTemplate>& tmpl, const TqvxDBDataset& data,
                           const ReportVariables& vars, const LayoutProgress& progress) {
    return Layout(tmpl, data, vars, progress).run();
}

} // namespace qv::report
