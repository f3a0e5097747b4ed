/*
 * Describes the sm_document table once and routes each document write through it. Each server
 * function gets a connection from entity::runWriting and runs a Tbfo_sm_document on it, or hands
 * the table description to entity::Update for updates. Tcio_sm_document passes each of its calls
 * to callFacade with the matching server function. The delete reads the row's use count first, and
 * that row is what the document window later reads to name a kept document.
 */
#include "sysmgmt/office/sm_document.h"

#include "core/sql/dpo_connect.h"
#include "core/sql/operation.h"

using namespace qv;

const TableDesc& sm_document_table() {
    // The lambda runs on the first call only, since a static local is initialized once, and every
    // later call returns the same description.
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_document"), QStringLiteral("文档"));
        // The content holds any length (a memo column).
        d.text(QStringLiteral("fno"), QStringLiteral("文档编号"), 20)
            .text(QStringLiteral("name"), QStringLiteral("文件名"), 255)
            .text(QStringLiteral("content"), QStringLiteral("文件内容"), 0)
            .text(QStringLiteral("flag"), QStringLiteral("归档标志"), 20)
            .integer(QStringLiteral("usedcnt"), QStringLiteral("使用记数"))
            // The category path ("合同\\销售"), a value of the dictionary "文档分类".
            .text(QStringLiteral("hkind"), QStringLiteral("文档分类"), 200)
            .key({QStringLiteral("fno")});
        return d;
    }();
    return t;
}

int Tbfo_sm_document::LoadExcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                                QVariant& Result) {
    // An import goes through Insert, so each imported row is numbered from the sequence like any
    // new document.
    return Insert(Env, Values, ErrCode, ErrMsg, Result);
}

int sm_document_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                       QVariant& Result) {
    return entity::runWriting(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        Tbfo_sm_document(c.GetConnection()).Insert(Env, Values, ErrCode, ErrMsg, Result);
    });
}

int sm_document_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                       QVariant& Result) {
    // An update assigns no number, so the generic entity update with the table description is
    // enough.
    return entity::Update(sm_document_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int sm_document_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::runWriting(Env, ErrCode, ErrMsg, Result, [&](Tdpo_connect& c) {
        Tbfo_sm_document document(c.GetConnection());
        // Locate leaves the document's row in Result, and the use count is read from that row.
        document.Locate(Env, rid, ErrCode, ErrMsg, Result);
        const RecordSetPtr row = recordSetFrom(Result);
        row->first();
        // With usedcnt 3, Delete is not called and Result still holds the located row, which
        // Tfrm_sm_document_mtn::DeletedRowGone reads to name the kept document.
        if (variantToInt(row->value(QStringLiteral("usedcnt"))) == 0)
            document.Delete(Env, rid, ErrCode, ErrMsg, Result);
    });
}

int sm_document_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result) {
    return entity::runWriting(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        Tbfo_sm_document(c.GetConnection()).LoadExcel(Env, Values, ErrCode, ErrMsg, Result);
    });
}

Tcio_sm_document::Tcio_sm_document(const QString&) : EntityFacade(sm_document_table()) {}

int Tcio_sm_document::Insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                             QVariant& Result) {
    // The facade methods differ only in the server function they hand to callFacade together with
    // ErrMsg and Result.
    return callFacade(ErrMsg, Result,
                      [&] { return sm_document_insert(Env, Values, ErrCode, ErrMsg, Result); });
}

int Tcio_sm_document::Delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return callFacade(ErrMsg, Result, [&] { return sm_document_delete(Env, rid, ErrCode, ErrMsg, Result); });
}

int Tcio_sm_document::LoadExcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                                QVariant& Result) {
    return callFacade(ErrMsg, Result,
                      [&] { return sm_document_loadexcel(Env, Values, ErrCode, ErrMsg, Result); });
}
