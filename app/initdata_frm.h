// The import window of the initialisation: chooses the kinds of initial data
// and loads them into the console's database.
#pragma once

#include <QWidget>

class QCheckBox;
class QListWidget;
class QMenu;
class QPushButton;
class Tfrm_console;

class Tfrm_initdata : public QWidget {
    Q_OBJECT
public:
    // The console gives the database, the program folder and the progress bar,
    // and receives the failures.
    explicit Tfrm_initdata(Tfrm_console* console, QWidget* parent = nullptr);

    // Every kind checked.
    void Init();
    // Init, then the import. False when the import failed.
    bool Run();
    // Loads every checked kind in list order; the first failure is shown and
    // stops the import. False when the import failed. A connection that does
    // not open throws.
    bool btn_importClick();
    void chk_allClick();
    void data_listClick();
    void N1Click();
    // The data files of a kind into Chk_FileList.
    void ListKindFiles(const QString& Kind);

    QListWidget* data_list = nullptr;
    QCheckBox* chk_all = nullptr;
    QPushButton* btn_import = nullptr;
    QListWidget* Chk_FileList = nullptr;
    QMenu* popup = nullptr;

private:
    QString kindFolder(const QString& kind) const;
    Tfrm_console* console_;
};
