// The document store (sm_document): documents numbered from the sequence
// "文档编号", with a file name, the file's content, an archive flag and a use
// count, and its category path. A document in use (use count not 0) is kept
// when it is deleted.
#pragma once

#include "sysmgmt/office/numbered_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

const qv::TableDesc& sm_document_table();

// The sequence the document numbers come from.
inline const QString kDocumentSequence = QStringLiteral("文档编号");

class Tdpo_sm_document : public qv::EntityDpo {
public:
    explicit Tdpo_sm_document(const QSqlDatabase& conn) : EntityDpo(sm_document_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(fno)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(content)
    QV_DPO_COLUMN(flag)
    QV_DPO_COLUMN(usedcnt)
    QV_DPO_COLUMN(hkind)
};

// Insert gives a new document a number that no document holds yet.
class Tbfo_sm_document : public NumberedBfo {
public:
    explicit Tbfo_sm_document(const QSqlDatabase& conn)
        : NumberedBfo(sm_document_table(), conn, QStringLiteral("fno"), kDocumentSequence) {}
    // An imported row is always a new document, numbered as Insert numbers it.
    int LoadExcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                  QVariant& Result);
};

int sm_document_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                       QVariant& Result);
int sm_document_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                       QVariant& Result);
// Deletes the document when its use count is 0. A document in use stays, the
// operation still returns 1, and Result is then its row (unassigned after a
// delete); a document that is not there gives 0 with the locate text.
int sm_document_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int sm_document_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result);

class Tcio_sm_document : private qv::EntityFacade {
public:
    explicit Tcio_sm_document(const QString& server = QString());
    using EntityFacade::Update;
    int Insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg, QVariant& Result);
    int Delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
    int LoadExcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                  QVariant& Result);
};

class Tufo_sm_document : public qv::ServerObject {
public:
    using ServerObject::ServerObject;
};
