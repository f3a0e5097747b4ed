/*
 * Tests a filler that reads rows of a record set and builds a tree of nodes in a
 * TQvCheckBoxTreeView under one root node, stepping a progress bar and two labels as it goes. The
 * Filler fixture makes an eight-column program list, gives the filler the column names, the data
 * source, the tree and the progress widgets, and outline() turns the tree into text so that whole
 * trees can be compared. The tests cover tree shape, rows that are dropped, an empty list, a
 * second load, a missing column and widgets that are deleted. Separate tests check how
 * ExtractNameParts splits names and the four images from DBTreeViewImages.
 */
#include "controls/DBTreeView.h"
#include "controls/QvProgressBar.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

using qv::FieldKind;

// The operator's program list as the main window receives it.
qv::RecordSetPtr programList() {
    // addRow fills cells by position, so the column order here is the one it relies on: 0 rid, 1
    // pid, 2 orderno, 3 name, 4 Code, 5 Descr, 6 helpfile, 7 JobName.
    return qv::RecordSet::create({{"rid", FieldKind::Integer},
                                  {"pid", FieldKind::Integer},
                                  {"orderno", FieldKind::Integer},
                                  {"name", FieldKind::Text, 100},
                                  {"Code", FieldKind::Text, 20},
                                  {"Descr", FieldKind::Text, 100},
                                  {"helpfile", FieldKind::Text, 50},
                                  {"JobName", FieldKind::Text, 50}});
}

void addRow(const qv::RecordSetPtr& rs, int rid, int pid, int orderno, const QString& name,
            const QString& job = {}, const QString& code = {}) {
    // The description is the name plus a fixed suffix. The help file is the job name plus ".htm",
    // or empty when there is no job, so "frm_rpt" gives "frm_rpt.htm".
    const qv::Bookmark b = rs->appendRow();
    rs->setCellInt(b, 0, rid);
    rs->setCellInt(b, 1, pid);
    rs->setCellInt(b, 2, orderno);
    rs->setCellValue(b, 3, name);
    rs->setCellValue(b, 4, code);
    rs->setCellValue(b, 5, QString(name + QStringLiteral("说明")));
    rs->setCellValue(b, 6, job.isEmpty() ? QString() : QString(job + QStringLiteral(".htm")));
    rs->setCellValue(b, 7, job);
}

// Members are built in declaration order, so window exists before tree is parented to it. The
// window owns tree, which lets a test delete it early. Each test gets a fresh, empty record set.
struct Filler : ::testing::Test {
    QWidget window;
    TQvCheckBoxTreeView* tree = new TQvCheckBoxTreeView(&window);
    TQvProgressForm progress;
    TDBTreeView filler;
    qv::RecordSetPtr rows = programList();

    // Each field name must match a column of programList; a name with no column makes LoadTree
    // throw, as AMissingColumnIsReported shows.
    void SetUp() override {
        tree->SetCheckBoxes(false);
        tree->SetImages(DBTreeViewImages());
        // As the main window configures it.
        filler.SetKeyField(QStringLiteral("rid"));
        filler.SetParentField(QStringLiteral("pid"));
        filler.SetOrderField(QStringLiteral("orderno"));
        filler.SetNameField(QStringLiteral("name"));
        filler.SetDescrField(QStringLiteral("Descr"));
        filler.SetHelpFileField(QStringLiteral("helpfile"));
        filler.SetCodeField(QStringLiteral("Code"));
        filler.SetJobNameField(QStringLiteral("JobName"));
        filler.SetDataSource(rows);
        filler.SetTreeView(tree);
        filler.SetProgressBar(progress.prb);
        filler.SetHitLabel(progress.lbhit);
        filler.SetProLabel(progress.lbpro);
        progress.show();
    }

    // Each node as "indented text #id img/sel", in display order.
    QStringList outline() const {
        QStringList lines;
        for (int i = 0; i < tree->Items()->GetCount(); ++i) {
            const TQvTreeNode* n = tree->Items()->GetNodeFromIndex(i);
            // Indents two spaces per level, so a node at level 2 named 操作员设置 with id 10 and images
            // 1/1 reads "    操作员设置 #10 1/1".
            lines << QStringLiteral("%1%2 #%3 %4/%5")
                         .arg(QString(n->GetLevel() * 2, u' '), n->Text())
                         .arg(n->GetID())
                         .arg(n->GetImageIndex())
                         .arg(n->GetSelectedIndex());
        }
        return lines;
    }
};

} // namespace

// The expected images run: root 0/0, a node with children 1/1, a leaf with a job 2/3, and a leaf
// without one 2/2. Rows dropped from the tree are a repeated key (the second rid 11), a child
// whose key is already used at the top level, key 0, and parent 77, which no row has. A child
// shows only the last part of its name with any leading dash removed, so "系统管理\-操作员设置" shows as
// 操作员设置. A top-level name keeps its backslash.
TEST_F(Filler, BuildsTheProgramTreeFromKeyAndParentKey) {
    // Ordered by parent key, then order number, as the program list comes.
    addRow(rows, 1, 0, 1, QStringLiteral("系统管理"));
    addRow(rows, 2, 0, 2, QStringLiteral("合同\\管理"));
    addRow(rows, 10, 1, 10, QStringLiteral("系统管理\\-操作员设置"), QStringLiteral("frm_sm_opr_mtn"),
           QStringLiteral("A1"));
    addRow(rows, 11, 1, 11, QStringLiteral("权限"), QStringLiteral("frm_sm_opr_subsystem_mtn"));
    // The same subsystem linked to a second program: the first row wins.
    addRow(rows, 11, 1, 11, QStringLiteral("权限"), QStringLiteral("frm_other"));
    // A child with the key of a top-level row, and one with key 0: not shown.
    addRow(rows, 1, 2, 3, QStringLiteral("重复"));
    addRow(rows, 0, 2, 4, QStringLiteral("零"));
    addRow(rows, 20, 2, 20, QStringLiteral("合同\\客户\r\n单位"), QStringLiteral("frm_ht_company_mtn"));
    addRow(rows, 12, 10, 12, QStringLiteral("报表\\\"年\\度\""), QStringLiteral("frm_rpt"));
    // A parent that no row has.
    addRow(rows, 99, 77, 1, QStringLiteral("孤儿"), QStringLiteral("frm_orphan"));

    filler.LoadTree();
    const QStringList want = {
        QStringLiteral("功能导航 #0 0/0"),
        QStringLiteral("  系统管理 #1 1/1"),
        QStringLiteral("    操作员设置 #10 1/1"),
        QStringLiteral("      \"年\\度\" #12 2/3"),
        QStringLiteral("    权限 #11 2/3"),
        QStringLiteral("  合同\\管理 #2 1/1"),
        QStringLiteral("    单位 #20 2/3"),
    };
    EXPECT_EQ(outline(), want);
    EXPECT_EQ(filler.RootText(), QStringLiteral("功能导航"));
    ASSERT_NE(filler.RootNode(), nullptr);
    EXPECT_EQ(filler.RootNode(), tree->Items()->GetFirstNode());
    // Only the root is expanded after loading; the first top-level node stays collapsed.
    EXPECT_TRUE(filler.RootNode()->GetExpanded());
    EXPECT_FALSE(tree->Items()->GetNodeFromIndex(1)->GetExpanded());

    // In display order, index 2 is 操作员设置 and index 4 is 权限.
    const TQvTreeNode* opr = tree->Items()->GetNodeFromIndex(2);
    EXPECT_EQ(opr->GetParentID(), 1);
    EXPECT_EQ(opr->GetOrderNo(), 10);
    EXPECT_EQ(opr->GetCode(), QStringLiteral("A1"));
    EXPECT_EQ(opr->JobName, QStringLiteral("frm_sm_opr_mtn"));
    EXPECT_EQ(opr->GetDescr(), QStringLiteral("系统管理\\-操作员设置说明"));
    EXPECT_EQ(opr->GetHelpFile(), QStringLiteral("frm_sm_opr_mtn.htm"));
    EXPECT_EQ(tree->Items()->GetNodeFromIndex(4)->JobName, QStringLiteral("frm_sm_opr_subsystem_mtn"));

    // Progress: a step per row, the labels at the last row they showed.
    EXPECT_EQ(progress.prb->minimum(), 0);
    // Ten rows give a range of 0 to 9. The hit label shows the orphan row even though that row
    // never reaches the tree.
    EXPECT_EQ(progress.prb->maximum(), rows->recordCount() - 1);
    EXPECT_EQ(progress.prb->value(), progress.prb->maximum());
    EXPECT_EQ(progress.lbhit->text(), QStringLiteral("孤儿"));
    EXPECT_FALSE(progress.lbpro->text().isEmpty());
}

// With no rows, the root text becomes the request for rights and overrides the text set here.
TEST_F(Filler, EmptyListGivesOnlyTheRequestForRights) {
    filler.SetRootText(QStringLiteral("别的"));
    filler.LoadTree();
    EXPECT_EQ(outline(), QStringList{QStringLiteral("请系统管理员授权 #0 0/0")});
    EXPECT_EQ(filler.RootText(), QStringLiteral("请系统管理员授权"));

    // A filler without rows at all behaves the same.
    TDBTreeView bare;
    bare.SetTreeView(tree);
    bare.LoadTree();
    EXPECT_EQ(tree->Items()->GetCount(), 1);
}

// Two top-level rows with key 5 both appear, but child 6 goes only under the first of them.
TEST_F(Filler, RepeatedTopLevelRowsAndASecondLoad) {
    addRow(rows, 5, 0, 1, QStringLiteral("工具"));
    addRow(rows, 5, 0, 2, QStringLiteral("工具"));
    addRow(rows, 6, 5, 3, QStringLiteral("计算器"), QStringLiteral("frm_calc"));
    filler.LoadTree();
    const QStringList want = {
        QStringLiteral("功能导航 #0 0/0"),
        QStringLiteral("  工具 #5 1/1"),
        QStringLiteral("    计算器 #6 2/3"),
        QStringLiteral("  工具 #5 2/2"),
    };
    EXPECT_EQ(outline(), want);

    // The first load's root went with the clearing; a second load makes a new one.
    filler.LoadTree();
    EXPECT_EQ(outline(), want);
    EXPECT_EQ(filler.RootNode(), tree->Items()->GetFirstNode());
}

TEST_F(Filler, AMissingColumnIsReported) {
    addRow(rows, 1, 0, 1, QStringLiteral("系统管理"));
    filler.SetJobNameField(QStringLiteral("nosuch"));
    EXPECT_THROW(filler.LoadTree(), qv::RecordSetError);
}

// Once the label and the tree are deleted, the filler's getters return null, and LoadTree still
// runs without the label. The count of 2 is the root plus one row.
TEST_F(Filler, ForgetsDestroyedPartsButKeepsTheRows) {
    delete progress.lbhit;
    progress.lbhit = nullptr;
    EXPECT_EQ(filler.HitLabel(), nullptr);
    addRow(rows, 1, 0, 1, QStringLiteral("系统管理"));
    filler.LoadTree();
    EXPECT_EQ(tree->Items()->GetCount(), 2);
    delete tree;
    EXPECT_EQ(filler.TreeView(), nullptr);
    EXPECT_EQ(filler.DataSource(), rows);
}

// Empty parts from leading, trailing or doubled backslashes are dropped, and CRLF or LF also
// split. Single or double quotes guard the separators inside them and stay in the part. A double
// quote inside single quotes opens nothing, and an unclosed quote keeps the rest as one part.
TEST(ExtractNameParts, SplitsAtBackslashesAndLineBreaksKeepingQuotes) {
    const struct {
        const char* text;
        QStringList parts;
    } cases[] = {
        {"", {}},
        {"单位", {"单位"}},
        {"a\\b", {"a", "b"}},
        {"\\a\\\\b\\", {"a", "b"}},
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"组\\-项", {"组", "-项"}},
        {"'x\\y'\\z", {"'x\\y'", "z"}},
        {"a\"b\\c\"d\\e", {"a\"b\\c\"d", "e"}},
        {"'x\"y'z\\w", {"'x\"y'z", "w"}},
        {"'open\\end", {"'open\\end"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractNameParts(QString::fromUtf8(c.text)), c.parts) << c.text;
}

// The tree uses image indexes 0 to 3, so there must be four distinct images.
TEST(DBTreeViewImages, FourDistinctImagesOf24) {
    const QList<QPixmap> images = DBTreeViewImages();
    ASSERT_EQ(images.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(images[i].size(), QSize(24, 24));
        for (int j = 0; j < i; ++j) EXPECT_NE(images[i].toImage(), images[j].toImage()) << i << j;
    }
}
