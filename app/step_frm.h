// The table window of the initialisation: drops every table of the database
// and makes the tables again from the checked table scripts.
#pragma once

#include "core/sql/tablescript.h"

#include <QMainWindow>

class QListWidget;
class Tfrm_console;

class Tfrm_step : public QMainWindow {
    Q_OBJECT
public:
    // The console receives the status texts, the progress and the failures.
    explicit Tfrm_step(Tfrm_console* console, QWidget* parent = nullptr);

    // FillScriptList, then CreateTables with the kind of the database the
    // console's connection string names.
    bool Run();
    // The names of the table scripts of the script folder, all checked.
    void FillScriptList();
    // With no script listed nothing happens, not even the drop. Otherwise every
    // table goes and the checked scripts run in list order (kind 0 the server
    // database, 1 the embedded one; any other kind runs nothing). A failing
    // script is reported and the next one runs. A failure to connect, to list
    // or to drop the tables throws.
    void CreateTables(int Kind);
    // Every entry checked.
    void CheckAll();
    // The cleaning of one statement of a script and its text replacement.
    static void CleanAccessStatement(QString& Statement) { ::CleanAccessStatement(Statement); }
    static void ReplaceAll(QString& Text, const QString& Old, const QString& New) {
        ::ReplaceAll(Text, Old, New);
    }

    QString ScriptFolder() const;

    QListWidget* Chk_table = nullptr;

private:
    Tfrm_console* console_;
};
