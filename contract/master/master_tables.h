// The master-data tables, and the search rule the business tables share.
#pragma once

#include "sysmgmt/refdata/entity.h"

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

// The three master tables keep the full set of operations with nothing of their
// own beyond the descriptor: their business object, operation functions,
// facade and lookup object are declared and defined by these two macros.
#define QV_MASTER_TABLE(t)                                                                                   \
    class Tbfo_##t : public qv::EntityBfo {                                                                  \
    public:                                                                                                  \
        explicit Tbfo_##t(const QSqlDatabase& conn) : EntityBfo(t##_table(), conn) {}                        \
    };                                                                                                       \
    int t##_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,              \
                   QVariant& Result);                                                                        \
    int t##_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,     \
                   QVariant& Result);                                                                        \
    int t##_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);          \
    int t##_query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);           \
    int t##_search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,          \
                   QString& ErrMsg, QVariant& Result);                                                       \
    int t##_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode, \
                       QString& ErrMsg, QVariant& Result);                                                   \
    int t##_getpropertystr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,      \
                           QVariant& Result);                                                                \
    int t##_getdefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,          \
                       QVariant& Result);                                                                    \
    int t##_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,           \
                      QVariant& Result);                                                                     \
    class Tcio_##t : private qv::EntityFacade {                                                              \
    public:                                                                                                  \
        explicit Tcio_##t(const QString& server = QString());                                               \
        using EntityFacade::Delete;                                                                          \
        using EntityFacade::ExchgOrdNo;                                                                      \
        using EntityFacade::GetDefault;                                                                      \
        using EntityFacade::GetPropertyStr;                                                                  \
        using EntityFacade::Insert;                                                                          \
        using EntityFacade::LoadExcel;                                                                       \
        using EntityFacade::Query;                                                                           \
        using EntityFacade::Search;                                                                          \
        using EntityFacade::Update;                                                                          \
    };                                                                                                       \
    class Tufo_##t : public qv::ServerObject {                                                               \
    public:                                                                                                  \
        using ServerObject::ServerObject;                                                                    \
    };

#define QV_MASTER_TABLE_IMPL(t)                                                                              \
    int t##_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,              \
                   QVariant& Result) {                                                                       \
        return qv::entity::Insert(t##_table(), Env, Values, ErrCode, ErrMsg, Result);                        \
    }                                                                                                        \
    int t##_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,     \
                   QVariant& Result) {                                                                       \
        return qv::entity::Update(t##_table(), Env, rid, Values, ErrCode, ErrMsg, Result);                   \
    }                                                                                                        \
    int t##_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {         \
        return qv::entity::Delete(t##_table(), Env, rid, ErrCode, ErrMsg, Result);                           \
    }                                                                                                        \
    int t##_query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {          \
        return qv::entity::Query(t##_table(), Env, rid, ErrCode, ErrMsg, Result);                            \
    }                                                                                                        \
    int t##_search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,          \
                   QString& ErrMsg, QVariant& Result) {                                                      \
        return qv::entity::Search(t##_table(), Env, Text, Values, ErrCode, ErrMsg, Result);                  \
    }                                                                                                        \
    int t##_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode, \
                       QString& ErrMsg, QVariant& Result) {                                                  \
        return qv::entity::ExchgOrdNo(t##_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg,     \
                                      Result);                                                               \
    }                                                                                                        \
    int t##_getpropertystr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,      \
                           QVariant& Result) {                                                               \
        return qv::entity::GetPropertyStr(t##_table(), Env, rid, Text, ErrCode, ErrMsg, Result);             \
    }                                                                                                        \
    int t##_getdefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,          \
                       QVariant& Result) {                                                                   \
        return qv::entity::GetDefault(t##_table(), Env, Values, ErrCode, ErrMsg, Result);                    \
    }                                                                                                        \
    int t##_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,           \
                      QVariant& Result) {                                                                    \
        return qv::entity::LoadExcel(t##_table(), Env, Values, ErrCode, ErrMsg, Result);                     \
    }                                                                                                        \
    Tcio_##t::Tcio_##t(const QString&) : EntityFacade(t##_table()) {}
