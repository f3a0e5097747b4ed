// The data dictionary: categories (sm_datadic) and their learned values
// (sm_datadic_desc, whose orderno counts the uses of a value), with the
// registration through which every write of the program teaches it.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

#include <optional>

const qv::TableDesc& sm_datadic_table();
const qv::TableDesc& sm_datadic_desc_table();

class Tdpo_sm_datadic : public qv::EntityDpo {
public:
    explicit Tdpo_sm_datadic(const QSqlDatabase& conn) : EntityDpo(sm_datadic_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(canNew)
    QV_DPO_COLUMN(descr)
};

class Tdpo_sm_datadic_desc : public qv::EntityDpo {
public:
    explicit Tdpo_sm_datadic_desc(const QSqlDatabase& conn) : EntityDpo(sm_datadic_desc_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(datadictype)
    QV_DPO_COLUMN(name)
};

class Tbfo_sm_datadic : public qv::EntityBfo {
public:
    explicit Tbfo_sm_datadic(const QSqlDatabase& conn) : EntityBfo(sm_datadic_table(), conn) {}
};

class Tbfo_sm_datadic_desc : public qv::EntityBfo {
public:
    explicit Tbfo_sm_datadic_desc(const QSqlDatabase& conn) : EntityBfo(sm_datadic_desc_table(), conn) {}
};

class Thwo_sm_datadic_desc : public Tbfo_sm_datadic_desc {
public:
    using Tbfo_sm_datadic_desc::Tbfo_sm_datadic_desc;
    // Values {"datadictype", "name"}: a value not yet in its category is added
    // with count 0, a known one has its count raised by one, on the caller's
    // connection inside the caller's transaction. Nothing happens for an absent
    // or empty name. Result := the value row as found before the change.
    int RegisterDictionaryUse(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                              QVariant& Result);
    // RegisterDictionaryUse of each value in turn, known values counted
    // without a lookup of their own: what it leaves in the table is the same.
    void RegisterDictionaryUses(const QVariant& Env, const QList<qv::DictionaryUse>& uses, int& ErrCode);

    // RegisterDictionaryUses in two steps, so that the statement counting the
    // known values can travel with the caller's own (one round trip on the
    // server): CountUsesLater takes the lock and gives that statement, if any
    // (on the embedded database it counts them itself, one update each);
    // FinishUses takes the rows it returned (nullptr: it has not run, and runs
    // now) and registers the values it did not count.
    struct PendingUses {
        struct Use {
            QString category;
            QVariant name;
            QString bound;
            int times;
        };
        QList<Use> todo;
        std::optional<qv::SqlStatement> count;
    };
    PendingUses CountUsesLater(const QList<qv::DictionaryUse>& uses);
    void FinishUses(const QVariant& Env, PendingUses& pending, const qv::RecordSetPtr& counted, int& ErrCode);

private:
    struct CountText {
        QString text;
        QStringList categories, names;
    };
    static const CountText& countText(const QList<PendingUses::Use>& todo, int most);
};

int sm_datadic_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result);
int sm_datadic_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                            QVariant& Result);
// The values of a category, most used first.
int sm_datadic_getallitems(const QVariant& Env, const QString& DataDicType, int& ErrCode, QString& ErrMsg,
                           QVariant& Result);

int sm_datadic_desc_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                           QVariant& Result);
int sm_datadic_desc_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode,
                           QString& ErrMsg, QVariant& Result);
int sm_datadic_desc_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int sm_datadic_desc_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                               int& ErrCode, QString& ErrMsg, QVariant& Result);
int sm_datadic_desc_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                              QVariant& Result);
// The most used value of Values' "datadictype" (one row, or none).
int sm_datadic_desc_GetMaxOrdno(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                                QVariant& Result);

class Tcio_sm_datadic : private qv::EntityFacade {
public:
    explicit Tcio_sm_datadic(const QString& server = QString());
    using EntityFacade::Insert;
    using EntityFacade::QueryMatchBy;
    int GetAllItems(const QVariant& Env, const QString& DataDicType, int& ErrCode, QString& ErrMsg,
                    QVariant& Result);
};

class Tcio_sm_datadic_desc : private qv::EntityFacade {
public:
    explicit Tcio_sm_datadic_desc(const QString& server = QString());
    using EntityFacade::Delete;
    using EntityFacade::ExchgOrdNo;
    using EntityFacade::Insert;
    using EntityFacade::LoadExcel;
    using EntityFacade::table;
    using EntityFacade::Update;
    int GetMaxOrdno(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                    QVariant& Result);
};

// The dictionary values' lookup object: the dictionary has no selection dialog.
class Tufo_sm_datadic_desc : public qv::ServerObject {
public:
    using ServerObject::ServerObject;
};
