// What the contract reports' row builders share: amounts as exact counts of
// ten-thousandths, texts compared by code point, SQL literals, and the sheet on
// which several blocks of a report are filled down the records side by side.
//
// The reports place their groups and rows in an order of their own (groups
// by their type text in the program's text order, rows by rid), never in the order a
// database happens to return them, so SQLite and PostgreSQL give the same
// figures on the same records.
#pragma once

#include "core/records/recordset.h"
#include "core/records/variant.h"
#include "report/report_units.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace qv::rpt {

using report::unitsOf;
inline Currency moneyOf(const QVariant& value) {
    return Currency::fromRaw(unitsOf(value));
}
// units × num / den rounded to the nearest unit, ties to even, computed exactly.
std::int64_t mulDivEven(std::int64_t units, std::int64_t num, std::int64_t den);

// a before b in the order of their Unicode code points.
bool codePointLess(const QString& a, const QString& b);
// "a <= b" and "a > b" of two texts compared as the reports compare dates: by
// code points; a null text (a NULL column) satisfies neither.
bool textAtMost(const QVariant& a, const QString& b);
bool textAbove(const QVariant& a, const QString& b);

// The type group of a receivable or receipt: 0 equipment (a type beginning
// with "设备"), 1 installation ("安装"), 2 any other type, -1 without a type.
int typeGroup(const QVariant& type);

// A contract's receivables and receipts by type group, seen on a date: a
// receivable dated up to the date is due, one dated after it falls due later;
// a receipt counts when dated up to the date; a row without a date counts in
// neither.
struct DueAccount {
    std::int64_t due[3] = {}, received[3] = {};
    std::int64_t later = 0; // receivables due after the date, with a type or without
    void addReceivable(const QVariant& type, std::int64_t amount, const QVariant& tdate, const QString& date);
    void addReceipt(const QVariant& type, std::int64_t amount, const QVariant& tdate, const QString& date);

    // What is due of a type group less what was received of it. Negative when
    // the customer paid more than was due: a balance in the customer's favour
    // the operator reads as such, left where it arose, not set against what
    // falls due later.
    std::int64_t owed(int group) const { return due[group] - received[group]; }
    std::int64_t owedTotal() const { return owed(0) + owed(1) + owed(2); }
};

// Runs a report's SELECT through the generic query with the window's bag: the
// rows, or nullptr when the query failed (the query service has shown why).
RecordSetPtr reportQuery(const QVariant& Env, const QString& sql);

// The text enclosed in single quotes with each quote inside doubled.
QString quoted(const QString& text);
// A LIKE pattern holding text typed by the operator, "%" + text + "%", as an
// SQL literal with its escape clause: "%" and "_" keep their wildcard
// meaning, a quote and a backslash are matched as themselves on both databases.
// A text longer than a search takes is refused (DbError).
QString likeContaining(const QString& text);

// The text of a type cell: a NULL type reads as empty text.
QString typeText(const QVariant& value);

// Money rows summed by their type: one group per distinct type (NULL apart
// from empty text), in the text order of the type (core/text/textorder.h) with NULL
// first, types the order does not tell apart in the order first met; each
// group's sums are exact.
struct TypeGroup {
    QVariant type; // Null or the text
    std::vector<std::int64_t> sums;
};
// rows: a record set whose field `typeField` is the type and `moneyFields`
// the amounts to sum.
std::vector<TypeGroup> groupByType(const RecordSetPtr& rows, const QString& typeField,
                                   const QStringList& moneyFields);

// A grid of records numbered from 1 whose cells are filled block by block.
// A block's cells on a record are free while its type cell is empty and its
// money cell reads 0 (an empty money cell reads 0).
class Sheet {
public:
    explicit Sheet(FieldDefs fields);

    int recordCount() const { return records_; }
    int column(const QString& name) const; // throws when absent
    // Appends a record with every cell empty; its number.
    int append();
    // Appends records until there are n.
    void padTo(int n);
    void set(int record, int column, const QVariant& value);
    void set(int record, const QString& name, const QVariant& value) { set(record, column(name), value); }
    QVariant get(int record, int column) const;
    bool isFree(int record, int typeColumn, int moneyColumn) const;
    // Σ of a money column over all records, exactly.
    std::int64_t sum(int column) const;

    // One block's placement of its groups (FindSumRow of the overview,
    // FindSideRow of the settlement statement): the first record whose key
    // cell equals the key exactly when its block cells are free, otherwise
    // the first record whose block cells are free, otherwise a new record.
    // The key column is not written while the placement runs.
    class Placement {
    public:
        Placement(Sheet& sheet, int keyColumn, int typeColumn, int moneyColumn);
        int place(const QString& key);

    private:
        Sheet& sheet_;
        int key_, type_, money_;
        int firstFree_ = 1; // every record before it has the block's cells in use
        QHash<QString, int> firstWithKey_;
    };

    // Writes the value into the column on every record.
    void fill(const QString& name, const QVariant& value);

    // The records as a record set with the sheet's fields.
    RecordSetPtr toRecordSet() const;

private:
    std::size_t at(int record, int column) const; // throws std::out_of_range for a cell the sheet lacks
    FieldDefs fields_;
    int records_ = 0;
    std::vector<QVariant> cells_; // record by record, one cell per field
};

// The contract a report is about, as its printed pages name it; the rows of
// a report carry it on every record (fields ht_pact_vocno,
// ht_companysale_hname, ht_companypur_hname, ht_person_hname), where the
// template's title, page header and summary read it.
struct PactHeader {
    QString vocno;
    QString customer;
    QString supplier;
    QString salesperson;
};
FieldDefs pactHeaderFields();
// The contract's row with its customer, supplier and salesperson by name
// (ht_pact_vocno, ht_companysale_hname, ht_companypur_hname,
// ht_person_hname, ht_pact_tmoney, ht_pact_checkdate and the other columns
// of the contract list), through the generic query with the window's bag;
// nullptr when the query failed (the query service has shown why).
RecordSetPtr pactRow(const QVariant& Env, int rid);
// The header of that row; empty texts for none.
PactHeader pactHeaderOf(const RecordSetPtr& row);
// Writes the header on every record of the sheet.
void fillPactHeader(Sheet& sheet, const PactHeader& header);

} // namespace qv::rpt
