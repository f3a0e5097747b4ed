// The persistence object of one table: the values of one row, every SQL
// statement of the table built from its descriptor, the key checks and the
// integrity messages. It borrows the running operation's connection and
// raises qv::DbError with the table's message when a check or a row count
// fails; nothing is caught here.
//
// A column value is unassigned (not set), Null, or a value; the three stay
// apart: an unset column is left out of updates and filters, and binds NULL
// where a key statement names it, so that it matches no row.
#pragma once

#include "core/records/recordset.h"
#include "sysmgmt/refdata/entity/entity.h"
#include "sysmgmt/refdata/entity/entity_db.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

struct TableTexts;

class EntityDpo {
public:
    EntityDpo(const TableDesc& desc, const QSqlDatabase& conn);
    virtual ~EntityDpo();
    EntityDpo(const EntityDpo&) = delete;
    EntityDpo& operator=(const EntityDpo&) = delete;

    const TableDesc& desc() const { return desc_; }
    const QSqlDatabase& connection() const { return conn_; }

    // ---- values ----------------------------------------------------------
    void Clear();       // every column unset, sort string empty (the search text stays)
    void FillEmpty();   // unset columns that have an empty value get it (0 or empty text)
    void NullToEmpty(); // set columns but rid holding Null or empty text get their empty value
    void Set(const QString& column, const QVariant& value);
    QVariant Get(const QString& column) const;
    void Set(int column, const QVariant& value);
    QVariant Get(int column) const { return values_.at(column); }
    bool isSet(int column) const { return values_.at(column).isValid(); }
    // The value the column held when the operator read the row: Update then
    // writes only while the row still holds it, in the update's own statement,
    // and refuses as changed otherwise. Unassigned: not compared. Clear
    // forgets them.
    void SetAsRead(int column, QVariant value) { asRead_.at(column) = std::move(value); }

    // ---- checks (op is the operation word of the message) ------------------
    void ChkPk(const QString& op) const;
    void ChkAk(const QString& op) const;
    void ChkNotNull(const QString& op) const;
    void ChkAkUniqueForInsert(const QString& op);
    void ChkAkUniqueForUpdate(const QString& op);

    // ---- settings and results ----------------------------------------------
    QVariant GetColumnList() const;
    // Every column's name, in the table's order.
    QStringList columnNames() const;
    // The index of each dictionary column's column (-1 where the table has none).
    QList<int> columnIndexes(const QList<DictColumn>& columns) const;
    QVariant GetSortStr() const { return sort_; }
    void SetSortStr(const QVariant& value) { sort_ = value.toString(); }
    void SetBlurStr(const QString& text) { blur_ = text; }
    // The rows of the last select (after a delete: the deleted row); key tests
    // leave them as they were. nullptr before the first select.
    RecordSetPtr GetRecordset() const { return rows_; }
    // The last statement's text.
    QString sqlText() const { return sql_; }

    // ---- statements --------------------------------------------------------
    void Insert();
    // A statement of the same operation sent ahead of the next Insert's or
    // Update's own, in their round trip; its rows are kept for the caller
    // (nullptr until it has run). A failure of it fails the write.
    void SendWithWrite(const SqlStatement& stmt) { companion_ = stmt; }
    RecordSetPtr companionRows() const { return companionRows_; }
    void DeleteByPk();
    void DeleteMatchBy();
    void Update();
    // The update of an order exchange: the two rows swap their orderno, which
    // keeps any alternate key unique, so the key test is left out (it would
    // see the other row of the same exchange holding the orderno).
    void UpdateExchangingOrder();
    void LocateByPk();
    void LocateByAk();
    void FindByPk();
    void FindByAk();
    // The rid of each row holding the set alternate key, read as the key
    // test reads it (one column): the object's result stays as it was.
    RecordSetPtr KeyHolders();
    void QueryBlurBy();
    void QueryMatchBy();
    // Usage check: refuses while a row of this table holds the value set in
    // `column` (the rid of the row about to be deleted).
    void ChkFk(const QString& column);
    // Waits until no other connection takes new keys of the table, for the rest
    // of the running transaction; taken once per transaction by this object
    // (an object serves the one operation that made it).
    void LockTable();
    // LockTable of each object not yet locked, all in one statement, in the
    // order given (the order every operation takes them in).
    static void LockTables(std::initializer_list<EntityDpo*> objects);

protected:
    int idx(const QString& column) const;

private:
    std::shared_ptr<const TableTexts> tableTexts() const;
    SqlStatement keyTest() const;
    SqlStatement rowSelect() const;
    SqlStatement rowSelect(const TableTexts& texts, const QVariant& rid) const;
    QString updateText(const TableTexts& texts, const QByteArray& shape) const;
    SqlStatement akSelect() const;
    QString selectFrom() const;
    QString akClause() const;
    void bindColumn(SqlStatement& stmt, int column) const;
    void bindAk(SqlStatement& stmt) const;
    // A select whose rows become the object's result.
    RecordSetPtr select(const SqlStatement& stmt);
    // A select of the object's own checks: the result stays as it was.
    RecordSetPtr probe(const SqlStatement& stmt);
    int execute(const SqlStatement& stmt);
    // Runs an update of the row (ending in RETURNING where the database
    // prefers it: see updateText) and makes the row as it now stands the
    // result: the row returned, else the row read again once one row was
    // written (by the row select of `texts` with `rid` as bound). The number of rows.
    int writeAndReread(const SqlStatement& stmt, const TableTexts& texts, const QVariant& rid);
    void insertReadingBack();
    SqlStatement insertStatement(const TableTexts& texts, const QString& text) const;
    void takeInsertedRow(const RecordSetPtr& rows);
    void update(bool keyTest);
    // Whether the row of the set rid is there (one round trip; only after a
    // write that found no row, to tell a deleted row from a changed one).
    bool rowExists();

    const TableDesc& desc_;
    QSqlDatabase conn_;
    std::vector<QVariant> values_;
    std::vector<QVariant> asRead_;
    QString sort_;
    QString blur_;
    QString sql_;
    RecordSetPtr rows_;
    std::optional<SqlStatement> companion_;
    RecordSetPtr companionRows_;
    bool locked_ = false;
};

// Usage check of a table this library does not know: refuses while a row of
// `table` holds `value` in `column`.
void checkUsage(const QSqlDatabase& conn, const UsageCheck& check, const QVariant& value);
// Reference check of a table this library does not know: exactly one row of
// `table` must have the rid, else that table's locate message.
void locateByRid(const QSqlDatabase& conn, const QString& table, const QString& caption, const QVariant& rid);

// An integer read from a row or a bag value ("12", 12, Null → 0).
qint64 variantToInt(const QVariant& value);

} // namespace qv

// Set_<column> and Get_<column> of one column, for a table's own persistence class.
#define QV_DPO_COLUMN(col)                                                                                   \
    void Set_##col(const QVariant& v) {                                                                      \
        Set(QStringLiteral(#col), v);                                                                        \
    }                                                                                                        \
    QVariant Get_##col() const {                                                                             \
        return Get(QStringLiteral(#col));                                                                    \
    }
