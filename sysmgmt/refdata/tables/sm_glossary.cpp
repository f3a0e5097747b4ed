/*
 * Describes the glossary tables and serves their entries. The entry functions for insert, update,
 * delete, match query and order swap each pass sm_glossary_desc_table() to the generic entity
 * operation of the same name and return its result. sm_glossary_getallitems reads the entries of
 * one type inside entity::runReading, matching on the trimmed type alone. Tcio_sm_glossary_desc
 * serves the same operations through an EntityFacade built over that description.
 * Tcio_sm_glossary::GetAllItems sends its call through callFacade to sm_glossary_getallitems.
 */
#include "sysmgmt/refdata/tables/sm_glossary.h"

#include "core/sql/dpo_connect.h"
#include "core/sql/operation.h"
#include "core/utl_public.h"

using namespace qv;

const TableDesc& sm_glossary_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_glossary"), QStringLiteral("常用词汇分类"));
        d.text(QStringLiteral("name"), QStringLiteral("词汇名称"), 100)
            .text(QStringLiteral("descr"), QStringLiteral("词汇说明"), 255)
            .key({QStringLiteral("name")});
        return d;
    }();
    return t;
}

const TableDesc& sm_glossary_desc_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_glossary_desc"), QStringLiteral("常用词汇说明"));
        d.text(QStringLiteral("glossarytype"), QStringLiteral("词汇名称"), 100)
            .text(QStringLiteral("name"), QStringLiteral("词汇内容"), 100)
            .text(QStringLiteral("selected"), QStringLiteral("选中标志"), 20)
            .key({QStringLiteral("glossarytype"), QStringLiteral("name")});
        // Of the two descriptions, only the entry description turns updateNullToEmpty off.
        d.updateNullToEmpty = false;
        return d;
    }();
    return t;
}

int sm_glossary_desc_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                            QVariant& Result) {
    return entity::Insert(sm_glossary_desc_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_glossary_desc_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode,
                            QString& ErrMsg, QVariant& Result) {
    return entity::Update(sm_glossary_desc_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int sm_glossary_desc_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(sm_glossary_desc_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int sm_glossary_desc_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                                  QVariant& Result) {
    return entity::QueryMatchBy(sm_glossary_desc_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_glossary_desc_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                                int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::ExchgOrdNo(sm_glossary_desc_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg,
                              Result);
}

// ErrCode is left unnamed and is never set here, so errors reach the caller only through ErrMsg
// and the value that runReading returns.
int sm_glossary_getallitems(const QVariant& Env, const QString& GlossaryType, int&, QString& ErrMsg,
                            QVariant& Result) {
    return entity::runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        Tdpo_sm_glossary_desc p(c.GetConnection());
        // Cleared first so that no earlier field value joins the match; glossarytype is the only
        // field that is then set.
        p.Clear();
        // Trimmed so that a type passed with stray spaces still matches its stored name.
        p.Set_glossarytype(VarToTrimStr(GlossaryType));
        p.QueryMatchBy();
        // Result is captured by reference and filled inside the lambda; runReading's return value
        // becomes this function's return value.
        Result = toVariant(p.GetRecordset());
    });
}

// The server argument is ignored: the facade is built only from the table description.
Tcio_sm_glossary_desc::Tcio_sm_glossary_desc(const QString&) : EntityFacade(sm_glossary_desc_table()) {}

int Tcio_sm_glossary::GetAllItems(const QVariant& Env, const QString& GlossaryType, int& ErrCode,
                                  QString& ErrMsg, QVariant& Result) {
    // callFacade is given the same ErrMsg and Result. ErrCode passes through unchanged, because
    // sm_glossary_getallitems never writes to it.
    return callFacade(ErrMsg, Result,
                      [&] { return sm_glossary_getallitems(Env, GlossaryType, ErrCode, ErrMsg, Result); });
}
