/*
 * Holds the fixed tables of the attributes each template element may carry, and the small readers
 * that check values against them. Each tag maps to an array of TemplateAttr, found by a linear
 * search of kElements; templateAttribute then searches that array by name. readFlag and
 * readTemplateNumber parse raw text, and inRange checks a number against the attribute's own
 * bounds, which can be narrower than the template-wide plus or minus kMaxTemplateNumber.
 */
#include "report/report_attributes.h"

#include "report/report_paper.h"

#include <cmath>

namespace qv::report {

namespace {

using K = AttrKind;
constexpr double kMax = kMaxTemplateNumber;

// Choice values are matched by position, the index being the enumeration value read, so reordering
// an array changes what existing templates mean.
constexpr const char* kVersions[] = {"1"};
constexpr const char* kOrientations[] = {"portrait", "landscape"};
constexpr const char* kAligns[] = {"left", "center", "right"};    // HAlign
constexpr const char* kValigns[] = {"top", "middle", "bottom"};   // VAlign
constexpr const char* kFormats[] = {"0", "0.00", "0.0000", "#,##0.00"}; // NumberFormat after None
constexpr const char* kBlank[] = {"blank"};

const char* const kMarginCause = "页边距不能为负";
const char* const kFontSizeCause = "字号无效";
const char* const kSizeCause = "宽度和高度不能为负";

const TemplateAttr kRoot[] = {{"version", K::Choice, nullptr, 0, 0, false, nullptr, kVersions}};
// The accepted sizes are whatever paperNames lists, so they follow the paper table.
const TemplateAttr kPage[] = {
    {"size", K::Choice, "A4", 0, 0, false, nullptr, paperNames()},
    {"orientation", K::Choice, "portrait", 0, 0, false, nullptr, kOrientations},
    {"left", K::Number, "10", 0, kMax, false, kMarginCause},
    {"top", K::Number, "10", 0, kMax, false, kMarginCause},
    {"right", K::Number, "10", 0, kMax, false, kMarginCause},
    {"bottom", K::Number, "10", 0, kMax, false, kMarginCause},
};
const TemplateAttr kFont[] = {
    {"family", K::Text, "Noto Sans CJK SC"},
    {"size", K::Number, "9", 0, 200, true, kFontSizeCause},
};
const TemplateAttr kBand[] = {{"height", K::Number, nullptr, 0, kMax, false, "带的高度不能为负"}};
// The data band reuses kBand[0] as a copy, so its height rule is the same as every other band's.
const TemplateAttr kData[] = {{"item", K::Text, nullptr}, kBand[0]};
const TemplateAttr kGroup[] = {{"field", K::Text, nullptr}};
// x and y keep only the template-wide range, so negative positions are accepted; only w and h must
// not be negative.
const TemplateAttr kText[] = {
    {"x", K::Number, nullptr},
    {"y", K::Number, nullptr},
    {"w", K::Number, nullptr, 0, kMax, false, kSizeCause},
    {"h", K::Number, nullptr, 0, kMax, false, kSizeCause},
    {"align", K::Choice, "left", 0, 0, false, nullptr, kAligns},
    {"valign", K::Choice, "top", 0, 0, false, nullptr, kValigns},
    {"border", K::Borders, ""},
    {"size", K::Number, "0", 0, 200, false, kFontSizeCause},
    {"bold", K::Flag, "0"},
    {"wrap", K::Flag, "0"},
    {"format", K::Choice, "", 0, 0, false, nullptr, kFormats},
    {"zero", K::Marker, "", 0, 0, false, nullptr, kBlank},
};
// Lines and rectangles carry no range cause: each number, width included, need only lie within the
// template-wide range.
const TemplateAttr kLine[] = {
    {"x1", K::Number, nullptr}, {"y1", K::Number, nullptr}, {"x2", K::Number, nullptr},
    {"y2", K::Number, nullptr}, {"width", K::Number, "0.2"},
};
const TemplateAttr kRect[] = {
    {"x", K::Number, nullptr}, {"y", K::Number, nullptr}, {"w", K::Number, nullptr},
    {"h", K::Number, nullptr}, {"width", K::Number, "0.2"},
};

struct ElementAttrs {
    const char* tag;
    std::span<const TemplateAttr> attrs;
};
// Every band tag shares kBand; data is the one band that adds an item name.
const ElementAttrs kElements[] = {
    {"qvreport", kRoot},     {"page", kPage},          {"font", kFont},       {"title", kBand},
    {"pageheader", kBand},   {"header", kBand},        {"groupheader", kBand}, {"data", kData},
    {"groupfooter", kBand},  {"summary", kBand},       {"pagefooter", kBand}, {"group", kGroup},
    {"text", kText},         {"line", kLine},          {"rect", kRect},
};

} // namespace

std::span<const TemplateAttr> templateAttributes(QAnyStringView tag) {
    for (const ElementAttrs& e : kElements)
        if (tag == QAnyStringView(e.tag)) return e.attrs;
    return {};
}

const TemplateAttr* templateAttribute(QAnyStringView tag, QAnyStringView name) {
    for (const TemplateAttr& a : templateAttributes(tag))
        if (name == QAnyStringView(a.name)) return &a;
    return nullptr;
}

bool readFlag(QStringView value, bool& on) {
    // Empty counts as off, so a blank flag reads like "0"; "TRUE" or "yes" are refused and leave
    // on untouched.
    if (value.isEmpty() || value == u"0" || value == u"false") on = false;
    else if (value == u"1" || value == u"true") on = true;
    else return false;
    return true;
}

bool readTemplateNumber(QStringView value, double& v) {
    bool ok = false;
    // Surrounding spaces are tolerated, and the finite check refuses any infinity or NaN that
    // parses.
    v = value.trimmed().toDouble(&ok);
    // Example: "10001" parses but lies above kMaxTemplateNumber, so false is returned while v
    // still holds 10001.
    return ok && std::isfinite(v) && v >= -kMaxTemplateNumber && v <= kMaxTemplateNumber;
}

bool inRange(const TemplateAttr& a, double v) {
    // With lowOpen the low end is excluded: for the font's (0, 200] a size of 0 fails and 0.5
    // passes; high is always inclusive.
    return (a.lowOpen ? v > a.low : v >= a.low) && v <= a.high;
}

} // namespace qv::report
