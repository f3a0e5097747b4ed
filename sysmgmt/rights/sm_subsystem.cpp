/*
 * Describes the three rights tables sm_pgm, sm_subsystem and sm_subsystem_pgm, and hands each
 * query entry point and each facade the matching descriptor, so the generic entity operations do
 * the work. Each descriptor is a function-local static that is built once, on the first call, and
 * shared by reference. The facades ignore the server text they are given.
 */
#include "sysmgmt/rights/sm_subsystem.h"

using namespace qv;

const TableDesc& sm_pgm_table() {
    // The lambda runs once: C++ initialises a local static only once, even when the first calls
    // come from several threads, and every caller gets the same object.
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_pgm"), QStringLiteral("功能程序"));
        // The numbers are the text widths. jobname together with code forms the key, so one job
        // name may appear with different codes.
        d.text(QStringLiteral("gbname"), QStringLiteral("中文名称"), 60)
            .text(QStringLiteral("jobname"), QStringLiteral("功能名称"), 60)
            .text(QStringLiteral("code"), QStringLiteral("查询码"), 40)
            .text(QStringLiteral("dllname"), QStringLiteral("程序文件"), 100)
            .text(QStringLiteral("relpath"), QStringLiteral("相对路径"), 100)
            .text(QStringLiteral("version"), QStringLiteral("版本"), 20)
            .text(QStringLiteral("descr"), QStringLiteral("程序描述"), 255)
            .key({QStringLiteral("jobname"), QStringLiteral("code")});
        return d;
    }();
    return t;
}

const TableDesc& sm_subsystem_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_subsystem"), QStringLiteral("子系统"));
        // pid has no empty value: a node written without its parent is refused.
        d.reference(QStringLiteral("pid"), QStringLiteral("父节点"))
            .text(QStringLiteral("name"), QStringLiteral("名称"), 60)
            .text(QStringLiteral("code"), QStringLiteral("查询码"), 40)
            .text(QStringLiteral("helpfile"), QStringLiteral("帮助文件"), 100)
            .text(QStringLiteral("descr"), QStringLiteral("说明"), 255)
            .key({QStringLiteral("pid"), QStringLiteral("name")});
        // Searches on this table take their conditions from the parameter bag. rid and pid must
        // match exactly, name may occur anywhere, and code must start with the given text, so code
        // "ab" finds "abc" but not "cab".
        d.blurForm = BlurForm::Parameter;
        d.paramTerms = {{QStringLiteral("rid"), ParamCompare::Equal},
                        {QStringLiteral("pid"), ParamCompare::Equal},
                        {QStringLiteral("name"), ParamCompare::LikeAnywhere},
                        {QStringLiteral("code"), ParamCompare::LikePrefix}};
        return d;
    }();
    return t;
}

const TableDesc& sm_subsystem_pgm_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_subsystem_pgm"), QStringLiteral("子系统和程序绑定关系"));
        d.reference(QStringLiteral("subsystemid"), QStringLiteral("子系统"))
            .reference(QStringLiteral("pgmid"), QStringLiteral("程序"))
            .key({QStringLiteral("subsystemid"), QStringLiteral("pgmid")});
        return d;
    }();
    return t;
}

// Each entry point only forwards to the generic query with its own table's descriptor; the result,
// the error code and the message come back through the reference arguments.
int sm_pgm_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                        QVariant& Result) {
    return entity::QueryMatchBy(sm_pgm_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_subsystem_queryblurby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                             QVariant& Result) {
    return entity::QueryBlurBy(sm_subsystem_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_subsystem_pgm_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                                  QVariant& Result) {
    return entity::QueryMatchBy(sm_subsystem_pgm_table(), Env, Values, ErrCode, ErrMsg, Result);
}

// The server text is unnamed and unused; the facade holds only the descriptor.
Tcio_sm_pgm::Tcio_sm_pgm(const QString&) : EntityFacade(sm_pgm_table()) {}

Tcio_sm_subsystem::Tcio_sm_subsystem(const QString&) : EntityFacade(sm_subsystem_table()) {}

Tcio_sm_subsystem_pgm::Tcio_sm_subsystem_pgm(const QString&) : EntityFacade(sm_subsystem_pgm_table()) {}
