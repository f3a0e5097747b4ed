/*
 * Runs each table operation of the entity library in its own database operation. Writes go through
 * runWriting, which runs the body in a write transaction by runOperation; reads go through
 * runReading, which keeps an Operation for the call. Insert, Update and LoadExcel check references
 * to other tables first, then gather the dictionary values the row carries. Insert and LoadExcel
 * take the dictionary's and the table's locks; Insert and Update send the dictionary counting
 * along with the row's own write and finish it from the companion's rows. EntityFacade binds a
 * TableDesc t_ and routes each call through callFacade into these functions.
 */
#include "sysmgmt/refdata/entity/entity_ops.h"

#include "core/records/QvParameters.h"
#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/operation.h"
#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_db.h"
#include "sysmgmt/refdata/tables/sm_datadic.h"

namespace qv::entity {

// The lambda hands Result back to runOperation as the operation's value. When runOperation returns
// 0, whatever body put in Result is dropped, so the caller gets an empty Result with that code.
int runWriting(const QVariant& Env, QString& ErrMsg, QVariant& Result,
               const std::function<void(Tdpo_connect&)>& body) {
    const int r = runOperation(Env, ErrMsg, Result, TxMode::Write, [&](Tdpo_connect& c) {
        body(c);
        return Result;
    });
    if (r == 0) Result = QVariant();
    return r;
}

// The overload for operations that can meet a RowConflict: its code lands in ErrCode, and the
// exception goes on unchanged.
int runWriting(const QVariant& Env, int& ErrCode, QString& ErrMsg, QVariant& Result,
               const std::function<void(Tdpo_connect&)>& body) {
    return runWriting(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        try {
            body(c);
        } catch (const RowConflict& e) {
            ErrCode = e.code();
            // Rethrown so the inner runWriting's runOperation still sees the write fail; without
            // it, runOperation would see body return normally.
            throw;
        }
    });
}

// Reads take no write transaction: an Operation lives for the call and supplies the connection.
// Nothing is caught, so an exception from body leaves through Operation's destructor, and a normal
// return always gives 1.
int runReading(const QVariant& Env, QString& ErrMsg, QVariant& Result,
               const std::function<void(Tdpo_connect&)>& body) {
    Operation op(Env, ErrMsg, Result);
    body(op.connection());
    return 1;
}

namespace {

// Reads every dictionary column from the bag in one GetParams call and keeps those holding a
// non-empty text, each with its column's category. Example: columns unit (category A) and color
// (category B) with bag unit = "kg", color = "" give one use (A, "kg"). No columns gives none
// without touching the bag.
QList<DictionaryUse> dictionaryUses(const QList<DictColumn>& columns, const QVariant& Values) {
    QList<DictionaryUse> uses;
    if (columns.isEmpty()) return uses;
    QStringList names;
    names.reserve(columns.size());
    for (const DictColumn& d : columns)
        names.append(d.column);
    const QList<QVariant> values = TQvParameters(Values).GetParams(names);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QVariant& v = values[i];
        if (v.isValid() && !v.toString().isEmpty()) uses.append(DictionaryUse{columns[i].category, v});
    }
    return uses;
}

// The same from the row's values as columnValues read them, where every
// registered column is a column of the row's table.
QList<DictionaryUse> dictionaryUses(const QList<DictColumn>& columns, const EntityDpo& row,
                                    const QList<QVariant>& values, const QVariant& Values) {
    QList<DictionaryUse> uses;
    uses.reserve(columns.size());
    const QList<int> indexes = row.columnIndexes(columns);
    for (qsizetype k = 0; k < columns.size(); ++k) {
        const int i = indexes[k];
        // One column the table lacks sends the whole list to the bag-reading overload. The uses
        // gathered so far are dropped, because that overload reads every column again.
        if (i < 0) return dictionaryUses(columns, Values);
        // values is indexed by the table's column index i, not by the dictionary column's position
        // k.
        const QVariant& v = values[i];
        if (v.isValid() && !v.toString().isEmpty()) uses.append(DictionaryUse{columns[k].category, v});
    }
    return uses;
}

// Takes the dictionary's lock (when there are values to register) and the
// table's in one round trip, in the order the steps of a write take them.
void lockForWrite(Thwo_sm_datadic_desc& dic, const QList<DictionaryUse>& uses, EntityBfo& table) {
    // Without dictionary values, only the table is locked. Otherwise the dictionary comes first,
    // in the same LockTables statement, which is the order every write here takes them in.
    if (uses.isEmpty())
        table.dpo().LockTable();
    else
        EntityDpo::LockTables({&dic.dpo(), &table.dpo()});
}

} // namespace

// Registers dictionary values straight from the bag. With none to register, it returns before a
// dictionary object is built and leaves ErrCode untouched.
void registerDictionary(const QSqlDatabase& conn, const QList<DictColumn>& columns, const QVariant& Env,
                        const QVariant& Values, int& ErrCode) {
    const QList<DictionaryUse> uses = dictionaryUses(columns, Values);
    if (uses.isEmpty()) return;
    Thwo_sm_datadic_desc dic(conn);
    dic.RegisterDictionaryUses(Env, uses, ErrCode);
}

// Locates each referenced row by the rid the bag holds for its column. On Update an absent column
// is skipped; on Insert and Import it is still located, with whatever variantToInt makes of it.
// Import-only checks run just for Import and a nonzero rid. locateByRid raises the referenced
// table's locate message unless exactly one row has the rid.
void checkReferences(const QSqlDatabase& conn, const TableDesc& t, const QVariant& Values, CheckFor write) {
    if (t.referenceChecks.isEmpty()) return;
    const TQvParameters values(Values);
    for (const ReferenceCheck& r : t.referenceChecks) {
        const QVariant v = values.GetParam(r.column);
        if (write == CheckFor::Update && !v.isValid()) continue;
        const qint64 rid = variantToInt(v);
        if (r.importOnly && (write != CheckFor::Import || rid == 0)) continue;
        locateByRid(conn, r.table, r.caption, rid);
    }
}

// References are checked before any lock, then the row's values and dictionary uses come from the
// one bag. CountUsesLater's statement must reach SendWithWrite before InsertValues, since only the
// next write carries it. FinishUses runs after, reading the companion's rows (nullptr if it never
// ran). This uses the runWriting without ErrCode, so a RowConflict sets no code here.
int Insert(const TableDesc& t, const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
           QVariant& Result) {
    return runWriting(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        const QSqlDatabase db = c.GetConnection();
        checkReferences(db, t, Values, CheckFor::Insert);
        EntityBfo row(t, db);
        // The bag is read once, for the row and for the dictionary.
        const QList<QVariant> values = row.columnValues(TQvParameters(Values));
        const QList<DictionaryUse> uses = dictionaryUses(t.dictColumns, row.dpo(), values, Values);
        Thwo_sm_datadic_desc dic(db);
        lockForWrite(dic, uses, row);
        // The known values are counted in the insert's own round trip.
        Thwo_sm_datadic_desc::PendingUses pending = dic.CountUsesLater(uses);
        if (pending.count) row.dpo().SendWithWrite(*pending.count);
        row.InsertValues(values, ErrMsg, Result);
        dic.FinishUses(Env, pending, row.dpo().companionRows(), ErrCode);
    });
}

// Runs as Insert does, but takes no lock here itself and uses the ErrCode runWriting, so a
// RowConflict from the write reports its code. The bag's asReadEntry() value goes to UpdateValues
// along with the rid.
int Update(const TableDesc& t, const QVariant& Env, int rid, const QVariant& Values, int& ErrCode,
           QString& ErrMsg, QVariant& Result) {
    return runWriting(Env, ErrCode, ErrMsg, Result, [&](Tdpo_connect& c) {
        const QSqlDatabase db = c.GetConnection();
        checkReferences(db, t, Values, CheckFor::Update);
        EntityBfo row(t, db);
        // The bag is read once, for the row and for the dictionary.
        const TQvParameters bag(Values);
        const QList<QVariant> values = row.columnValues(bag);
        // The known values are counted in the update's own round trip.
        Thwo_sm_datadic_desc dic(db);
        Thwo_sm_datadic_desc::PendingUses pending =
            dic.CountUsesLater(dictionaryUses(t.dictColumns, row.dpo(), values, Values));
        if (pending.count) row.dpo().SendWithWrite(*pending.count);
        row.UpdateValues(rid, values, bag.GetParam(asReadEntry()), ErrMsg, Result);
        dic.FinishUses(Env, pending, row.dpo().companionRows(), ErrCode);
    });
}

// Here the uses come from dictImportColumns and are registered at once by RegisterDictionaryUses,
// before the import rather than in the write's round trip. References are checked only after the
// locks, with CheckFor::Import, so import-only checks run.
int LoadExcel(const TableDesc& t, const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
              QVariant& Result) {
    return runWriting(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        const QSqlDatabase db = c.GetConnection();
        // The import inserts or updates by the key it finds: it takes the
        // table's lock either way.
        const QList<DictionaryUse> uses = dictionaryUses(t.dictImportColumns, Values);
        Thwo_sm_datadic_desc dic(db);
        EntityBfo row(t, db);
        lockForWrite(dic, uses, row);
        dic.RegisterDictionaryUses(Env, uses, ErrCode);
        checkReferences(db, t, Values, CheckFor::Import);
        row.LoadExcel(Env, Values, ErrCode, ErrMsg, Result);
    });
}

// Delete and ExchgOrdNo use the ErrCode runWriting, so a RowConflict raised by the row's own steps
// reaches the caller's ErrCode.
int Delete(const TableDesc& t, const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg,
           QVariant& Result) {
    return runWriting(Env, ErrCode, ErrMsg, Result, [&](Tdpo_connect& c) {
        EntityBfo(t, c.GetConnection()).Delete(Env, rid, ErrCode, ErrMsg, Result);
    });
}

// Both rids are handled in one write transaction; OrderNo1 and OrderNo2 hold whatever
// EntityBfo::ExchgOrdNo leaves in them.
int ExchgOrdNo(const TableDesc& t, const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
               int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return runWriting(Env, ErrCode, ErrMsg, Result, [&](Tdpo_connect& c) {
        EntityBfo(t, c.GetConnection())
            .ExchgOrdNo(Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg, Result);
    });
}

// Each reader builds an EntityBfo on the operation's connection inside runReading and returns 1
// unless an exception leaves the call.
int Query(const TableDesc& t, const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        EntityBfo(t, c.GetConnection()).Query(Env, rid, ErrCode, ErrMsg, Result);
    });
}

int Locate(const TableDesc& t, const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg,
           QVariant& Result) {
    return runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        EntityBfo(t, c.GetConnection()).Locate(Env, rid, ErrCode, ErrMsg, Result);
    });
}

int Search(const TableDesc& t, const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
           QString& ErrMsg, QVariant& Result) {
    return runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        EntityBfo(t, c.GetConnection()).Search(Env, Text, Values, ErrCode, ErrMsg, Result);
    });
}

int QueryMatchBy(const TableDesc& t, const QVariant& Env, const QVariant& Values, int& ErrCode,
                 QString& ErrMsg, QVariant& Result) {
    return runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        EntityBfo(t, c.GetConnection()).QueryMatchBy(Env, Values, ErrCode, ErrMsg, Result);
    });
}

int QueryBlurBy(const TableDesc& t, const QVariant& Env, const QVariant& Values, int& ErrCode,
                QString& ErrMsg, QVariant& Result) {
    return runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        EntityBfo(t, c.GetConnection()).QueryBlurBy(Env, Values, ErrCode, ErrMsg, Result);
    });
}

int GetPropertyStr(const TableDesc& t, const QVariant& Env, int rid, QString& Text, int& ErrCode,
                   QString& ErrMsg, QVariant& Result) {
    return runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        EntityBfo(t, c.GetConnection()).GetPropertyStr(Env, rid, Text, ErrCode, ErrMsg, Result);
    });
}

int GetDefault(const TableDesc& t, const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
               QVariant& Result) {
    return runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        EntityBfo(t, c.GetConnection()).GetDefault(Env, Values, ErrCode, ErrMsg, Result);
    });
}

} // namespace qv::entity

namespace qv {

// Each facade method runs its entity function for the facade's table t_ through callFacade, which
// also receives ErrMsg and Result.
int EntityFacade::Insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                         QVariant& Result) {
    return callFacade(ErrMsg, Result,
                      [&] { return entity::Insert(t_, Env, Values, ErrCode, ErrMsg, Result); });
}

int EntityFacade::Update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                         QVariant& Result) {
    return callFacade(ErrMsg, Result,
                      [&] { return entity::Update(t_, Env, rid, Values, ErrCode, ErrMsg, Result); });
}

int EntityFacade::Delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return callFacade(ErrMsg, Result, [&] { return entity::Delete(t_, Env, rid, ErrCode, ErrMsg, Result); });
}

int EntityFacade::Query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return callFacade(ErrMsg, Result, [&] { return entity::Query(t_, Env, rid, ErrCode, ErrMsg, Result); });
}

int EntityFacade::Search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
                         QString& ErrMsg, QVariant& Result) {
    return callFacade(ErrMsg, Result,
                      [&] { return entity::Search(t_, Env, Text, Values, ErrCode, ErrMsg, Result); });
}

int EntityFacade::ExchgOrdNo(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                             int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return callFacade(ErrMsg, Result, [&] {
        return entity::ExchgOrdNo(t_, Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg, Result);
    });
}

int EntityFacade::GetPropertyStr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,
                                 QVariant& Result) {
    // Text is cleared before the call, so a call that fails before EntityBfo writes it leaves Text
    // empty instead of holding an earlier value.
    Text.clear();
    return callFacade(ErrMsg, Result,
                      [&] { return entity::GetPropertyStr(t_, Env, rid, Text, ErrCode, ErrMsg, Result); });
}

int EntityFacade::GetDefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                             QVariant& Result) {
    return callFacade(ErrMsg, Result,
                      [&] { return entity::GetDefault(t_, Env, Values, ErrCode, ErrMsg, Result); });
}

int EntityFacade::LoadExcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                            QVariant& Result) {
    return callFacade(ErrMsg, Result,
                      [&] { return entity::LoadExcel(t_, Env, Values, ErrCode, ErrMsg, Result); });
}

int EntityFacade::QueryMatchBy(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                               QVariant& Result) {
    return callFacade(ErrMsg, Result,
                      [&] { return entity::QueryMatchBy(t_, Env, Values, ErrCode, ErrMsg, Result); });
}

int EntityFacade::QueryBlurBy(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                              QVariant& Result) {
    return callFacade(ErrMsg, Result,
                      [&] { return entity::QueryBlurBy(t_, Env, Values, ErrCode, ErrMsg, Result); });
}

int EntityFacade::Locate(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return callFacade(ErrMsg, Result, [&] { return entity::Locate(t_, Env, rid, ErrCode, ErrMsg, Result); });
}

} // namespace qv
