// Shows a list grid with grouped titles, money cells and the sum row on
// generated rows.
//
//   gridshow [--rows N] [--money] [--plain] [--empty] [--sorted] [--edit] [--frozen N]
//            [--scroll] [--vertical] [--rtl] [--bmp] [--filter] [--columns] [--import FILE]
//            [--width N] [--filterlist] [--filteredit] [--menu record|column] [--down] [--shot FILE] [--screen FILE]
//
// --money draws the money lines, --plain leaves the titles ungrouped, --empty
// leaves the view on the placeholder row, --sorted marks two columns sorted;
// --edit turns editing on (as in the import staging grid), with a pick list on
// the customer column, a recently-typed list and a plus button on the code
// column; --frozen freezes the first N columns, --scroll scrolls to the right
// end; --vertical turns the quantity and check titles upright, --rtl reads
// right to left, --bmp shows the corner bitmap; --filter shows the filter row
// with a filter on the quantity column; --columns opens the column-visibility
// dialog; --filterlist gives the customer column's filter cell a list of the
// customers, opens its editor and drops the list down; --filteredit opens the
// quantity column's filter editor, which has no list; --menu right-clicks the
// third row or the amount title and shows that pop-up menu; --down goes to the
// last row and presses Down twice; --import stages a workbook or text file in the import window over
// the grid's columns and shows it; --width sets the window's width; --shot saves a picture of the window once it is shown and quits;
// --screen saves the screen's top left corner (pop-ups and dialogs included) and quits.
// --lookup adds a customer column looked up by a key, with a special row, and
// opens its editor with the list dropped down; --images adds a state column
// with a picture before each text; --find opens the find dialog over the
// customer column; --search TEXT types TEXT into the customer column of a
// read-only grid (incremental search).
#include "grid/dbgridqv.h"
#include "grid/gridfinddialog.h"
#include "grid/gridinplaceedit.h"
#include "grid/gridworkbook.h"
#include "grid/import/DBImport.h"
#include "grid/import/QvImpExp.h"

#include "grid/gridfilterrow.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QHeaderView>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QFont>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {
QString column(const char* name, const char* label, const char* type, int width, const char* extra = "") {
    return QStringLiteral("<column><name>%1</name><label>%2</label><datatype>%3</datatype><width>%4</width>"
                          "<field>t.%1</field><canbedisplay>真</canbedisplay><canbealignment>真</canbealignment>"
                          "<canbesort>真</canbesort><canbesum>真</canbesum>%5</column>")
        .arg(QString::fromUtf8(name), QString::fromUtf8(label), QString::fromUtf8(type), QString::number(width),
             QString::fromUtf8(extra));
}
TColumnQv* columnNamed(TDBGridQv* grid, const QString& name) {
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        if (grid->Columns()->GetColumn(i)->FieldName() == name) return grid->Columns()->GetColumn(i);
    return nullptr;
}
} // namespace

// A drop target beside the grid: shows which grid a row drag came from and
// how many rows it marked, as a window's category tree would read them.
class DropLabel : public QLabel {
public:
    explicit DropLabel(TDBGridQv* grid) : QLabel(QStringLiteral("拖到这里")), grid_(grid) {
        setAcceptDrops(true);
        setMinimumSize(160, 120);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->mimeData()->hasFormat(kFormat)) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        const bool ours = e->mimeData()->data(kFormat) == QByteArray::number(quintptr(grid_));
        setText(QStringLiteral("%1: %2 / %3").arg(ours ? QStringLiteral("grid") : QStringLiteral("?")).arg(grid_->GetCurrentRecNo()).arg(grid_->SelectedRows()->GetCount()));
        e->acceptProposedAction();
    }

private:
    static inline const QString kFormat = QStringLiteral("application/x-qv-gridrows");
    TDBGridQv* grid_;
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    const QStringList args = app.arguments();
    auto option = [&](const char* name) { return args.contains(QString::fromLatin1(name)); };
    auto value = [&](const char* name, const QString& fallback) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const int rows = value("--rows", QStringLiteral("30")).toInt();
    const bool grouped = !option("--plain");

    const QString columns =
        column("seq", "序号", "整形", 40, "<columntype>序号</columntype>") +
        column("code", grouped ? "合同|编号" : "合同编号", "字符", 90, "<length>20</length>") +
        column("name", grouped ? "合同|客户名称" : "客户名称", "字符", 160, "<length>40</length>") +
        column("qty", grouped ? "数量|件数" : "件数", "整形", 60, "<sumflag>合计</sumflag>") +
        column("rate", grouped ? "数量|比率" : "比率", "浮点", 70, "<dispprecision>2</dispprecision><sumflag>平均</sumflag>") +
        column("amount", grouped ? "金额|合同金额" : "合同金额", "货币", 150, "<dispprecision>2</dispprecision><sumflag>合计</sumflag>") +
        column("paid", grouped ? "金额|已收" : "已收", "货币", 150, "<dispprecision>2</dispprecision><sumflag>合计</sumflag>") +
        column("day", "签订日期", "日期", 90) + column("chk", "选", "布尔", 30, "<columntype>选中</columntype>") +
        (option("--lookup") ? column("compid", "单位号", "整形", 50) + column("company", "客户单位", "字符", 130, "<length>40</length>")
                            : QString()) +
        (option("--images") ? column("state", "状态", "整形", 80) : QString());
    const QByteArray definition =
        (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><grid><columns>") + columns +
         QStringLiteral("</columns><queryview><sqlstring>select $Columns from t</sqlstring>"
                        "<usesumrow>真</usesumrow></queryview></grid>"))
            .toUtf8();

    QMainWindow window;
    auto* grid = new TDBGridQv(&window);
    window.setCentralWidget(grid);
    window.resize(value("--width", QStringLiteral("1000")).toInt(), 560);
    grid->setOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgRowSelect |
                     dgAlwaysShowSelection);
    grid->LoadGridDefinition(definition);
    grid->set_UseMultiTitle(grouped);
    grid->setCurrencyDraw(option("--money"));

    using qv::FieldDef;
    using qv::FieldKind;
    if (option("--lookup")) {
        auto companies = qv::RecordSet::create({FieldDef(QStringLiteral("rid"), FieldKind::Integer),
                                                FieldDef(QStringLiteral("hname"), FieldKind::Text, 40),
                                                FieldDef(QStringLiteral("city"), FieldKind::Text, 20)});
        const QStringList companyNames{QStringLiteral("华东贸易公司"), QStringLiteral("北方机械厂"),
                                       QStringLiteral("南方电子有限公司"), QStringLiteral("西部物流")};
        const QStringList cities{QStringLiteral("上海"), QStringLiteral("北京"), QStringLiteral("广州"),
                                 QStringLiteral("成都")};
        for (int i = 0; i < companyNames.size(); ++i) {
            const qv::Bookmark b = companies->appendRow();
            companies->setCellInt(b, 0, (i + 1) * 10);
            companies->setCellValue(b, 1, companyNames.at(i));
            companies->setCellValue(b, 2, cities.at(i));
        }
        grid->Data()->AddLookupField(QStringLiteral("company"), qv::LookupDef{"compid", companies, "rid", "hname"});
        TColumnQv* company = columnNamed(grid, QStringLiteral("company"));
        company->setLookupDisplayFields(QStringLiteral("hname;city"));
        TSpecRowQv none;
        none.Visible = true;
        none.CellsText = QStringLiteral("(无)");
        company->setDropDownSpecRow(none);
    }
    qv::FieldDefs fields{FieldDef(QStringLiteral("code"), FieldKind::Text, 20),
                                     FieldDef(QStringLiteral("name"), FieldKind::Text, 40),
                                     FieldDef(QStringLiteral("qty"), FieldKind::Integer),
                                     FieldDef(QStringLiteral("rate"), FieldKind::Float),
                                     FieldDef(QStringLiteral("amount"), FieldKind::Currency),
                                     FieldDef(QStringLiteral("paid"), FieldKind::Currency),
                                     FieldDef(QStringLiteral("day"), FieldKind::DateTime),
                                     FieldDef(QStringLiteral("chk"), FieldKind::Boolean)};
    if (option("--lookup")) fields << FieldDef(QStringLiteral("compid"), FieldKind::Integer);
    if (option("--images")) fields << FieldDef(QStringLiteral("state"), FieldKind::Integer);
    auto rs = qv::RecordSet::create(fields);
    const QStringList names{QStringLiteral("北京华联商贸有限公司"), QStringLiteral("上海新达机械厂"),
                            QStringLiteral("广州南方电子"), QStringLiteral("深圳海天贸易")};
    for (int i = 0; i < rows; ++i) {
        const qv::Bookmark b = rs->appendRow();
        rs->setCellValue(b, 0, QStringLiteral("HT2026-%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        rs->setCellValue(b, 1, names.at(i % names.size()));
        rs->setCellInt(b, 2, i % 5 == 0 ? 0 : i * 3);
        rs->setCellDouble(b, 3, 0.05 * (i % 7));
        rs->setCellCurrency(b, 4, qint64(123456789) * (i % 9 + 1) + i);
        rs->setCellCurrency(b, 5, i % 4 == 0 ? 0 : -qint64(50000) * i);
        rs->setCellDateTime(b, 6, QDateTime(QDate(2026, 1, 1).addDays(i), QTime(0, 0)));
        rs->setCellBool(b, 7, i % 3 == 0);
        if (option("--lookup") && i % 6 != 5) rs->setCellInt(b, rs->fieldIndex(QStringLiteral("compid")), (i % 4 + 1) * 10);
        if (option("--images")) rs->setCellInt(b, rs->fieldIndex(QStringLiteral("state")), i % 3);
    }
    grid->LoadRecordset(qv::toVariant(rs));
    if (!option("--empty") && rows > 0) {
        grid->SetViewEmpty(false);
        grid->SetCurrentRecNo(std::min(rows, 3));
    }
    if (option("--edit")) {
        grid->setOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs);
        grid->Columns()->GetColumn(2)->PickList = names;
        TColumnQv* code = grid->Columns()->GetColumn(1);
        code->MRUList.Active = true;
        code->MRUList.Items = {QStringLiteral("HT2026-0001"), QStringLiteral("HT2026-0002"), QStringLiteral("HT2025-0107")};
        TEditButtonQv plus;
        plus.Style = ebsPlusEh;
        code->EditButtons.push_back(plus);
    }
    if (option("--images")) {
        TColumnQv* state = columnNamed(grid, QStringLiteral("state"));
        QList<QPixmap> images;
        for (const QColor& c : {QColor(Qt::gray), QColor(0, 160, 0), QColor(200, 0, 0)}) {
            QPixmap dot(12, 12);
            dot.fill(Qt::transparent);
            QPainter p(&dot);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(c);
            p.setPen(Qt::NoPen);
            p.drawEllipse(1, 1, 10, 10);
            images << dot;
        }
        state->KeyList = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
        state->PickList = {QStringLiteral("草稿"), QStringLiteral("生效"), QStringLiteral("终止")};
        state->setImageList(images);
        state->setShowImageAndText(true);
    }
    grid->setFrozenCols(value("--frozen", QStringLiteral("0")).toInt());
    if (option("--vertical")) {
        grid->Columns()->GetColumn(3)->Title()->setOrientation(tohVertical);
        grid->Columns()->GetColumn(8)->Title()->setOrientation(tohVertical);
    }
    if (option("--rtl")) grid->setLayoutDirection(Qt::RightToLeft);
    grid->setShowBmp(option("--bmp"));
    if (option("--sorted")) {
        grid->Columns()->setMultiSortMarking(true);
        grid->Columns()->GetColumn(2)->Title()->setSortMarker(smUpEh);
        grid->Columns()->GetColumn(5)->Title()->setSortMarker(smDownEh);
        grid->ApplyLayout();
    }
    if (option("--filter")) {
        grid->setSTFilterVisible(true);
        grid->Columns()->GetColumn(3)->STFilter.Expression = QStringLiteral(">3");
        grid->ApplyFilterRow();
    }
    const QString staged = value("--import", QString());
    if (!staged.isEmpty()) {
        TQvImpExp imp;
        imp.SetColumns(*grid->Columns());
        imp.SetFieldDefs(grid->DataSet()->fieldDefs());
        imp.ClearImport();
        imp.SetTitle(QStringLiteral("合同数据导入"));
        TfrmImport* form = imp.Form();
        ImportIntoGrid(
            staged.endsWith(QLatin1String(".txt")) ? 2 : 1, form->grdimportIo(), staged, true,
            [form](TDBGridImportASXls* s, int total, int current) { form->ReadProgress(s, total, current); },
            [form](TDBGridImportASXls* s, const QString& text) { form->StatusText(s, text); });
        form->StatusText(nullptr, QStringLiteral("完成."));
        imp.Execute();
        return 0;
    }
    if (option("--drag")) {
        grid->setDragEnabled(true);
        auto* dock = new QDockWidget(&window);
        dock->setWidget(new DropLabel(grid));
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
    }
    window.show();
    if (option("--columns")) QTimer::singleShot(200, [grid] { grid->ShowColumnDialog(); });
    if (option("--filterlist")) {
        grid->setSTFilterVisible(true);
        auto list = qv::RecordSet::create({FieldDef(QStringLiteral("name"), FieldKind::Text, 40)});
        for (const QString& name : names) list->setCellValue(list->appendRow(), 0, name);
        grid->Columns()->GetColumn(2)->STFilter.ListSource = list;
        grid->Columns()->GetColumn(2)->STFilter.ListField = QStringLiteral("name");
        QTimer::singleShot(200, [grid] {
            grid->FilterRow()->OpenEditor(2);
            grid->FilterRow()->EditorBox()->showPopup();
        });
    }
    if (option("--filteredit")) {
        grid->setSTFilterVisible(true);
        QTimer::singleShot(200, [grid] { grid->FilterRow()->OpenEditor(3); });
    }
    const QString menu = value("--menu", QString());
    if (!menu.isEmpty()) {
        QTimer::singleShot(200, [grid, menu] {
            // Pressed with the right button as an operator would, then the menu the press chose.
            QWidget* target = menu == QLatin1String("column") ? grid->horizontalHeader()->viewport() : grid->viewport();
            const QPoint at = menu == QLatin1String("column")
                                  ? QPoint(grid->horizontalHeader()->sectionViewportPosition(5) + 40, grid->TitleRowHeight() - 6)
                                  : grid->visualRect(grid->Model()->index(2, 2)).center();
            QTest::mousePress(target, Qt::RightButton, {}, at);
            QTest::mouseRelease(target, Qt::RightButton, {}, at);
            QContextMenuEvent context(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            QApplication::sendEvent(target, &context);
        });
    }
    if (option("--down")) {
        QTimer::singleShot(200, [grid] {
            grid->setFocus();
            grid->GotoRecord(grid->GetRecordCount());
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Down);
        });
    }
    if (option("--lookup")) {
        QTimer::singleShot(200, [grid] {
            grid->setOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs);
            grid->setFocus();
            grid->SetCurrentColumn(columnNamed(grid, QStringLiteral("company"))->Index());
            QTest::keyClick(grid, Qt::Key_F2);
            if (auto* edit = grid->viewport()->findChild<TDBGridInplaceEdit*>())
                QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
        });
    }
    if (option("--find")) {
        QTimer::singleShot(200, [grid] {
            grid->SetCurrentColumn(2);
            grid->ShowFindDialog();
        });
    }
    const QString search = value("--search", QString());
    if (!search.isEmpty()) {
        QTimer::singleShot(200, [grid, search] {
            grid->setOptionsEh(grid->OptionsEh() | dghIncSearch);
            grid->setFocus();
            grid->SetCurrentColumn(2);
            // Typed as an input method hands over characters (QTest types Latin-1 only).
            for (const QChar ch : search) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(grid, &press);
            }
        });
    }
    if (option("--scroll"))
        QTimer::singleShot(100, [grid] { grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum()); });

    // The whole screen, with the pop-ups and dialogs over the window.
    const QString screen = value("--screen", QString());
    if (!screen.isEmpty()) {
        QTimer::singleShot(1500, [&] {
            QGuiApplication::primaryScreen()->grabWindow(0).copy(0, 0, 1100, 660).save(screen);
            QApplication::closeAllWindows();
            app.quit();
        });
    }
    const QString shot = value("--shot", QString());
    if (!shot.isEmpty()) {
        QTimer::singleShot(500, [&] {
            window.grab().save(shot);
            app.quit();
        });
    }
    return app.exec();
}
