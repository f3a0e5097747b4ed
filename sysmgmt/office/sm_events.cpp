/*
 * Builds the descriptors of the three event tables, each once, in a function-local static set up
 * by a lambda; each accessor returns a reference to its single descriptor. The event definitions
 * are keyed on name. The subscriptions carry a name, an operator reference and a flag, with no key
 * call. The reminder table is keyed on its reminder number and also sets the write rules read by
 * the update in sm_events_notify.cpp: no null-to-empty conversion, deletes matched on opr,
 * operator lookups for opr and sendoprid, and two dictionary columns.
 */
#include "sysmgmt/office/sm_events.h"

#include "sysmgmt/rights/sm_opr.h"

using namespace qv;

const TableDesc& sm_events_table() {
    // C++ runs this initialisation once, on the first call, even when several threads make that
    // first call together; later calls return the same object.
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_events"), QStringLiteral("事件"));
        d.text(QStringLiteral("name"), QStringLiteral("事件名称"), 60)
            .text(QStringLiteral("types"), QStringLiteral("事件类型"), 40)
            .text(QStringLiteral("subject"), QStringLiteral("事件主题"), 200)
            .text(QStringLiteral("execpro"), QStringLiteral("处理程序"), 60)
            .text(QStringLiteral("parameter"), QStringLiteral("程序参数"), 255)
            .key({QStringLiteral("name")});
        return d;
    }();
    return t;
}

const TableDesc& sm_events_publish_table() {
    static const TableDesc t = [] {
        // Unlike the other two tables, no key() is called here.
        TableDesc d(QStringLiteral("sm_events_publish"), QStringLiteral("事件订阅"));
        d.text(QStringLiteral("name"), QStringLiteral("事件名称"), 60)
            .reference(QStringLiteral("opr"), QStringLiteral("人员"))
            .text(QStringLiteral("auto"), QStringLiteral("自动"), 10);
        return d;
    }();
    return t;
}

const TableDesc& sm_events_notify_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_events_notify"), QStringLiteral("事件提醒"));
        // Texts without a size hold any length (memo columns).
        d.text(QStringLiteral("seqno"), QStringLiteral("事件提醒号"), 20)
            .reference(QStringLiteral("opr"), QStringLiteral("人员"))
            .text(QStringLiteral("sorttype"), QStringLiteral("事件分类"), 20)
            .text(QStringLiteral("sendoprname"), QStringLiteral("发送人员"), 30)
            .reference(QStringLiteral("sendoprid"), QStringLiteral("发送人员"))
            .text(QStringLiteral("hdate"), QStringLiteral("日期"), 20)
            .text(QStringLiteral("htime"), QStringLiteral("时间"), 20)
            .text(QStringLiteral("subject"), QStringLiteral("主题"), 200)
            .text(QStringLiteral("content"), QStringLiteral("内容"), 0)
            .text(QStringLiteral("execpro"), QStringLiteral("处理程序"), 60)
            .text(QStringLiteral("parameter"), QStringLiteral("程序参数"), 0)
            .text(QStringLiteral("excutetype"), QStringLiteral("执行类型"), 20)
            .text(QStringLiteral("status"), QStringLiteral("处理标志"), 20)
            .key({QStringLiteral("seqno")});
        // Update writes the values it is given as they come, so a null from the caller is not
        // turned into empty text.
        d.updateNullToEmpty = false;
        // Deleting by operator matches rows on opr; the operator delete relies on this to remove
        // an operator's reminders.
        d.deleteMatchColumns = QStringList{QStringLiteral("opr")};
        // The update finds the operators it names.
        const TableDesc& opr = sm_opr_table();
        // Both operator columns must name a row of the operator table; its table name and caption
        // are passed for the lookup and its message.
        d.referenceChecks = {{QStringLiteral("opr"), opr.table, opr.caption},
                             {QStringLiteral("sendoprid"), opr.table, opr.caption}};
        // The second item of each pair names the dictionary in which that column's values are
        // registered.
        d.dictColumns = {{QStringLiteral("sorttype"), QStringLiteral("事件分类类型")},
                         {QStringLiteral("status"), QStringLiteral("事件处理标志")}};
        return d;
    }();
    return t;
}
