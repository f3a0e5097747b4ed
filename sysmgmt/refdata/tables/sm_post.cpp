/*
 * Describes the sm_post table once and sends insert, update, delete and spreadsheet load to the
 * shared entity operations along with that description. The key spans province, city, post and
 * code, so rows differing only in country count as one key. The facade is built from the same
 * description and ignores its server argument.
 */
#include "sysmgmt/refdata/tables/sm_post.h"

using namespace qv;

const TableDesc& sm_post_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_post"), QStringLiteral("邮政编码"));
        // Country, province and city are limited to 40 characters, and post and code to 20.
        d.text(QStringLiteral("country"), QStringLiteral("国家"), 40)
            .text(QStringLiteral("province"), QStringLiteral("省份"), 40)
            .text(QStringLiteral("city"), QStringLiteral("区县"), 40)
            .text(QStringLiteral("post"), QStringLiteral("邮编"), 20)
            .text(QStringLiteral("code"), QStringLiteral("区号"), 20)
            .key({QStringLiteral("province"), QStringLiteral("city"), QStringLiteral("post"),
                  QStringLiteral("code")});
        return d;
    }();
    return t;
}

int sm_post_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                   QVariant& Result) {
    return entity::Insert(sm_post_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_post_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                   QVariant& Result) {
    return entity::Update(sm_post_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int sm_post_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(sm_post_table(), Env, rid, ErrCode, ErrMsg, Result);
}

// Values carries the rows to load, and the description tells the shared loader which columns and
// key to use.
int sm_post_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result) {
    return entity::LoadExcel(sm_post_table(), Env, Values, ErrCode, ErrMsg, Result);
}

// The server argument is unused, so every Tcio_sm_post works from the one static description.
Tcio_sm_post::Tcio_sm_post(const QString&) : EntityFacade(sm_post_table()) {}
