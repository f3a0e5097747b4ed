// The master-data tables, and the search rule the business tables share.
#pragma once

#include "sysmgmt/refdata/entity/entity.h"

#include <QList>
#include <QStringList>

// Every table of the master-data library, for set-up and checks that walk them.
QList<const qv::TableDesc*> masterTables();

// Appends the free text columns custom1 … custom<count>, labelled "自定义1" …,
// which mean nothing to the program: stored, filtered and searched as text.
void addCustomColumns(qv::TableDesc& d, int count);

// Gives a business table its search: every column but orderno and
// `notFiltered` filters by equality when set, and the search text is matched
// against each of those columns that holds text, in column order: a coded
// column (a dictionary column, or one of `moreEqualities`) by its whole value,
// any other anywhere in the text.
void searchAllBut(qv::TableDesc& d, const QStringList& notFiltered, const QStringList& moreEqualities = {});

// A business table whose operations are the engine's own, with nothing of
// its own beyond the descriptor: QV_TABLE_BFO declares its business object,
// QV_OP(t, op) declares and QV_OP_IMPL(t, op) defines one operation function
// (op: insert, update, delete, query, search, exchgordno, getpropertystr,
// getdefault or loadexcel), and the facade exposes the operations the table has.
#define QV_TABLE_BFO(t)                                                                                      \
    class Tbfo_##t : public qv::EntityBfo {                                                                  \
    public:                                                                                                  \
        explicit Tbfo_##t(const QSqlDatabase& conn) : EntityBfo(t##_table(), conn) {}                        \
    };
#define QV_OP(t, op) QV_OP_##op(t);
#define QV_OP_IMPL(t, op)                                                                                    \
    QV_OP_##op(t) {                                                                                          \
        return QV_CALL_##op(t);                                                                              \
    }
#define QV_OP_insert(t)                                                                                      \
    int t##_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,               \
                   QVariant& Result)
#define QV_CALL_insert(t) qv::entity::Insert(t##_table(), Env, Values, ErrCode, ErrMsg, Result)
#define QV_OP_update(t)                                                                                      \
    int t##_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,      \
                   QVariant& Result)
#define QV_CALL_update(t) qv::entity::Update(t##_table(), Env, rid, Values, ErrCode, ErrMsg, Result)
#define QV_OP_delete(t)                                                                                      \
    int t##_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result)
#define QV_CALL_delete(t) qv::entity::Delete(t##_table(), Env, rid, ErrCode, ErrMsg, Result)
#define QV_OP_query(t)                                                                                       \
    int t##_query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result)
#define QV_CALL_query(t) qv::entity::Query(t##_table(), Env, rid, ErrCode, ErrMsg, Result)
#define QV_OP_search(t)                                                                                      \
    int t##_search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,           \
                   QString& ErrMsg, QVariant& Result)
#define QV_CALL_search(t) qv::entity::Search(t##_table(), Env, Text, Values, ErrCode, ErrMsg, Result)
#define QV_OP_exchgordno(t)                                                                                  \
    int t##_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,  \
                       QString& ErrMsg, QVariant& Result)
#define QV_CALL_exchgordno(t)                                                                                \
    qv::entity::ExchgOrdNo(t##_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg, Result)
#define QV_OP_getpropertystr(t)                                                                              \
    int t##_getpropertystr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,       \
                           QVariant& Result)
#define QV_CALL_getpropertystr(t)                                                                            \
    qv::entity::GetPropertyStr(t##_table(), Env, rid, Text, ErrCode, ErrMsg, Result)
#define QV_OP_getdefault(t)                                                                                  \
    int t##_getdefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,           \
                       QVariant& Result)
#define QV_CALL_getdefault(t) qv::entity::GetDefault(t##_table(), Env, Values, ErrCode, ErrMsg, Result)
#define QV_OP_loadexcel(t)                                                                                   \
    int t##_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,            \
                      QVariant& Result)
#define QV_CALL_loadexcel(t) qv::entity::LoadExcel(t##_table(), Env, Values, ErrCode, ErrMsg, Result)

// The three master tables and the receivables have every operation: their
// business object, operation functions and facade come from QV_FULL_TABLE and
// QV_FULL_TABLE_IMPL; a master table adds a lookup object without lookups.
#define QV_FULL_TABLE(t)                                                                                     \
    QV_TABLE_BFO(t)                                                                                          \
    QV_OP(t, insert)                                                                                         \
    QV_OP(t, update)                                                                                         \
    QV_OP(t, delete)                                                                                         \
    QV_OP(t, query)                                                                                          \
    QV_OP(t, search)                                                                                         \
    QV_OP(t, exchgordno)                                                                                     \
    QV_OP(t, getpropertystr)                                                                                 \
    QV_OP(t, getdefault)                                                                                     \
    QV_OP(t, loadexcel)                                                                                      \
    class Tcio_##t : private qv::EntityFacade {                                                              \
    public:                                                                                                  \
        explicit Tcio_##t(const QString& server = QString());                                                \
        using EntityFacade::Delete;                                                                          \
        using EntityFacade::ExchgOrdNo;                                                                      \
        using EntityFacade::GetDefault;                                                                      \
        using EntityFacade::GetPropertyStr;                                                                  \
        using EntityFacade::Insert;                                                                          \
        using EntityFacade::LoadExcel;                                                                       \
        using EntityFacade::Query;                                                                           \
        using EntityFacade::Search;                                                                          \
        using EntityFacade::Update;                                                                          \
        using EntityFacade::table;                                                                           \
    };
#define QV_FULL_TABLE_IMPL(t)                                                                                \
    QV_OP_IMPL(t, insert)                                                                                    \
    QV_OP_IMPL(t, update)                                                                                    \
    QV_OP_IMPL(t, delete)                                                                                    \
    QV_OP_IMPL(t, query)                                                                                     \
    QV_OP_IMPL(t, search)                                                                                    \
    QV_OP_IMPL(t, exchgordno)                                                                                \
    QV_OP_IMPL(t, getpropertystr)                                                                            \
    QV_OP_IMPL(t, getdefault)                                                                                \
    QV_OP_IMPL(t, loadexcel)                                                                                 \
    Tcio_##t::Tcio_##t(const QString&) : EntityFacade(t##_table()) {}

#define QV_MASTER_TABLE(t)                                                                                   \
    QV_FULL_TABLE(t)                                                                                         \
    class Tufo_##t : public qv::ServerObject {                                                               \
    public:                                                                                                  \
        using ServerObject::ServerObject;                                                                    \
    };
#define QV_MASTER_TABLE_IMPL(t) QV_FULL_TABLE_IMPL(t)
