// What the lookup fields of the business dialogs stand on: the selection
// dialogs, found by their entry name (a picker may live in a library above
// the one that opens it), and the three lookups every reference column
// offers: the display text of the referenced row, a search that settles a
// typed text to one row, and a default row.
#pragma once

#include "core/records/QvParameters.h"
#include "core/records/recordset.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/maintenance/lookupfield.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace qv {

// A selection dialog: shown modally with the typed text as its search text and
// Params as its filter bag; 1 when a row was confirmed (Result a bag holding
// "rid"), 2 when cancelled.
using SelectionEntry = std::function<int(const QVariant& Env, const QString& SearchText,
                                         const QVariant& Params, QVariant& Result)>;

// Makes the dialog known under its entry name ("ht_person_sel"); an empty entry
// forgets the name. Returns the entry the name had before (empty for none), so
// that whoever replaces one for a while can put it back.
SelectionEntry RegisterSelection(const QString& name, SelectionEntry entry);
// Shows the dialog of that name. A name nobody registered shows nothing and
// counts as cancelled (2, Result unassigned).
int CallSelection(const QString& name, const QVariant& Env, const QString& SearchText, const QVariant& Params,
                  QVariant& Result);

// The lookups of a table that lives in a library above the dialogs that show
// it (the receivables, referred to by a fee): that library registers the
// table's display text, search and default row under the table name at start,
// and the dialogs below reach them by name. The ops' SearchParams are unused.
// Registering ops without any operation forgets the name. Returns the ops the
// name had before (without any operation for none).
LookupOps RegisterLookup(const QString& table, LookupOps ops);
// Text := the registered display text; "请选择" while nothing is registered.
void LookupPropertyStr(const QString& table, const QVariant& Rid, const QVariant& Env, QString& Text);
// The registered search; with nothing registered it counts as cancelled (2,
// Result unassigned).
int LookupSearch(const QString& table, const QVariant& Env, const QString& SearchText, const QVariant& Params,
                 QVariant& Result);
// Rid := the registered default row; unassigned while nothing is registered.
void LookupDefault(const QString& table, const QVariant& Env, QVariant& Rid);
// Ops for a lookup field that reach the registry at each call, so a field
// built before the registration still finds it.
LookupOps RegisteredLookupOps(const QString& table);

// Base of the lookup objects `Tufo_X` that offer lookups: it keeps the outputs
// of the last display-text or default call. Each lookup calls the facade of
// the referenced table, which shows a failed call's text itself; a database
// error is an exception that leaves the lookup.
class LookupObject {
public:
    QString Text;
    int ErrCode = 0;
    QString ErrMsg;
    QVariant Result;
    int LastResult = 0;

protected:
    // Text := the referenced row's display text ("请选择" when no single row has that rid).
    template <class Facade>
    void propertyStr(Facade& facade, const QVariant& Rid, const QVariant& Env, QString& text) {
        Text.clear();
        LastResult = facade.GetPropertyStr(Env, int(variantToInt(Rid)), Text, ErrCode, ErrMsg, Result);
        text = Text;
    }

    // A search whose rows are exactly one settles at once: Result := {"rid",
    // "SearchValue": the typed text}, 1. Otherwise the selection dialog opens
    // with the typed text and Params, and its answer is returned; a settling
    // search (Params holding kSettleEntry) that finds no row answers
    // kNoRowMatches instead.
    template <class Facade>
    int search(Facade& facade, const QString& selection, const QVariant& Env, const QString& SearchText,
               const QVariant& Params, QVariant& result) {
        result = QVariant();
        int code = 0;
        QString msg;
        QVariant rows;
        TQvParameters filter;
        filter.SetData(Params);
        const bool settle = filter.GetParam(QLatin1String(kSettleEntry)).isValid();
        filter.SetParam(QLatin1String(kSettleEntry), QVariant());
        if (facade.Search(Env, SearchText, filter.GetData(), code, msg, rows) == 1) {
            if (const QVariant rid = soleRid(rows); rid.isValid()) {
                TQvParameters bag;
                bag.SetParam(QStringLiteral("rid"), rid);
                bag.SetParam(QStringLiteral("SearchValue"), SearchText);
                result = bag.GetData();
                return 1;
            }
            if (settle && rowCount(rows) == 0) return kNoRowMatches;
        }
        result = QVariant();
        return CallSelection(selection, Env, SearchText, filter.GetData(), result);
    }

    // Rid := the rid of the referenced table's default query when it gives
    // exactly one row (so only while that table holds a single row); else unassigned.
    template <class Facade> void defaultRid(Facade& facade, const QVariant& Env, QVariant& Rid) {
        Rid = QVariant();
        LastResult = facade.GetDefault(Env, QStringLiteral(""), ErrCode, ErrMsg, Result);
        if (LastResult == 1) Rid = soleRid(Result);
    }

private:
    // The "rid" of the only row of a result; unassigned for none or several.
    static QVariant soleRid(const QVariant& rows);
    static int rowCount(const QVariant& rows);
};

} // namespace qv
