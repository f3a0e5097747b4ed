// The contract settlement statement, computed without a window: what one
// contract, or all contracts of a filter together, are to receive against
// what they are to pay, on the equipment side (types beginning with "设备",
// with five taxes) and the installation side (every other type and the
// contract fees, with the tax burden).
#pragma once

#include "contract/reports/ht_rows_sheet.h"
#include "core/records/recordset.h"

#include <QString>
#include <QVariant>
#include <optional>

// The filter panel as the totals read it.
struct ExchangeFilter {
    std::optional<QString> voctype; // the selected item of the contract type list; none: no item selected
    // Each lookup edit's text and key value (its rid), when it has them.
    QString salerText;
    std::optional<qint64> salerKey;
    QString salecompText;
    std::optional<qint64> salecompKey;
    QString purcompText;
    std::optional<qint64> purcompKey;
    QString begDate; // the date edits' texts, empty when a date edit is empty
    QString endDate;
};

// The WHERE text of the totals over the contracts of the filter: the type,
// the dates, open contracts only, then the salesperson, customer and
// supplier (by key when the edit holds one, else by the typed text
// anywhere in the name). Every typed text is an SQL literal.
QString BuildTotalsWhere(const ExchangeFilter& filter);

// The statement of the contract `rid`, or with rid = -1 the totals over the
// contracts `totalsWhere` selects (a text from BuildTotalsWhere). Read through
// the generic query with the window's bag; a block whose query fails is left
// out (the query service has shown why). Fields of the grid
// "ht_pact_arproductname" … "ht_pact_validsetup", and on every record the
// contract's number and parties (totalsHeader for the totals); an empty
// statement has no records.
qv::RecordSetPtr ht_exchange_rows(const QVariant& Env, int rid, const QString& totalsWhere = QString(),
                                  const qv::rpt::PactHeader& totalsHeader = {});

// The tab caption of one contract's statement; the print of the ticked
// contracts writes two blanks after the number.
QString ht_exchange_caption(const QString& vocno, bool printingTicked = false);
// The tab caption of the totals, and of the window before either.
QString ht_exchange_totals_caption();
QString ht_exchange_initial_caption();

// The fields of the statement grid, for the grid layout and the window.
qv::FieldDefs ht_exchange_fields();
