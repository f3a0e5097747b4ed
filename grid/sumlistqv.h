// The sums behind the footer row: totals, averages and counts over the rows the
// grid shows, kept exact in the currency kind and computed when first read
// after a change, so a load of a million rows pays for one pass per summed
// field instead of one update per row.
#pragma once

#include "core/records/variant.h"

#include <QHash>
#include <QObject>
#include <QString>

class TDBGridQvData;

class TDBGridQvSumList : public QObject {
    Q_OBJECT
public:
    explicit TDBGridQvSumList(TDBGridQvData* grid) : grid_(grid) {}

    // Off at creation; the grid switches it with its sum row.
    bool Active() const { return active_; }
    void setActive(bool on);
    // The rows changed: the sums are taken again when next read.
    void SumListChanged();
    // Drops every total and announces a full recalculation.
    void RecalcAll();

    // Over the non-null cells of the field in the rows the grid shows; a field
    // that is no number or does not exist gives 0.
    qv::Currency Sum(const QString& fieldName);
    qv::Currency Avg(const QString& fieldName);
    // Rows the grid shows.
    int Count() const;

    // With ExternalRecalc the list takes no sums itself: the OnRecalcAll
    // handler hands them in with SetExternalTotals, and a field it leaves out
    // sums to 0. A change of the rows then asks the handler again.
    bool ExternalRecalc() const { return externalRecalc_; }
    void setExternalRecalc(bool on);
    void SetExternalTotals(const QString& fieldName, qv::Currency sum, qint64 count);
    // The sums read the rows in place, never through the cursor, so reading
    // "virtual records" is what the list always does; the flag is kept for
    // the settings that name it.
    bool VirtualRecords = false;

Q_SIGNALS:
    void OnRecalcAll(TDBGridQvSumList* sender);
    void OnAfterRecalcAll(TDBGridQvSumList* sender);
    // Footers must be repainted.
    void Changed();

private:
    struct Totals {
        qv::Currency sum;
        qint64 count = 0;
    };
    const Totals& totals(const QString& fieldName);

    TDBGridQvData* grid_;
    bool active_ = false;
    bool externalRecalc_ = false;
    QHash<QString, Totals> external_;
    QHash<QString, Totals> cache_;
};
