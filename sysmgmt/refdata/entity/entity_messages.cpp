/*
 * Builds the integrity messages of the entity library. Each function joins fixed text with the
 * table label L, the operation word op and, where asked, a column label, by plain QString
 * concatenation with no formatting or escaping. tableLabel makes L from a table and its caption.
 * Every other builder takes L as it stands, so only a label made by tableLabel gives the bracketed
 * form.
 */
#include "sysmgmt/refdata/entity/entity_messages.h"

namespace qv::entitymsg {

// Caption first, table in parentheses, all in brackets: table "sm_unit" with caption "Unit" gives
// "[Unit(sm_unit)]", and an empty caption still gives "[(sm_unit)]".
QString tableLabel(const QString& table, const QString& caption) {
    return QStringLiteral("[") + caption + QStringLiteral("(") + table + QStringLiteral(")]");
}

QString pkUnset(const QString& L, const QString& op) {
    return QStringLiteral("在记录[") + op + QStringLiteral("]时必须对") + L +
           QStringLiteral("的主键字段进行赋值!");
}

QString akUnset(const QString& L, const QString& op) {
    return QStringLiteral("在记录[") + op + QStringLiteral("]时必须对") + L +
           QStringLiteral("的唯一关键字字段进行赋值!");
}

// columnLabel is set in its own brackets right after L, so the message names both the table and
// the column that was left empty.
QString notNull(const QString& L, const QString& op, const QString& columnLabel) {
    return QStringLiteral("在记录[") + op + QStringLiteral("]时") + L + QStringLiteral("的[") + columnLabel +
           QStringLiteral("]字段不能为空，必须进行赋值!");
}

// op appears twice here, once before the label and once again in the closing text.
QString akDuplicate(const QString& L, const QString& op) {
    return QStringLiteral("在记录[") + op + QStringLiteral("]时，") + L +
           QStringLiteral("的唯一关键字重复，不可以进行记录的[") + op + QStringLiteral("]!");
}

// The reselect and locate builders take no op: the operation is fixed in each text, and only L
// varies.
QString insertReselectNone(const QString& L) {
    return QStringLiteral("在进行") + L +
           QStringLiteral("表的数据新增后的记录查询时，查询记录不存在，可能被别人删除!");
}

QString insertReselectMany(const QString& L) {
    return QStringLiteral("在进行") + L +
           QStringLiteral(
               "表的数据新增后的记录查询时，查询记录有多条，请检查数据库表的唯一关键字约束是否存在!");
}

QString updateNone(const QString& L) {
    return QStringLiteral("按照主键进行") + L +
           QStringLiteral("表的记录更新时，未更新到记录，可能记录已被别人删除!");
}

QString updateChanged(const QString& L) {
    return QStringLiteral("按照主键进行") + L +
           QStringLiteral("表的记录更新时，记录已被别人修改，请刷新后再修改!");
}

QString updateMany(const QString& L) {
    return QStringLiteral("按照主键进行") + L +
           QStringLiteral("表的记录更新时，更新到多条记录，请检查数据库的主键约束是否存在!");
}

QString locatePkNone(const QString& L) {
    return QStringLiteral("按照主键进行") + L +
           QStringLiteral("的记录定位时，未定位到记录，可能记录已被别人删除!");
}

QString locatePkMany(const QString& L) {
    return QStringLiteral("按照主键进行") + L +
           QStringLiteral("的记录定位时，定位到多条记录，请检查数据库的主键约束是否存在!");
}

QString locateAkNone(const QString& L) {
    return QStringLiteral("按唯一关键字进行") + L +
           QStringLiteral("的记录定位时，未定位到记录，可能记录已被别人删除!");
}

QString locateAkMany(const QString& L) {
    return QStringLiteral("按唯一关键字进行") + L +
           QStringLiteral("的记录定位时，定位到多条记录，请检查数据库的唯一关键字约束是否存在!");
}

QString deletePreNone(const QString& L) {
    return QStringLiteral("在按主键进行") + L +
           QStringLiteral("的记录删除前的记录查询时，查询记录不存在，可能被别人删除!");
}

QString deletePreMany(const QString& L) {
    return QStringLiteral("在按主键进行") + L +
           QStringLiteral("的记录删除前的记录查询时，查询记录有多条，请检查数据库表的主键约束是否存在!");
}

QString deleteNone(const QString& L) {
    return QStringLiteral("在按主键进行") + L +
           QStringLiteral("的记录删除时，删除记录不存在，可能被别人删除!");
}

QString deleteMany(const QString& L) {
    return QStringLiteral("在按主键进行") + L +
           QStringLiteral("的记录删除时，删除到多条记录，请检查数据库表的主键约束是否存在!");
}

QString usageUnset(const QString& L, const QString& column) {
    return QStringLiteral("在进行") + L + QStringLiteral("的外键约束关联检查时，[") + column +
           QStringLiteral("]字段必须赋值!");
}

// L is named twice, before the column and again in the closing text; column is inserted as given,
// with no label lookup.
QString usageFound(const QString& L, const QString& column) {
    return L + QStringLiteral("的[") + column + QStringLiteral("]字段已经使用了您要删除的记录的值,删除") + L +
           QStringLiteral("的相关记录后再删除!");
}

} // namespace qv::entitymsg
