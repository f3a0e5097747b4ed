// The papers a report is laid out on: the names templates and report files
// write, the page size Qt prints them on, and their portrait size in mm.
#pragma once

#include <QPageSize>
#include <QStringView>
#include <span>

namespace qv::report {

struct Paper {
    const char* name;
    QPageSize::PageSizeId id;
    double widthMm, heightMm; // portrait
};

// In the order the choosers offer them; the first is the default.
std::span<const Paper> papers();

// Their names, in that order.
std::span<const char* const> paperNames();

// The paper of a name; null for a name no template may write.
const Paper* paperNamed(QStringView name);

// The paper of a page size; A4 for one that is none of ours.
const Paper& paperOf(QPageSize::PageSizeId id);

} // namespace qv::report
