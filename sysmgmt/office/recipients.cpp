/*
 * Fills a two-column check list with every operator the operator query returns except the one
 * logged in, then turns the ticked rows into the parameter bag of a message and sends it. Column 0
 * shows the name and the hidden column 1 holds the rid, which CheckOnly and BuildMessage read
 * back. The usual order is SetUpRecipientList and SetUpMessageFields once, FillRecipients, any
 * ticking, BuildMessage, then SendBuiltMessage with BuildMessage's result.
 */
#include "sysmgmt/office/recipients.h"

#include "controls/QvListView.h"
#include "controls/QvPublishedEdits.h"
#include "core/records/recordset.h"
#include "core/utl_public.h"
#include "sysmgmt/office/sm_events_notify.h"
#include "sysmgmt/rights/sm_opr.h"

#include <QTreeWidget>

namespace office {

void FillRecipients(QTreeWidget* list, Tcio_sm_opr& facade, const QVariant& global) {
    list->clear();
    TQvParameters env;
    env.SetData(global);
    // The sender's rid is trimmed so it compares equal to the trimmed rid of each row.
    const QString me = VarToTrimStr(env.GetParam(QStringLiteral("opr")));
    int code = 0;
    QString msg;
    QVariant result;
    // The query gets an empty parameter bag as its conditions; any answer other than 1 leaves the
    // list as cleared above.
    if (facade.QueryMatchBy(global, TQvParameters().GetData(), code, msg, result) != 1) return;
    const qv::RecordSetPtr rs = qv::recordSetFrom(result);
    if (!rs) return;
    for (rs->first(); !rs->eof(); rs->next()) {
        const QString rid = VarToTrimStr(rs->value(QStringLiteral("rid")));
        // The logged-in operator is never offered as a recipient.
        if (rid == me) continue;
        auto* item = new QTreeWidgetItem(list, {rs->value(QStringLiteral("name")).toString(), rid});
        // The checkable flag lets the operator tick the item, and setting an initial state makes
        // the box appear.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

void CheckAllRecipients(QTreeWidget* list, bool checked) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CheckOnly(QTreeWidget* list, int rid) {
    const QString wanted = QString::number(rid);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        // Only top-level items are walked. For rid 7 the wanted text is "7", so the item whose
        // column 1 reads "7" is ticked and every other item is unticked.
        item->setCheckState(0, item->text(1).trimmed() == wanted ? Qt::Checked : Qt::Unchecked);
    }
}

bool BuildMessage(TQvParameters& bag, const QTreeWidget* list, const TQvParameters& global,
                  const QString& subject, const QString& sortType, const QString& content) {
    // Clearing first drops any oprid entries left by an earlier build.
    bag.Clear();
    bag.SetParam(QStringLiteral("sendoprname"), global.GetParam(QStringLiteral("OprName")));
    bag.SetParam(QStringLiteral("sendoprid"), global.GetParam(QStringLiteral("opr")));
    bag.SetParam(QStringLiteral("subject"), subject);
    bag.SetParam(QStringLiteral("sorttype"), sortType);
    bag.SetParam(QStringLiteral("content"), content);
    int count = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        // The index is the count of ticked items so far, not the row, so the keys stay contiguous.
        // Ticking rows 1 and 3 of four gives oprid0 and oprid1, and oprcount 2.
        bag.SetParam(QStringLiteral("oprid") + QString::number(count), item->text(1));
        ++count;
    }
    bag.SetParam(QStringLiteral("oprcount"), count);
    return count > 0;
}


void SendBuiltMessage(bool hasRecipients, Tcio_sm_events_notify& facade, const QVariant& env,
                      const TQvParameters& bag, QTreeWidget* list, TQvEdit* subject, TQvMemo* content) {
    if (!hasRecipients) {
        ShowInfo(QStringLiteral("请选择人员"), MB_ICONINFORMATION);
        list->setFocus();
        return;
    }
    int code = 0;
    QString msg;
    QVariant result;
    if (facade.SendMsg(env, bag.GetData(), code, msg, result) != 1) return;
    ShowInfo(QStringLiteral("信息已经成功发出"), MB_ICONINFORMATION);
    // The list is not touched, so the ticks stay for the next message.
    content->clear();
    subject->SetValue(QString());
}

// The body as it is stored: every line followed by a line break.
QString MemoText(const TQvMemo* memo) {
    QString out;
    for (const QString& line : memo->Lines())
        out += line + QLatin1Char('\n');
    return out;
}

void SetUpRecipientList(TQvListView* list) {
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("人员"), QString()});
    list->setColumnWidth(0, 120);
    list->setColumnHidden(1, true);
    list->setRootIsDecorated(false);
    // With sorting off the rows keep the query order, which BuildMessage's oprid numbering
    // follows.
    list->SetSortEnabled(false);
}

void SetUpMessageFields(TQvEdit* subject, TQvMemo* content) {
    QFont bold = subject->font();
    bold.setBold(true);
    subject->setFont(bold);
    content->setFont(bold);
    content->SetMaxLength(250);
    subject->set_EditLabelCaption(QStringLiteral("主题"));
    // The body's caption only names it in the empty-field message; the group
    // box around it is what the operator reads.
    content->set_EditLabelCaption(QStringLiteral("edt_content"));
    // The zero-sized label is out of sight while its caption stays set.
    if (QWidget* label = content->EditLabel()) label->setFixedSize(0, 0);
}

} // namespace office
