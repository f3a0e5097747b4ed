/*
 * Describes the salesperson table once, on its first call, and defines its operations and facade
 * on that description. A person is keyed by name alone, four columns are dictionary-coded, and
 * four free custom columns follow remark.
 */
#include "contract/master/ht_person.h"

#include "contract/master/master_tables.h"

using namespace qv;

const TableDesc& ht_person_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("ht_person"), QStringLiteral("销售员设置"));
        d.text(QStringLiteral("hname"), QStringLiteral("姓名"), 20)
            .text(QStringLiteral("hsex"), QStringLiteral("性别"), 20)
            .text(QStringLiteral("hkind"), QStringLiteral("类型"), 20)
            .text(QStringLiteral("dept"), QStringLiteral("部门"), 20)
            .text(QStringLiteral("duty"), QStringLiteral("职务"), 20)
            .text(QStringLiteral("offtel"), QStringLiteral("办公电话"), 30)
            .text(QStringLiteral("pritel"), QStringLiteral("私人电话"), 30)
            .text(QStringLiteral("mobile"), QStringLiteral("手机"), 30)
            .text(QStringLiteral("email"), QStringLiteral("电子邮件"), 60)
            .text(QStringLiteral("MSN"), QStringLiteral("MSN"), 60)
            .text(QStringLiteral("homeaddr"), QStringLiteral("家庭住址"), 60)
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 100);
        // These are added before the key and search are set, so custom1 to custom4 become filters
        // and are searched anywhere in the text.
        addCustomColumns(d, 4);
        d.key({QStringLiteral("hname")})
            .dictionary({{QStringLiteral("hsex"), QStringLiteral("性别")},
                         {QStringLiteral("hkind"), QStringLiteral("人员类型")},
                         {QStringLiteral("dept"), QStringLiteral("部门")},
                         {QStringLiteral("duty"), QStringLiteral("人员职务")}});
        // With nothing excluded, every column but orderno filters. hsex, hkind, dept and duty must
        // match the search text whole, and the other text columns may match it anywhere.
        searchAllBut(d, {});
        d.displayColumns = QStringList{QStringLiteral("hname")};
        d.usageChecks = {{QStringLiteral("ht_pact"), QStringLiteral("合同设置"), QStringLiteral("saler")}};
        return d;
    }();
    return t;
}

QV_MASTER_TABLE_IMPL(ht_person)
