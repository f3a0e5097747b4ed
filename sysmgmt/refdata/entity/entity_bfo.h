// The business object of one table: turns a values bag into column values,
// runs the table's rules (usage checks before a delete, the order exchange,
// insert-or-update on import) and hands rows back as a detached record set in
// Result. Every method returns 1; every failure is an exception of the
// persistence layer. ErrCode is passed through untouched; ErrMsg and Result
// are cleared on entry.
#pragma once

#include "sysmgmt/refdata/entity/entity.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"

#include <QString>
#include <QVariant>

class TQvParameters;

namespace qv {

class EntityBfo {
public:
    EntityBfo(const TableDesc& desc, const QSqlDatabase& conn);
    virtual ~EntityBfo();
    EntityBfo(const EntityBfo&) = delete;
    EntityBfo& operator=(const EntityBfo&) = delete;

    const TableDesc& desc() const { return dpo_.desc(); }
    const QSqlDatabase& connection() const { return dpo_.connection(); }
    EntityDpo& dpo() { return dpo_; }

    int Delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
    // OrderNo1 and OrderNo2 receive the orders rid1 and rid2 hold afterwards.
    // Given in (not both 0), they are the orders the caller's list shows: the
    // exchange is refused as changed when the rows no longer hold them.
    int ExchgOrdNo(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                   QString& ErrMsg, QVariant& Result);
    int Insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg, QVariant& Result);
    // Insert of the values columnValues read from the bag.
    int InsertValues(const QList<QVariant>& values, QString& ErrMsg, QVariant& Result);
    // Each column's value from `from` on: the bag entry of its name.
    QList<QVariant> columnValues(const TQvParameters& bag, int from = 0) const;
    int Locate(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
    int Query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
    // Values' entry kAsReadEntry (a bag by column) holds the row as the
    // operator read it: the update is refused as changed when a column of it
    // (written or not) no longer holds that value.
    int Update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
               QVariant& Result);
    // Update with every column's value as columnValues reads them (the key's
    // is rid) and the entry kAsReadEntry as the bag holds it.
    int UpdateValues(int rid, const QList<QVariant>& values, const QVariant& packedAsRead, QString& ErrMsg,
                     QVariant& Result);
    int QueryBlurBy(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                    QVariant& Result);
    int QueryMatchBy(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                     QVariant& Result);
    int Search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
               QString& ErrMsg, QVariant& Result);
    int GetPropertyStr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,
                       QVariant& Result);
    int GetDefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                   QVariant& Result);
    int LoadExcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                  QVariant& Result);

protected:
    // Result := the persistence object's current rows.
    void takeRows(QVariant& Result) const;
    // Sets every column from `from` on from the bag entry of the same name.
    void setFromBag(const TQvParameters& bag, int from);
    // Sets every column whose bag entry is present and not empty text.
    void setFilledFromBag(const TQvParameters& bag);
    // Clear, the search text, the filled bag entries, then the query; Result := its rows.
    void queryFilled(const QVariant& Values, const QString& text, void (EntityDpo::*query)(), QString& ErrMsg,
                     QVariant& Result);

private:
    EntityDpo dpo_;
};

} // namespace qv
