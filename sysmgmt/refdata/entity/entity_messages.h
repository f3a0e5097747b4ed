// The integrity messages of every table, each text written once. L is the
// table as messages name it, "[caption(table)]"; op is the operation word.
#pragma once

#include <QString>

namespace qv::entitymsg {

// Operation words the checks put into their messages.
inline const QString opInsert = QStringLiteral("新增");
inline const QString opUpdate = QStringLiteral("修改");
inline const QString opDeleteByPk = QStringLiteral("按主键进行删除");
inline const QString opLocateByPk = QStringLiteral("按主键进行记录定位");
inline const QString opLocateByAk = QStringLiteral("按唯一关键字进行记录定位");
inline const QString opFindByPk = QStringLiteral("按主键进行记录的查找");
inline const QString opFindByAk = QStringLiteral("按唯一关键字进行记录的查找");

// GetPropertyStr of a row that is not there.
inline const QString pleaseChoose = QStringLiteral("请选择");
// A counter that would pass the largest 32-bit integer.
inline const QString integerOverflow = QStringLiteral("Integer overflow");

QString tableLabel(const QString& table, const QString& caption);

QString pkUnset(const QString& L, const QString& op);
QString akUnset(const QString& L, const QString& op);
QString notNull(const QString& L, const QString& op, const QString& columnLabel);
QString akDuplicate(const QString& L, const QString& op);
QString insertReselectNone(const QString& L);
QString insertReselectMany(const QString& L);
QString updateNone(const QString& L);
// The row is no longer as the operator read it.
QString updateChanged(const QString& L);
QString updateMany(const QString& L);
QString locatePkNone(const QString& L);
QString locatePkMany(const QString& L);
QString locateAkNone(const QString& L);
QString locateAkMany(const QString& L);
QString deletePreNone(const QString& L);
QString deletePreMany(const QString& L);
QString deleteNone(const QString& L);
QString deleteMany(const QString& L);
QString usageUnset(const QString& L, const QString& column);
QString usageFound(const QString& L, const QString& column);

} // namespace qv::entitymsg
