// Shared set-up of the report row tests: the receivables tests' tables and
// two contracts, rows written straight into the tables (receivables,
// payables, receipts, payments and fees, with NULL where a case needs one),
// and the rows of a result read back as texts.
#pragma once

#include "core/records/variant.h"
#include "core/ui/services.h"
#include "tests/contract/arap/arap_fixture.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <vector>

namespace rptest {

// One row of the tables. kind: 'R' receivable, 'P' payable, 'r' received,
// 'p' paid, 'F' contract fee. A null type stands for NULL.
struct Row {
    char kind;
    const char* type;
    const char* money;
    const char* date = "";
    const char* invoiced = "0";
    int contract = 0; // 0: the first contract, 1: the second
    const char* name = "";
};

// The texts of the given fields of every record, in record order ("" for an
// empty cell; amounts without trailing zeros).
inline std::vector<QStringList> texts(const qv::RecordSetPtr& rs, const QStringList& fields) {
    std::vector<QStringList> out;
    if (!rs) return out;
    for (int i = 1; i <= rs->recordCount(); ++i) {
        rs->setRecNo(i);
        QStringList row;
        for (const QString& f : fields) {
            const QVariant v = rs->value(f);
            row << (qv::isEmptyValue(v) ? QString() : v.toString());
        }
        out.push_back(row);
    }
    return out;
}

inline QString cell(const qv::RecordSetPtr& rs, int record, const QString& field) {
    rs->setRecNo(record);
    const QVariant v = rs->value(field);
    return qv::isEmptyValue(v) ? QString() : v.toString();
}

// A program folder of a test's own holding the shipped grid layouts and
// report templates (a layout saved by a test must not reach the source tree).
inline void copyRunTimeData(const QString& programFolder) {
    const QString src = qvtest::sourceProgramFolder() + QStringLiteral("/Console/RunTimeData");
    QDirIterator files(src, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = programFolder + QStringLiteral("/Console/RunTimeData") + from.mid(src.size());
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
    }
}

class RowsTest : public artest::ArapTest {
protected:
    int contractRid(int which) const { return which == 0 ? pact : other; }

    void write(const std::vector<Row>& rows) {
        for (const Row& r : rows)
            write(r);
    }
    void write(const Row& r) {
        const int rid = ++lastRid_;
        const QVariant type = r.type ? QVariant(QString::fromUtf8(r.type)) : qv::Null();
        const QVariant money = QVariant::fromValue(*qv::Currency::fromString(QString::fromLatin1(r.money)));
        const QVariant invoiced =
            QVariant::fromValue(*qv::Currency::fromString(QString::fromLatin1(r.invoiced)));
        const QVariant date = QString::fromLatin1(r.date);
        const QVariant name = QString::fromUtf8(r.name);
        const QVariant zero = QVariant::fromValue(qv::Currency());
        const int vocno = contractRid(r.contract);
        const bool receivable = r.kind == 'R' || r.kind == 'r';
        if (r.kind == 'F') {
            exec(QStringLiteral("insert into ht_pactfee(rid, orderno, vocno, feetype, relapar, tdate, hname, "
                                "feemoney, feevocmoney) values(:rid, :rid, :v, :t, 0, :d, :n, :m, 0)"),
                 {{"rid", rid}, {"v", vocno}, {"t", type}, {"d", date}, {"n", name}, {"m", money}});
        } else if (r.kind == 'R' || r.kind == 'P') {
            exec(QStringLiteral(
                     "insert into ht_pactapar(rid, orderno, vocno, rectype, feetype, inctype, hname, "
                     "armoney, apmoney, tdate, rate) values(:rid, :rid, :v, :k, :ft, :it, :n, :am, :pm, "
                     ":d, :rate)"),
                 {{"rid", rid},
                  {"v", vocno},
                  {"k", receivable ? QStringLiteral("应收帐款") : QStringLiteral("应付帐款")},
                  {"ft", receivable ? QVariant(QStringLiteral("")) : type},
                  {"it", receivable ? type : QVariant(QStringLiteral(""))},
                  {"n", name},
                  {"am", receivable ? money : zero},
                  {"pm", receivable ? zero : money},
                  {"d", date},
                  {"rate", QStringLiteral("10%")}});
        } else {
            exec(QStringLiteral(
                     "insert into ht_pactfeeinc(rid, orderno, vocno, rectype, feetype, inctype, relapar, "
                     "tdate, hname, incmoney, feemoney, incvocmoney, feevocmoney) values(:rid, :rid, :v, "
                     ":k, :ft, :it, 0, :d, :n, :im, :fm, :iv, :fv)"),
                 {{"rid", rid},
                  {"v", vocno},
                  {"k", receivable ? QStringLiteral("已收") : QStringLiteral("已付")},
                  {"ft", receivable ? QVariant(QStringLiteral("")) : type},
                  {"it", receivable ? type : QVariant(QStringLiteral(""))},
                  {"d", date},
                  {"n", name},
                  {"im", receivable ? money : zero},
                  {"fm", receivable ? zero : money},
                  {"iv", receivable ? invoiced : zero},
                  {"fv", receivable ? zero : invoiced}});
        }
    }
    // Empties the rows of every contract, for the next case of a table.
    void clearRows() {
        exec(QStringLiteral("delete from ht_pactapar"));
        exec(QStringLiteral("delete from ht_pactfeeinc"));
        exec(QStringLiteral("delete from ht_pactfee"));
    }

private:
    int lastRid_ = 100;
};

} // namespace rptest
