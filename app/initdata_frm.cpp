/*
 * The import window of the initialisation. It lists every initial-data kind as a checkable item.
 * Clicking a kind shows its data files. A popup entry or a double click opens the kind's folder.
 * btn_importClick imports the checked kinds through a Tloaddata built on the console's connection
 * string and program folder, and it shares the console's progress bar with that loader. Run checks
 * every kind first, so the whole import can go ahead without the user choosing anything.
 */
#include "app/initdata_frm.h"

#include "app/console_frm.h"
#include "app/loaddata.h"
#include "core/files/initdata.h"
#include "core/sql/dberror.h"
#include "core/sql/tablescript.h"
#include "core/ui/services.h"
#include "core/utl_public.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

Tfrm_initdata::Tfrm_initdata(Tfrm_console* console, QWidget* parent) : QWidget(parent), console_(console) {
    setWindowTitle(QStringLiteral("导入初始数据"));
    data_list = new QListWidget(this);
    data_list->setObjectName(QStringLiteral("data_list"));
    for (const qv::InitDataKindInfo& k : qv::initDataKinds()) {
        auto* item = new QListWidgetItem(k.name, data_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    chk_all = new QCheckBox(QStringLiteral("全选"), this);
    chk_all->setObjectName(QStringLiteral("chk_all"));
    btn_import = new QPushButton(QStringLiteral("导数据"), this);
    btn_import->setObjectName(QStringLiteral("btn_import"));
    Chk_FileList = new QListWidget(this);
    Chk_FileList->setObjectName(QStringLiteral("Chk_FileList"));

    popup = new QMenu(this);
    QAction* open = popup->addAction(QStringLiteral("打开相应目录"));
    connect(open, &QAction::triggered, this, &Tfrm_initdata::N1Click);
    data_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(data_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup->popup(data_list->viewport()->mapToGlobal(at)); });
    connect(data_list, &QListWidget::itemClicked, this, [this] { data_listClick(); });
    connect(data_list, &QListWidget::itemDoubleClicked, this, [this] { N1Click(); });
    connect(chk_all, &QCheckBox::clicked, this, [this] { chk_allClick(); });
    connect(btn_import, &QPushButton::clicked, this, [this] { btn_importClick(); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(data_list, 0, 0);
    grid->addWidget(Chk_FileList, 0, 1, 2, 1);
    grid->addWidget(chk_all, 1, 0);
    grid->addWidget(btn_import, 2, 1, Qt::AlignRight);
    resize(480, 320);
}

QString Tfrm_initdata::kindFolder(const QString& kind) const {
    // An example: with ProgramFolder() "/opt/app/" and kind "Glossary", the result is
    // "/opt/app/Console/" followed by kInitDataFolder and then "Glossary". ProgramFolder() must
    // therefore end with a separator. The result has no trailing separator.
    return console_->ProgramFolder() + QStringLiteral("Console/") + QLatin1String(qv::kInitDataFolder) + kind;
}

void Tfrm_initdata::Init() {
    for (int i = 0; i < data_list->count(); ++i)
        data_list->item(i)->setCheckState(Qt::Checked);
}

bool Tfrm_initdata::Run() {
    Init();
    return btn_importClick();
}

void Tfrm_initdata::chk_allClick() {
    // Every item takes the box's own state, so a kind checked by hand is cleared when the box is
    // unchecked.
    const Qt::CheckState state = chk_all->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < data_list->count(); ++i)
        data_list->item(i)->setCheckState(state);
}

void Tfrm_initdata::data_listClick() {
    // currentItem is null when nothing is selected, and then the file list is left as it was.
    if (QListWidgetItem* item = data_list->currentItem()) ListKindFiles(item->text());
}

void Tfrm_initdata::ListKindFiles(const QString& Kind) {
    Chk_FileList->clear();
    Chk_FileList->addItems(qv::listMatchingFiles(kindFolder(Kind), QStringLiteral("*.txt")));
}

void Tfrm_initdata::N1Click() {
    QListWidgetItem* item = data_list->currentItem();
    if (!item) return;
    const QString folder = kindFolder(item->text());
    if (!QDir(folder).exists()) {
        ShowMessageDlg(folder + QStringLiteral("不存在"), qv::mbOK, mtError);
        return;
    }
    qv::services().openUrl(QUrl::fromLocalFile(folder));
}

bool Tfrm_initdata::btn_importClick() {
    QProgressBar* bar = console_->ProgressBar1;
    bool ok = true;
    {
        // The loader is built before the try, so only loading failures are caught and shown here.
        // The inner block destroys the loader before the bar is reset.
        Tloaddata loader(console_->ConnStr(), console_->ProgramFolder() + QStringLiteral("Console/"));
        try {
            for (int i = 0; i < data_list->count(); ++i) {
                QListWidgetItem* item = data_list->item(i);
                // Every item is selected in turn, checked or not, and events are processed so that
                // the window repaints and shows which kind is being loaded.
                data_list->setCurrentItem(item);
                QApplication::processEvents();
                if (item->checkState() != Qt::Checked) continue;
                // A name that findInitDataKind does not know is skipped without a message.
                if (const qv::InitDataKindInfo* kind = qv::findInitDataKind(item->text()))
                    loader.Load(kind->kind, bar);
            }
        } catch (const std::exception& e) {
            // The first exception ends the loop, so the kinds after it in the list are not loaded.
            // The text goes both to a box and to the console's failure list.
            ok = false;
            const QString text = qv::exceptionText(e);
            ShowMessageDlg(text, qv::mbOK, mtError);
            console_->AddFailure(text);
        }
    }
    // The bar is reset on success and on failure alike.
    bar->setValue(0);
    return ok;
}
