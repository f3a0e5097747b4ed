// What a report template's elements may carry: each attribute's kind, the
// value it stands for when left out, and what the reader accepts. The reader
// refuses anything else; the designer offers exactly this, so a template it
// writes is one the reader reads as the designer showed it.
#pragma once

#include <QString>
#include <QAnyStringView>
#include <QStringView>
#include <span>

namespace qv::report {

// What one template may hold: far more than any report prints, far less than
// would take the reader's stack, or minutes and gigabytes to lay out.
constexpr qsizetype kMaxTemplateBytes = qsizetype(1) << 20;
constexpr int kMaxGroupDepth = 8;
constexpr int kMaxObjects = 2000;
constexpr qsizetype kMaxTextLength = 4000;
// Any number of a template, in mm or pt.
constexpr double kMaxTemplateNumber = 10000;

enum class AttrKind {
    Number,  // within [low, high] (low itself refused when lowOpen)
    Text,    // any text
    Choice,  // one of values
    Flag,    // "1" or "true" on, "0", "false" or empty off; written "1"
    Marker,  // present only as values[0], which is on
    Borders, // letters of "ltrb"
};

struct TemplateAttr {
    const char* name;
    AttrKind kind;
    // What an absent attribute stands for; null: it is required.
    const char* fallback;
    double low = -kMaxTemplateNumber, high = kMaxTemplateNumber;
    bool lowOpen = false;
    // The reader's cause for a number within the template's range but out of
    // this attribute's.
    const char* rangeCause = nullptr;
    // Choice: the accepted values, in the order of the enumeration they read
    // into; Marker: the one value.
    std::span<const char* const> values = {};
};

// The attributes of an element by its tag, in the order templates write
// them; a band's tag stands for its band. Empty for an unknown tag.
std::span<const TemplateAttr> templateAttributes(QAnyStringView tag);
// One of them; null when the element has no such attribute.
const TemplateAttr* templateAttribute(QAnyStringView tag, QAnyStringView name);

// A Flag's value read: false with `on` untouched when it is no flag value.
bool readFlag(QStringView value, bool& on);
// A number attribute's value read: false when it is no number of a template.
bool readTemplateNumber(QStringView value, double& v);
// Whether a number lies within the attribute's range.
bool inRange(const TemplateAttr& a, double v);

} // namespace qv::report
