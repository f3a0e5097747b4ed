// The two receivable detail lists, computed without a window: for every
// listed contract, what is outstanding up to a date ("应收待收明细表") or the
// receivables against the payables ("应收应付明细表").
#pragma once

#include "core/records/recordset.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// Called after each contract with the number of contracts done, so that the
// window can move its progress bar and let pending events run.
using ReportProgress = std::function<void(int done)>;

// One row per rid, in the order given, with "ht_pact_rid" and the computed
// columns of the list's grid (ht_pact_productmoney … ht_pactfeeinc_vsetupvoc,
// resp. ht_pact_armoney … ht_pact_sumapmoney), each an exact amount.
//
// The sums run on a connection of their own, opened on Env's "DBConnStr";
// a connection or statement failure raises qv::DbError. `date` is the date
// edit's text: amounts dated up to it (by code points, as the dates are
// "yyyy-MM-dd" texts) are due; an empty date leaves only undated ('') rows due.
// Types beginning with "设备" are equipment, with "安装" installation; a NULL
// type falls in no type group.
qv::RecordSetPtr ht_ardtl_rows(const QVariant& Env, const QList<int>& rids, const QString& date,
                               const ReportProgress& progress = {});
qv::RecordSetPtr ht_arapdtl_rows(const QVariant& Env, const QList<int>& rids, const QString& date,
                                 const ReportProgress& progress = {});

// The computed columns of the two lists, for the grid layouts and the windows.
QStringList ht_ardtl_columns();
QStringList ht_arapdtl_columns();
