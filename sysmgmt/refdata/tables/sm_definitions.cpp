/*
 * Describes four definition tables as TableDesc objects: voucher definitions, the references
 * between vouchers, segments and segment contents. Each description is built once, on the first
 * call, and the same object is returned by reference on every later call. A description lists text
 * columns, each with a caption and a length, and then the columns that form its key. The
 * persistence objects in sm_definitions.h are built over these descriptions.
 */
#include "sysmgmt/refdata/tables/sm_definitions.h"

using namespace qv;

// Keyed by name alone: one row per voucher name.
const TableDesc& sm_voucher_def_table() {
    // The lambda runs once, when the function-local static is first initialised, and C++ makes
    // that initialisation thread-safe; every later call returns the same d.
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_voucher_def"), QStringLiteral("证类定义表"));
        d.text(QStringLiteral("name"), QStringLiteral("单据名称"), 60)
            .text(QStringLiteral("code"), QStringLiteral("查询码"), 40)
            .text(QStringLiteral("trxtype"), QStringLiteral("异动类型"), 40)
            .text(QStringLiteral("hlpdll"), QStringLiteral("查看DLL"), 100)
            .text(QStringLiteral("seqname"), QStringLiteral("流水号名称"), 60)
            .text(QStringLiteral("cancreate"), QStringLiteral("是否可生成"), 10)
            .text(QStringLiteral("canimport"), QStringLiteral("是否可导入"), 10)
            .text(QStringLiteral("canref"), QStringLiteral("是否可关联"), 10)
            .text(QStringLiteral("canreverse"), QStringLiteral("是否可红冲"), 10)
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 255)
            .key({QStringLiteral("name")});
        return d;
    }();
    return t;
}

// Keyed by the pair (name, refname), so one voucher can list several related vouchers, each of
// them once.
const TableDesc& sm_voucher_ref_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_voucher_ref"), QStringLiteral("证类参考定义表"));
        d.text(QStringLiteral("name"), QStringLiteral("单据"), 60)
            .text(QStringLiteral("refname"), QStringLiteral("关联单据"), 60)
            .text(QStringLiteral("loadmode"), QStringLiteral("导入模式"), 40)
            .text(QStringLiteral("refmode"), QStringLiteral("关联模式"), 40)
            .key({QStringLiteral("name"), QStringLiteral("refname")});
        return d;
    }();
    return t;
}

// The only column is name, which is also the key.
const TableDesc& sm_segment_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_segment"), QStringLiteral("分段"));
        d.text(QStringLiteral("name"), QStringLiteral("分段名称"), 60).key({QStringLiteral("name")});
        return d;
    }();
    return t;
}

// Keyed by (name, lab): within one segment name, each label appears once.
const TableDesc& sm_segment_desc_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_segment_desc"), QStringLiteral("分段内容"));
        d.text(QStringLiteral("name"), QStringLiteral("分段名称"), 60)
            .text(QStringLiteral("lab"), QStringLiteral("标签"), 60)
            .text(QStringLiteral("hlow"), QStringLiteral("下限"), 40)
            .text(QStringLiteral("hhigh"), QStringLiteral("上限"), 40)
            .text(QStringLiteral("radix"), QStringLiteral("基数"), 40)
            .key({QStringLiteral("name"), QStringLiteral("lab")});
        return d;
    }();
    return t;
}
