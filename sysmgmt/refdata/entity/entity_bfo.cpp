#include "sysmgmt/refdata/entity/entity_bfo.h"

#include "core/records/QvParameters.h"
#include "core/records/variant.h"
#include "core/sql/dberror.h"
#include "sysmgmt/refdata/entity/entity_messages.h"
#include "sysmgmt/refdata/maintenance/rowdisplay.h"

namespace qv {

namespace {

void clearOutputs(QString& ErrMsg, QVariant& Result) {
    ErrMsg.clear();
    Result = QVariant();
}

TQvParameters bagOf(const QVariant& data) {
    return TQvParameters(data);
}

} // namespace

EntityBfo::EntityBfo(const TableDesc& desc, const QSqlDatabase& conn) : dpo_(desc, conn) {}

EntityBfo::~EntityBfo() = default;

void EntityBfo::takeRows(QVariant& Result) const {
    Result = toVariant(dpo_.GetRecordset());
}

QList<QVariant> EntityBfo::columnValues(const TQvParameters& bag, int from) const {
    // The names the table's texts keep: a list made per save cost a tenth of the read.
    const QStringList names = dpo_.columnNames();
    return bag.GetParams(from == 0 ? names : names.mid(from));
}

void EntityBfo::setFromBag(const TQvParameters& bag, int from) {
    const QList<QVariant> values = columnValues(bag, from);
    for (int i = from; i < desc().columns.size(); ++i)
        dpo_.Set(i, values[i - from]);
}

void EntityBfo::setFilledFromBag(const TQvParameters& bag) {
    for (int i = 0; i < desc().columns.size(); ++i) {
        const QVariant v = bag.GetParam(desc().column(i).name);
        if (v.isValid() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty())) dpo_.Set(i, v);
    }
}

int EntityBfo::Delete(const QVariant&, int rid, int&, QString& ErrMsg, QVariant& Result) {
    clearOutputs(ErrMsg, Result);
    for (const UsageCheck& check : desc().usageChecks)
        checkUsage(connection(), check, rid);
    dpo_.Clear();
    dpo_.Set(0, rid);
    dpo_.DeleteByPk();
    return 1;
}

int EntityBfo::ExchgOrdNo(const QVariant&, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int&,
                          QString& ErrMsg, QVariant& Result) {
    clearOutputs(ErrMsg, Result);
    // The orders the caller's list shows, when it tells them: a list that no
    // longer shows the rows' order would see the opposite of its move.
    const int shown1 = OrderNo1;
    const int shown2 = OrderNo2;
    // Two exchanges at once that share a row would each read the order the
    // other is about to change: they run one after the other.
    dpo_.LockTable();
    const auto orderOf = [this](int rid) {
        dpo_.Clear();
        dpo_.Set(0, rid);
        dpo_.LocateByPk();
        const RecordSetPtr rs = dpo_.GetRecordset();
        rs->first();
        return int(variantToInt(rs->value(QStringLiteral("orderno"))));
    };
    const int a = orderOf(rid1);
    const int b = orderOf(rid2);
    if ((shown1 != 0 || shown2 != 0) && (a != shown1 || b != shown2))
        throw RowConflict(ErrRowChanged, entitymsg::updateChanged(desc().label()));
    OrderNo1 = b;
    OrderNo2 = a;
    dpo_.Clear();
    dpo_.Set(0, rid1);
    dpo_.Set(1, b);
    dpo_.UpdateExchangingOrder();
    dpo_.Set(0, rid2);
    dpo_.Set(1, a);
    dpo_.UpdateExchangingOrder();
    return 1;
}

int EntityBfo::Insert(const QVariant&, const QVariant& Values, int&, QString& ErrMsg, QVariant& Result) {
    return InsertValues(columnValues(bagOf(Values)), ErrMsg, Result);
}

int EntityBfo::InsertValues(const QList<QVariant>& values, QString& ErrMsg, QVariant& Result) {
    clearOutputs(ErrMsg, Result);
    dpo_.Clear();
    for (int i = 0; i < desc().columns.size(); ++i)
        dpo_.Set(i, values[i]);
    dpo_.FillEmpty();
    dpo_.Insert();
    takeRows(Result);
    return 1;
}

int EntityBfo::Locate(const QVariant&, int rid, int&, QString& ErrMsg, QVariant& Result) {
    clearOutputs(ErrMsg, Result);
    dpo_.Clear();
    dpo_.Set(0, rid);
    dpo_.LocateByPk();
    takeRows(Result);
    return 1;
}

int EntityBfo::Query(const QVariant&, int rid, int&, QString& ErrMsg, QVariant& Result) {
    clearOutputs(ErrMsg, Result);
    dpo_.Clear();
    dpo_.Set(0, rid);
    dpo_.FindByPk();
    takeRows(Result);
    return 1;
}

int EntityBfo::Update(const QVariant&, int rid, const QVariant& Values, int&, QString& ErrMsg,
                      QVariant& Result) {
    const TQvParameters bag = bagOf(Values);
    return UpdateValues(rid, columnValues(bag), bag.GetParam(asReadEntry()), ErrMsg, Result);
}

int EntityBfo::UpdateValues(int rid, const QList<QVariant>& values, const QVariant& packedAsRead,
                            QString& ErrMsg, QVariant& Result) {
    clearOutputs(ErrMsg, Result);
    dpo_.Clear();
    dpo_.Set(0, rid);
    // Cleared, a column the values leave unassigned stays so.
    for (int i = 1; i < desc().columns.size(); ++i)
        if (values[i].isValid()) dpo_.Set(i, values[i]);
    if (desc().updateNullToEmpty) dpo_.NullToEmpty();
    // The row is compared with the values the operator read, also in a
    // column the update leaves as it is (a field left empty as it was read).
    // Each value is taken to its column: the row's columns outnumber the
    // values a dialog shows, and a table of them by name cost more to build
    // and ask than this.
    for (auto& [i, value] : unpackAsRead(packedAsRead, desc()))
        if (i > 0) dpo_.SetAsRead(i, std::move(value));
    dpo_.Update();
    takeRows(Result);
    return 1;
}

void EntityBfo::queryFilled(const QVariant& Values, const QString& text, void (EntityDpo::*query)(),
                            QString& ErrMsg, QVariant& Result) {
    clearOutputs(ErrMsg, Result);
    dpo_.Clear();
    dpo_.SetBlurStr(text);
    setFilledFromBag(bagOf(Values));
    (dpo_.*query)();
    takeRows(Result);
}

int EntityBfo::QueryBlurBy(const QVariant&, const QVariant& Values, int&, QString& ErrMsg, QVariant& Result) {
    queryFilled(Values, QString(), &EntityDpo::QueryBlurBy, ErrMsg, Result);
    return 1;
}

int EntityBfo::QueryMatchBy(const QVariant&, const QVariant& Values, int&, QString& ErrMsg,
                            QVariant& Result) {
    queryFilled(Values, QString(), &EntityDpo::QueryMatchBy, ErrMsg, Result);
    return 1;
}

int EntityBfo::Search(const QVariant&, const QString& Text, const QVariant& Values, int&, QString& ErrMsg,
                      QVariant& Result) {
    queryFilled(Values, Text, &EntityDpo::QueryBlurBy, ErrMsg, Result);
    return 1;
}

int EntityBfo::GetPropertyStr(const QVariant&, int rid, QString& Text, int&, QString& ErrMsg,
                              QVariant& Result) {
    clearOutputs(ErrMsg, Result);
    Text.clear();
    dpo_.Clear();
    dpo_.Set(0, rid);
    dpo_.FindByPk();
    const RecordSetPtr rs = dpo_.GetRecordset();
    if (rs->recordCount() != 1) {
        Text = entitymsg::pleaseChoose;
        return 1;
    }
    rs->first();
    if (const RowDisplayText* own = RowDisplayTextOf(desc().table)) {
        Text = (*own)(*rs);
        return 1;
    }
    QStringList parts;
    for (const QString& c : desc().displayColumns) {
        const QVariant v = rs->value(c);
        parts.append(isEmptyValue(v) ? QString() : v.toString());
    }
    Text = parts.join(QLatin1Char(':'));
    return 1;
}

int EntityBfo::GetDefault(const QVariant&, const QVariant& Values, int&, QString& ErrMsg, QVariant& Result) {
    clearOutputs(ErrMsg, Result);
    dpo_.Clear();
    if (desc().defaultByOrderno) dpo_.Set(1, bagOf(Values).GetParam(QStringLiteral("orderno")));
    dpo_.QueryMatchBy();
    takeRows(Result);
    return 1;
}

int EntityBfo::LoadExcel(const QVariant&, const QVariant& Values, int&, QString& ErrMsg, QVariant& Result) {
    clearOutputs(ErrMsg, Result);
    const TQvParameters bag = bagOf(Values);
    dpo_.Clear();
    setFromBag(bag, 0);
    dpo_.FillEmpty();
    // Only the key's holders are read: the written row is the result.
    const RecordSetPtr found = dpo_.KeyHolders();
    if (found->recordCount() == 0) {
        dpo_.Insert();
    } else if (found->recordCount() == 1) {
        found->first();
        dpo_.Set(0, found->value(0));
        dpo_.Update();
    } else {
        dpo_.FindByAk();
    }
    takeRows(Result);
    return 1;
}

} // namespace qv
