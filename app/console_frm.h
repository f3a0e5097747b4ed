// The initialisation console: creates the server database when it is missing
// and runs the whole initialisation of a database (tables from the scripts,
// initial data, administrator with every right), showing its progress.
#pragma once

#include "core/records/QvParameters.h"

#include <QMainWindow>
#include <QStringList>
#include <QVariant>

class QLabel;
class QProgressBar;

class Tfrm_console : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrm_console(QWidget* parent = nullptr);
    ~Tfrm_console() override;

    // The first bag adopts the given bag; its "DBConnStr" is the connection
    // string of the database to initialise, its "SvrPath" the program folder.
    void Setup(const QVariant& GlobalParamstr);
    // Puts the text into the status line and lets pending events run.
    void ShowStatus(const QString& Text);

    // Creates the server database Name when it is missing. False (after a
    // message) for an empty name, for a database that exists already (which is
    // never overwritten, the embedded file included) and for a failed
    // creation; True at once for a missing embedded file, which the table step
    // creates.
    bool CreateDatabase(const QString& Name);
    // Tables, initial data, administrator. True when every step succeeded, which
    // the closing message then says; otherwise a message lists the failures of
    // every step. A connection that does not open throws.
    bool Initialize();
    // The operator "admin" (found or inserted) holds a right on every
    // subsystem node, and no other operator holds any right.
    void CreateAdministrator();

    QString ConnStr() const;
    // The program folder, ending in "/".
    QString ProgramFolder() const;
    // The failures of the last Initialize, one text each.
    const QStringList& Failures() const { return failures_; }
    // The steps report their failures here.
    void AddFailure(const QString& Text) { failures_.push_back(Text); }

    QLabel* st_init_info = nullptr;
    QProgressBar* prg_total = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

private:
    TQvParameters params_;
    TQvParameters work_;
    QStringList failures_;
};
