// The document window on both databases, as an operator uses it: the tree of
// the dictionary's categories with its counts, a click and the search box
// filtering the loaded rows, new and deleted categories, rows dropped on a
// category (stored, so a reload keeps them there), the delete that keeps a
// document in use, and the document dialogs. The grid's data side stands in
// for the grid widget.
#include "office_fixture.h"

#include "controls/QvCheckBoxTreeView.h"
#include "controls/QvMemoryCombo.h"
#include "controls/QvPublishedEdits.h"
#include "core/records/recordset.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/office/office_dialogs.h"
#include "sysmgmt/office/sm_document.h"
#include "sysmgmt/office/sm_document_mtn_frm.h"
#include "sysmgmt/refdata/tables/sm_datadic.h"
#include "tests/support/modal.h"
#include "tests/support/testenv.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>

using namespace oftest;

class DocumentWindowTest : public OfficeTest {
protected:
    QVariant windowEnv() {
        TQvParameters b;
        b.SetData(env(zhang));
        b.SetParam(QStringLiteral("SvrPath"), qvtest::sourceProgramFolder());
        return b.GetData();
    }
    void category(const QString& path, int uses) {
        Out o;
        ASSERT_EQ(sm_datadic_desc_insert(env(), bag({{QStringLiteral("datadictype"), QStringLiteral("文档分类")},
                                                     {QStringLiteral("name"), path}}),
                                         o.code, o.msg, o.result),
                  1)
            << o.msg.toStdString();
        exec(QStringLiteral("update sm_datadic_desc set orderno=%1 where name='%2'").arg(uses).arg(path));
    }
    int document(const QString& content, const QString& kind, int used = 0) {
        Out o;
        EXPECT_EQ(sm_document_insert(env(),
                                     bag({{QStringLiteral("content"), content}, {QStringLiteral("hkind"), kind},
                                          {QStringLiteral("usedcnt"), used}}),
                                     o.code, o.msg, o.result),
                  1)
            << o.msg.toStdString();
        return o.result.isValid() ? ridOf(o.result) : 0;
    }
    std::unique_ptr<Tfrm_sm_document_mtn> open() {
        auto w = std::make_unique<Tfrm_sm_document_mtn>();
        w->SetGlobalParamstr(windowEnv());
        w->SetNavParamstr(bag({{QStringLiteral("JobCode"), QStringLiteral("")}}));
        w->Init();
        w->show();
        return w;
    }
    // Every node as "caption(count)" with its depth in front.
    static QStringList tree(const Tfrm_sm_document_mtn& w) {
        QStringList out;
        TQvTreeNodes* nodes = w.Tree_hkind->Items();
        for (int i = 0; i < nodes->GetCount(); ++i) {
            const TQvTreeNode* n = nodes->GetNodeFromIndex(i);
            out << QString(n->GetLevel(), QLatin1Char('-')) + n->Text();
        }
        return out;
    }
    static TQvTreeNode* node(const Tfrm_sm_document_mtn& w, const QString& path) {
        TQvTreeNodes* nodes = w.Tree_hkind->Items();
        for (int i = 0; i < nodes->GetCount(); ++i)
            if (nodes->GetNodeFromIndex(i)->Path == path) return nodes->GetNodeFromIndex(i);
        return nullptr;
    }
    static void click(Tfrm_sm_document_mtn& w, const QString& path) {
        w.Tree_hkind->SetSelection(node(w, path));
        w.TreeClick();
    }
    // The contents of the rows the list shows.
    static QStringList shown(Tfrm_sm_document_mtn& w) {
        QStringList out;
        qv::RecordSet* rs = w.Grid()->DataSet();
        if (!rs) return out;
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->value(QStringLiteral("sm_document_content")).toString();
        return out;
    }
    qv::ScopedScriptedServices ui;
};
QVTEST_ON_BOTH_DATABASES(DocumentWindowTest);

// A, A\B and C\D make 所有 > A > B and 所有 > C > D; A\B read before A gives
// node A the ID of A\B. Counts take every path with the prefix, AB under A too.
TEST_P(DocumentWindowTest, TheTreeCountsAndFilters) {
    category(QStringLiteral("A\\B"), 5);
    category(QStringLiteral("A"), 3);
    category(QStringLiteral("C\\D"), 1);
    document(QStringLiteral("a1"), QStringLiteral("A"));
    document(QStringLiteral("ab1"), QStringLiteral("A\\B"));
    document(QStringLiteral("x1"), QStringLiteral("AB'"));
    document(QStringLiteral("cd1"), QStringLiteral("c\\d"));
    document(QStringLiteral("none"), QString());
    const auto w = open();
    EXPECT_EQ(tree(*w), (QStringList{QStringLiteral("所有(5)"), QStringLiteral("-A(3)"), QStringLiteral("--B(1)"),
                                     QStringLiteral("-C(1)"), QStringLiteral("--D(1)")}));
    const int abRid = scalar(QStringLiteral("select rid from sm_datadic_desc where name='A\\B'")).toInt();
    EXPECT_EQ(node(*w, QStringLiteral("A"))->GetID(), abRid);
    EXPECT_EQ(node(*w, QStringLiteral("A"))->Kind, Tfrm_sm_document_mtn::nkCategory);

    click(*w, QStringLiteral("A"));
    EXPECT_EQ(shown(*w), (QStringList{QStringLiteral("a1"), QStringLiteral("ab1"), QStringLiteral("x1")}));
    EXPECT_EQ(w->TreeFilter, QStringLiteral("sm_document_hkind like 'A%'"));
    // The search box within the category (text columns, not the content); a
    // quote typed is searched as itself.
    w->edt_filter->setText(QStringLiteral("'"));
    EXPECT_EQ(shown(*w), QStringList{QStringLiteral("x1")}) << w->Grid()->GetFilter().toStdString();
    w->edt_filter->setText(QStringLiteral("A"));
    EXPECT_EQ(shown(*w), (QStringList{QStringLiteral("a1"), QStringLiteral("ab1"), QStringLiteral("x1")}));
    click(*w, QString());
    EXPECT_EQ(shown(*w).size(), 5);
    EXPECT_EQ(w->TreeFilter, QString());
    w->edt_filter->setText(QStringLiteral("WD0000000004"));
    EXPECT_EQ(shown(*w), QStringList{QStringLiteral("cd1")}) << "the number is searched";

    // Minimized and restored, the window keeps the category picked and its list.
    w->edt_filter->clear();
    click(*w, QStringLiteral("C"));
    w->hide();
    w->show();
    EXPECT_EQ(w->Tree_hkind->GetSelection(), node(*w, QStringLiteral("C")));
    EXPECT_EQ(shown(*w), QStringList{QStringLiteral("cd1")});
}

// New categories go below the selected node, level by level; an existing
// child is only selected, an existing path refused by the dictionary.
// Deleting asks, and is refused for a node with children.
TEST_P(DocumentWindowTest, NewAndDeletedCategories) {
    category(QStringLiteral("A"), 1);
    const auto w = open();
    w->Tree_hkind->SetSelection(node(*w, QStringLiteral("A")));
    ui->inputAnswers = {QStringLiteral("E\\ F ")};
    w->NewKind();
    EXPECT_EQ(ui->inputRequests.last().caption, QStringLiteral("新增文档分类"));
    EXPECT_EQ(ui->inputRequests.last().prompt, QStringLiteral("请输入名称:        "));
    EXPECT_EQ(selectColumn(QStringLiteral("select name from sm_datadic_desc where datadictype='文档分类' order by rid"),
                           QStringLiteral("name")),
              (QStringList{QStringLiteral("A"), QStringLiteral("A\\E"), QStringLiteral("A\\E\\F")}));
    EXPECT_EQ(w->Tree_hkind->GetSelection()->Path, QStringLiteral("A\\E\\F"));
    EXPECT_EQ(tree(*w), (QStringList{QStringLiteral("所有(0)"), QStringLiteral("-A(0)"), QStringLiteral("--E(0)"),
                                     QStringLiteral("--- F (0)")}));

    // "e" names the existing child: selected, then G added beneath it.
    w->Tree_hkind->SetSelection(node(*w, QStringLiteral("A")));
    ui->inputAnswers = {QStringLiteral("e\\G")};
    w->NewKind();
    EXPECT_EQ(w->Tree_hkind->GetSelection()->Path, QStringLiteral("A\\E\\G"));
    // An existing path: the dictionary refuses, nothing is added.
    exec(QStringLiteral("insert into sm_datadic_desc(rid,orderno,datadictype,name) values(99,0,'文档分类','H')"));
    w->Tree_hkind->SetSelection(node(*w, QString()));
    ui->inputAnswers = {QStringLiteral("H")};
    const int before = w->Tree_hkind->Items()->GetCount();
    w->NewKind();
    EXPECT_EQ(w->Tree_hkind->Items()->GetCount(), before);
    EXPECT_FALSE(ui->lastText().isEmpty());

    w->Tree_hkind->SetSelection(node(*w, QStringLiteral("A\\E")));
    w->DelKind();
    EXPECT_EQ(ui->lastText(), QStringLiteral("要删除的文档分类有子项,请先删除子项后再删除该文档分类!"));
    w->Tree_hkind->SetSelection(node(*w, QStringLiteral("A\\E\\G")));
    ui->answers = {qv::IdCancel};
    w->DelKind();
    EXPECT_EQ(ui->lastText(), QStringLiteral("是否真的要删除所选文档分类?"));
    EXPECT_NE(node(*w, QStringLiteral("A\\E\\G")), nullptr);
    ui->answers = {qv::IdOk};
    w->DelKind();
    EXPECT_EQ(node(*w, QStringLiteral("A\\E\\G")), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sm_datadic_desc where name='A\\E\\G'")).toInt(), 0);
}

// Selected rows dropped on a category are stored there: the list filtered to
// another category loses them, the counts follow, and a reload keeps them.
TEST_P(DocumentWindowTest, ADropFilesTheSelectedRows) {
    category(QStringLiteral("A\\B"), 1);
    category(QStringLiteral("C"), 0);
    for (const char* c : {"1", "2", "3", "4"})
        document(QString::fromLatin1(c), QStringLiteral("C"));
    auto w = open();
    click(*w, QStringLiteral("C"));
    w->Grid()->GotoRecord(1);
    w->Grid()->DataSet()->setRecNo(3);
    w->Grid()->SelectedRows()->MarkCurrent(true);
    w->Grid()->SetViewEmpty(false);
    ASSERT_EQ(w->Grid()->SelectedRows()->GetCount(), 2);
    // The grid's row drag dropped on the node: the tree takes rows of its own list only.
    TQvTreeNode* target = node(*w, QStringLiteral("A\\B"));
    QCoreApplication::processEvents();
    const QPoint at = w->Tree_hkind->visualItemRect(target).center();
    auto drop = [&](const QByteArray& from) {
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-qv-gridrows"), from);
        // As a drag delivers it: entering, then the drop.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->Tree_hkind->viewport(), &enter);
        QDropEvent e(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->Tree_hkind->viewport(), &e);
    };
    drop(QByteArray::number(quintptr(w.get())));
    EXPECT_EQ(shown(*w).size(), 4) << "not rows of this list";
    drop(QByteArray::number(quintptr(w->GridWidget())));
    EXPECT_EQ(shown(*w), (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_EQ(tree(*w), (QStringList{QStringLiteral("所有(4)"), QStringLiteral("-A(2)"), QStringLiteral("--B(2)"),
                                     QStringLiteral("-C(2)")}));
    EXPECT_EQ(selectColumn(QStringLiteral("select hkind from sm_document order by rid"), QStringLiteral("hkind")),
              (QStringList{QStringLiteral("A\\B"), QStringLiteral("C"), QStringLiteral("A\\B"), QStringLiteral("C")}));
    EXPECT_TRUE(w->Grid()->ControlsEnabled());

    w = open();
    EXPECT_EQ(node(*w, QStringLiteral("A\\B"))->Text(), QStringLiteral("B(2)"));
}

// A colleague's edit of a document since the list was read stops the move
// there: his content stays, the row keeps its category, the window says so and
// lists the rows as they are; the rows before it are moved.
TEST_P(DocumentWindowTest, ADropNeverOverwritesAColleaguesEdit) {
    category(QStringLiteral("A"), 0);
    category(QStringLiteral("C"), 0);
    for (const char* c : {"1", "2", "3"})
        document(QString::fromLatin1(c), QStringLiteral("C"));
    auto w = open();
    click(*w, QStringLiteral("C"));
    for (int r : {1, 2, 3}) {
        w->Grid()->DataSet()->setRecNo(r);
        w->Grid()->SelectedRows()->MarkCurrent(true);
    }
    w->Grid()->SetViewEmpty(false);
    exec(QStringLiteral("update sm_document set content='theirs' where content='2'"));
    w->TreeDragDrop(node(*w, QStringLiteral("A")));
    EXPECT_EQ(selectColumn(QStringLiteral("select content from sm_document order by rid"), QStringLiteral("content")),
              (QStringList{QStringLiteral("1"), QStringLiteral("theirs"), QStringLiteral("3")}));
    EXPECT_EQ(selectColumn(QStringLiteral("select hkind from sm_document order by rid"), QStringLiteral("hkind")),
              (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("C")}));
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("记录已被别人修改"))) << ui->lastText().toStdString();
    EXPECT_EQ(shown(*w), (QStringList{QStringLiteral("theirs"), QStringLiteral("3")}));
    EXPECT_TRUE(w->Grid()->ControlsEnabled());
}

// The delete keeps a document in use: the row stays listed, the window says
// so and goes no further; rows before it are gone.
TEST_P(DocumentWindowTest, ADocumentInUseStaysListed) {
    document(QStringLiteral("free"), QString());
    document(QStringLiteral("used"), QString(), 3);
    document(QStringLiteral("later"), QString());
    const auto w = open();
    for (int r : {1, 2, 3}) {
        w->Grid()->DataSet()->setRecNo(r);
        w->Grid()->SelectedRows()->MarkCurrent(true);
    }
    w->Grid()->SetViewEmpty(false);
    ui->answers = {qv::IdOk};
    w->Button(lbDelete)->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("文档[WD0000000002]正在使用，不能删除!"));
    EXPECT_EQ(shown(*w), (QStringList{QStringLiteral("used"), QStringLiteral("later")}));
    EXPECT_EQ(selectColumn(QStringLiteral("select content from sm_document order by rid"), QStringLiteral("content")),
              (QStringList{QStringLiteral("used"), QStringLiteral("later")}));
}

// An empty list opens no dialog; 增加 and 修改 name the documents.
TEST_P(DocumentWindowTest, TheDialogs) {
    const auto w = open();
    EXPECT_EQ(w->Grid()->GetRecordCount(), 0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("文档维护"));
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<TQvEditDialog*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("增加[文档]"));
        ASSERT_EQ(d->Fields().size(), 1);
        EXPECT_EQ(d->Fields().first().Column(), QStringLiteral("content"));
        d->Fields().first().SetValue(QStringLiteral("合同.doc"));
        d->OkButton()->click();
        d->CancelButton()->click();
    });
    w->Button(lbInsert)->click();
    EXPECT_EQ(shown(*w), QStringList{QStringLiteral("合同.doc")});

    // The query dialog: the number button shows the next number without
    // taking it; the flag lists its dictionary.
    exec(QStringLiteral("insert into sm_datadic_desc(rid,orderno,datadictype,name) values(50,0,'归档标志','已归档')"));
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<Tfrm_sm_document_gbf*>(m);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("模糊查询文档"));
        d->seq_fno_OnGetSeqenceNo();
        EXPECT_EQ(d->Fields().at(0).Value(), QVariant(QStringLiteral("WD0000000002")));
        EXPECT_EQ(d->Fields().at(1).PickListControl()->Items()->Count(), 1);
        d->Fields().at(1).SetValue(QStringLiteral("已归档"));
        d->OkButton()->click();
    });
    QVariant result;
    EXPECT_EQ(sm_document_gbf(env(), QStringLiteral("模糊查询文档"), QVariant(), result), 1);
    TQvParameters answer;
    answer.SetData(result);
    EXPECT_EQ(answer.GetParam(QStringLiteral("flag")).toString(), QStringLiteral("已归档"));
    EXPECT_EQ(counter(2), 1) << "the number was not taken";
}
