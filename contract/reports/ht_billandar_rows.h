// The statement of account of one contract, computed without a window: its
// receivables beside what was received, four remark lines, and the
// customer's arrears up to today, which make it a dunning letter.
#pragma once

#include "core/records/recordset.h"
#include "core/records/variant.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

struct BillandarStatement {
    // The statement grid: ht_pactapar_artype, _arname, _armoney, _erdate,
    // _ermoney and _remark; 13 records at least; the contract's number and
    // parties on every record (pactHeaderFields).
    qv::RecordSetPtr rows;
    QString caption;      // "往来对账及催款 - 合同编号: <vocno> "
    QString customerName; // the contract's customer
};

// The statement of contract `rid` (1 or more), read through the generic query
// with the window's bag; nothing (std::nullopt) when the contract's query
// fails or rid is below 1. A failed receivable or receipt query leaves its
// cells empty (the query service has shown why).
std::optional<BillandarStatement> ht_billandar_rows(const QVariant& Env, int rid);

// The arrears of contract `rid` up to `today`: what was receivable by then
// less what was received by then, over the receivables and receipts that have
// a type; negative when the receipts exceed what is due. Runs on a connection
// of its own, opened on Env's "DBConnStr"; a failure raises qv::DbError.
qv::Currency ht_billandar_arrears(const QVariant& Env, int rid, const QDate& today);
// The same up to the clock service's today.
qv::Currency ht_billandar_arrears(const QVariant& Env, int rid);

// The arrears as the caption and the letter show them: two decimals rounded
// half away from zero, no thousands separator, a leading minus for an
// overpayment ("1234.50", "-100.00").
QString ht_billandar_arrears_text(qv::Currency arrears);
// The tab caption once the arrears are known.
QString ht_billandar_caption(const QString& statementCaption, const QString& arrearsText);
// The contract caption the print of the ticked contracts shows before the
// statement replaces it (two blanks after the number).
QString ht_billandar_ticked_caption(const QString& vocno);
// The letter's date line, "2007年 1月 26日".
QString ht_billandar_date_text(const QDate& today);

// The report variables of the letter: BegDate the customer, EndDate the
// arrears text (0.00 for an overpayment), OperatorName the date line;
// CompanyName stays empty.
struct BillandarVariables {
    QString begDate, endDate, operatorName, companyName;
};
BillandarVariables ht_billandar_variables(const QString& customerName, const QString& arrearsText,
                                          const QDate& today);

// The fields of the statement grid, for the grid layout and the window.
qv::FieldDefs ht_billandar_fields();
