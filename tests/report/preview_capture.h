// What the report previews a test's windows open showed: the title and the
// texts of every page, recorded instead of the operator's answer.
#pragma once

#include "report/report_pageview.h"
#include "report/report_preview.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

namespace reporttest {

struct ShownReport {
    QString title;
    QStringList texts;
};

// An answer for the scripted services' dialogs: records each preview in
// shown and closes it.
inline std::function<int(QDialog&)> recordPreviews(std::vector<ShownReport>& shown) {
    return [&shown](QDialog& d) {
        auto* preview = qobject_cast<TqvxPreviewDialog*>(&d);
        if (!preview) return 0;
        ShownReport r{preview->windowTitle(), {}};
        if (const qv::report::LaidOutReport* laid = preview->pageView()->report())
            for (const qv::report::ReportPage& page : laid->pages)
                for (const qv::report::PlacedText& t : page.texts) r.texts << t.text;
        shown.push_back(std::move(r));
        return 0;
    };
}

} // namespace reporttest
