/*
 * Describes the data dictionary tables and counts the uses of each dictionary value in orderno of
 * sm_datadic_desc. A single use goes through RegisterDictionaryUse, which looks the value up under
 * the table lock and then raises its count or inserts it. Many uses go in two steps sharing a
 * PendingUses. CountUsesLater merges repeats, takes the lock, and counts known values or prepares
 * one statement to do so. FinishUses must follow with the same PendingUses: it drops the counted
 * values and registers the rest one use at a time. The free functions wrap the generic entity
 * operations, and the Tcio classes reach them through callFacade.
 */
#include "sysmgmt/refdata/tables/sm_datadic.h"

#include "core/records/QvParameters.h"
#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/operation.h"
#include "core/sql/sqldialect.h"
#include "core/utl_public.h"
#include "sysmgmt/refdata/entity/entity_messages.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

using namespace qv;

const TableDesc& sm_datadic_table() {
    // Built on the first call and kept for the program's life; C++ runs that first build once,
    // even across threads.
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_datadic"), QStringLiteral("数据字典分类"));
        d.text(QStringLiteral("name"), QStringLiteral("字典名称"), 60)
            .text(QStringLiteral("canNew"), QStringLiteral("能否新建"), 10)
            .text(QStringLiteral("descr"), QStringLiteral("分类说明"), 255)
            .key({QStringLiteral("name")})
            .dictionary({{QStringLiteral("canNew"), QStringLiteral("逻辑标志")}});
        return d;
    }();
    return t;
}

const TableDesc& sm_datadic_desc_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_datadic_desc"), QStringLiteral("数据字典说明"),
                    QStringLiteral("使用次序"));
        d.text(QStringLiteral("datadictype"), QStringLiteral("字典名称"), 60)
            .text(QStringLiteral("name"), QStringLiteral("字典内容"), 200)
            .key({QStringLiteral("datadictype"), QStringLiteral("name")});
        // orderno counts uses: an insert keeps the count it is given, and the
        // value lists are ordered by the caller's sort alone.
        d.insertKeepsOrderno = true;
        d.matchOrder = MatchOrder::SortOnly;
        return d;
    }();
    return t;
}

// Returns 1 whenever it does not raise, including when the name is missing or empty and nothing is
// written. The message and result of Update or Insert are dropped; only ErrCode passes on.
int Thwo_sm_datadic_desc::RegisterDictionaryUse(const QVariant& Env, const QVariant& Values, int& ErrCode,
                                                QString& ErrMsg, QVariant& Result) {
    ErrMsg.clear();
    Result = QVariant();
    // A copy: the count put into it must not reach the caller's bag.
    TQvParameters given;
    given.SetData(Values);
    TQvParameters bag;
    bag.SetData(given.GetData());
    const QVariant name = bag.GetParam(QStringLiteral("name"));
    if (!name.isValid() || name.toString().isEmpty()) return 1;

    // Two operators registering one value at once must neither store it twice
    // nor lose a count: the lookup and the write run under the table's lock.
    EntityDpo& p = dpo();
    // The lock comes before the lookup: taken after it, two callers could both miss the value and
    // insert it twice.
    p.LockTable();
    p.Clear();
    p.Set(QStringLiteral("datadictype"), bag.GetParam(QStringLiteral("datadictype")));
    p.Set(QStringLiteral("name"), name);
    p.FindByAk();
    const RecordSetPtr found = p.GetRecordset();

    QString msg;
    QVariant res;
    if (found->recordCount() > 0) {
        found->first();
        const int rid = int(variantToInt(found->value(QStringLiteral("rid"))));
        const qint64 count = variantToInt(found->value(QStringLiteral("orderno")));
        // A count already at 2147483647 raises rather than wrapping.
        if (count >= std::numeric_limits<qint32>::max()) throw DbError(entitymsg::integerOverflow);
        // The key it was found by is left out of the update: unchanged, it
        // needs no second key test.
        TQvParameters change;
        // Keys are compared without case. For example, a bag of datadictype, name and descr sends
        // only descr, plus orderno raised from 5 to 6.
        for (int i = 0; i < bag.Count(); ++i) {
            const QString key = bag.ParamNames(i);
            if (key.compare(QLatin1String("datadictype"), Qt::CaseInsensitive) != 0 &&
                key.compare(QLatin1String("name"), Qt::CaseInsensitive) != 0)
                change.SetParam(key, bag.ParamValues(i));
        }
        change.SetParam(QStringLiteral("orderno"), int(count + 1));
        Update(Env, rid, change.GetData(), ErrCode, msg, res);
    } else {
        // A new value is inserted with the bag as given; insertKeepsOrderno keeps any orderno it
        // carries.
        Insert(Env, bag.GetData(), ErrCode, msg, res);
    }
    // Result is the lookup's record set, read before the change.
    Result = toVariant(found);
    return 1;
}

void Thwo_sm_datadic_desc::RegisterDictionaryUses(const QVariant& Env, const QList<DictionaryUse>& uses,
                                                  int& ErrCode) {
    // No rows are passed in, so FinishUses runs the prepared count itself.
    PendingUses pending = CountUsesLater(uses);
    FinishUses(Env, pending, nullptr, ErrCode);
}

Thwo_sm_datadic_desc::PendingUses Thwo_sm_datadic_desc::CountUsesLater(const QList<DictionaryUse>& uses) {
    // Each value once, with the number of times it is used here.
    PendingUses pending;
    QList<PendingUses::Use>& todo = pending.todo;
    todo.reserve(uses.size());
    const ColumnDesc& categoryColumn = desc().column(desc().columnIndex(QStringLiteral("datadictype")));
    const ColumnDesc& nameColumn = desc().column(desc().columnIndex(QStringLiteral("name")));
    for (const DictionaryUse& u : uses) {
        if (!u.name.isValid() || u.name.toString().isEmpty()) continue;
        const QString category = columnValueForBinding(categoryColumn, u.category).toString();
        const QString name = columnValueForBinding(nameColumn, u.name).toString();
        auto same = std::find_if(todo.begin(), todo.end(), [&](const PendingUses::Use& t) {
            return t.category == category && t.bound == name;
        });
        if (same != todo.end())
            ++same->times;
        else
            todo.append(PendingUses::Use{category, u.name, name, 1});
    }
    // With nothing to count, the table is not locked.
    if (todo.isEmpty()) return pending;
    dpo().LockTable();
    const SqlDialect& dialect = SqlDialect::of(connection());
    // Without update-returning nothing is counted here, and FinishUses registers every value
    // singly.
    if (!dialect.supportsUpdateReturning()) return pending;
    if (!dialect.prefersReturning()) {
        // Each known value counted by an update of its own, whose one changed
        // row says that the value was there to count; no rows handed back.
        // Made once, so that its translation is found by its own characters.
        static const QString text = QString(QLatin1String(
            "update sm_datadic_desc set orderno=coalesce(orderno,0)+:K where datadictype=:T and name=:N "
            "and coalesce(orderno,0)<=:M"));
        // One statement for every value, its values set in place: a statement
        // and its named values made per value (or copied per save) cost more
        // than the count itself. It keeps the last values counted.
        thread_local SqlStatement stmt{text,
                                       {SqlParam{QStringLiteral("K"), {}}, SqlParam{QStringLiteral("T"), {}},
                                        SqlParam{QStringLiteral("N"), {}},
                                        SqlParam{QStringLiteral("M"), {}}}};
        todo.removeIf([&](const PendingUses::Use& u) {
            stmt.params[0].value = u.times;
            stmt.params[1].value = u.category;
            stmt.params[2].value = u.bound;
            // M is the highest count that can still take all the uses. With 3 uses M is
            // 2147483644, so a count of 2147483645 is left alone. Registered singly, it becomes
            // 2147483646, then 2147483647, and the third use raises.
            stmt.params[3].value = qint64(std::numeric_limits<qint32>::max()) - u.times;
            return entityExecute(connection(), stmt) == 1;
        });
        return pending;
    }

    // The values already known get their counts raised by one update; one
    // whose count would pass the integer range is left to the single
    // registration, which refuses it.
    int most = 1;
    for (const PendingUses::Use& u : todo)
        most = std::max(most, u.times);
    const CountText& made = countText(todo, most);
    SqlStatement stmt{made.text, {}};
    stmt.params.reserve(2 * todo.size() + 1);
    for (int i = 0; i < todo.size(); ++i) {
        stmt.bind(made.categories[i], todo[i].category);
        stmt.bind(made.names[i], todo[i].bound);
    }
    // One bound serves all values. With most 3, a value used once whose count is 2147483645 is
    // also left to the single registration.
    stmt.bind(QStringLiteral("M"), qint64(std::numeric_limits<qint32>::max()) - most);
    // The statement is stored unrun; FinishUses runs it, or takes the rows a caller got by running
    // it.
    pending.count = std::move(stmt);
    return pending;
}

// The count's text and the names of its values. Every save of a table
// counts the same number of values, each once (a value used twice is
// rare): that text is made once per thread and number.
const Thwo_sm_datadic_desc::CountText& Thwo_sm_datadic_desc::countText(const QList<PendingUses::Use>& todo,
                                                                       int most) {
    // For two values used once the text is "update sm_datadic_desc set
    // orderno=coalesce(orderno,0)+1 where ((datadictype=:T0 and name=:N0) or (datadictype=:T1 and
    // name=:N1)) and coalesce(orderno,0)<=:M returning datadictype,name". With repeats, the +1
    // becomes a case that gives each pair its own count.
    const auto make = [&](CountText& out) {
        QStringList pairs;
        QString step = most == 1 ? QStringLiteral("1") : QStringLiteral("case");
        for (int i = 0; i < todo.size(); ++i) {
            const QString pair = QStringLiteral("datadictype=:T%1 and name=:N%1").arg(i);
            pairs << QLatin1Char('(') + pair + QLatin1Char(')');
            out.categories << QStringLiteral("T%1").arg(i);
            out.names << QStringLiteral("N%1").arg(i);
            if (most > 1) step += QStringLiteral(" when %1 then %2").arg(pair).arg(todo[i].times);
        }
        if (most > 1) step += QStringLiteral(" end");
        out.text = QStringLiteral("update sm_datadic_desc set orderno=coalesce(orderno,0)+") + step +
                   QStringLiteral(" where (") + pairs.join(QStringLiteral(" or ")) +
                   QStringLiteral(") and coalesce(orderno,0)<=:M returning datadictype,name");
    };
    // With repeats the text carries the counts, so it is rebuilt on each call into one per-thread
    // object. The reference holds only until the next such call on that thread.
    if (most > 1) {
        thread_local CountText once;
        // Reset first, because make appends to the name lists.
        once = {};
        make(once);
        return once;
    }
    // Texts without repeats are cached by the number of values. Each sits behind a unique_ptr, so
    // references already given out stay valid when the vector grows.
    thread_local std::vector<std::unique_ptr<CountText>> made;
    const std::size_t n = std::size_t(todo.size());
    if (made.size() <= n) made.resize(n + 1);
    if (!made[n]) {
        made[n] = std::make_unique<CountText>();
        make(*made[n]);
    }
    return *made[n];
}

void Thwo_sm_datadic_desc::FinishUses(const QVariant& Env, PendingUses& pending, const RecordSetPtr& counted,
                                      int& ErrCode) {
    QList<PendingUses::Use>& todo = pending.todo;
    if (pending.count) {
        const RecordSetPtr rows = counted ? counted : entitySelect(connection(), *pending.count);
        // Reset so that a second FinishUses on the same PendingUses does not run the count again.
        pending.count.reset();
        for (rows->first(); !rows->eof(); rows->next()) {
            const QString category = rows->value(0).toString(), bound = rows->value(1).toString();
            todo.removeIf([&](const PendingUses::Use& u) { return u.category == category && u.bound == bound; });
        }
    }
    if (todo.isEmpty()) return;
    TQvParameters one;
    for (const PendingUses::Use& u : todo) {
        one.Clear();
        one.SetParam(QStringLiteral("datadictype"), u.category);
        one.SetParam(QStringLiteral("name"), u.name);
        for (int i = 0; i < u.times; ++i) {
            QString msg;
            QVariant res;
            RegisterDictionaryUse(Env, one.GetData(), ErrCode, msg, res);
        }
    }
    // Cleared so the same PendingUses cannot register its values twice.
    todo.clear();
}

int sm_datadic_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result) {
    return entity::Insert(sm_datadic_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_datadic_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                            QVariant& Result) {
    return entity::QueryMatchBy(sm_datadic_table(), Env, Values, ErrCode, ErrMsg, Result);
}

// Returns all values of one category, most used first; the category is trimmed before matching.
int sm_datadic_getallitems(const QVariant& Env, const QString& DataDicType, int&, QString& ErrMsg,
                           QVariant& Result) {
    return entity::runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        Tdpo_sm_datadic_desc p(c.GetConnection());
        p.Clear();
        p.Set_datadictype(VarToTrimStr(DataDicType));
        p.SetSortStr(QStringLiteral("orderno desc"));
        p.QueryMatchBy();
        Result = toVariant(p.GetRecordset());
    });
}

int sm_datadic_desc_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                           QVariant& Result) {
    return entity::Insert(sm_datadic_desc_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_datadic_desc_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode,
                           QString& ErrMsg, QVariant& Result) {
    return entity::Update(sm_datadic_desc_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int sm_datadic_desc_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(sm_datadic_desc_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int sm_datadic_desc_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                               int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::ExchgOrdNo(sm_datadic_desc_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg,
                              Result);
}

int sm_datadic_desc_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                              QVariant& Result) {
    return entity::LoadExcel(sm_datadic_desc_table(), Env, Values, ErrCode, ErrMsg, Result);
}

// Returns the category's most used value, and among equal counts the one with the lowest rid. The
// category is bound twice under two names, one for each place in the statement.
int sm_datadic_desc_GetMaxOrdno(const QVariant& Env, const QVariant& Values, int&, QString& ErrMsg,
                                QVariant& Result) {
    TQvParameters values;
    values.SetData(Values);
    const QString type = VarToTrimStr(values.GetParam(QStringLiteral("datadictype")));
    return entity::runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        SqlStatement stmt{QStringLiteral("select * from sm_datadic_desc where datadictype=:H_datadictype and "
                                         "orderno = (select max(orderno) from sm_datadic_desc where "
                                         "datadictype=:H_datadictype2) order by rid limit 1"),
                          {}};
        stmt.bind(QStringLiteral("H_datadictype"), type);
        stmt.bind(QStringLiteral("H_datadictype2"), type);
        Result = toVariant(entitySelect(c.GetConnection(), stmt));
    });
}

// The server name is not used.
Tcio_sm_datadic::Tcio_sm_datadic(const QString&) : EntityFacade(sm_datadic_table()) {}

int Tcio_sm_datadic::GetAllItems(const QVariant& Env, const QString& DataDicType, int& ErrCode,
                                 QString& ErrMsg, QVariant& Result) {
    return callFacade(ErrMsg, Result,
                      [&] { return sm_datadic_getallitems(Env, DataDicType, ErrCode, ErrMsg, Result); });
}

Tcio_sm_datadic_desc::Tcio_sm_datadic_desc(const QString&) : EntityFacade(sm_datadic_desc_table()) {}

int Tcio_sm_datadic_desc::GetMaxOrdno(const QVariant& Env, const QVariant& Values, int& ErrCode,
                                      QString& ErrMsg, QVariant& Result) {
    return callFacade(ErrMsg, Result,
                      [&] { return sm_datadic_desc_GetMaxOrdno(Env, Values, ErrCode, ErrMsg, Result); });
}
