// The run's settings record: the database kind and the option values read from
// the settings file at start-up, shared by every window of the run.
#pragma once

#include <QString>
#include <QtGlobal>

struct TRunSettings {
    // 0: the server database (PostgreSQL here), 1: the embedded database file
    // (SQLite here). Stays 0 when there is no settings file.
    quint8 DatabaseKind = 0;
    // Set by the database-login settings window: 0 after it chose the server
    // database ("dbtype" 2), 1 after it chose the embedded file ("dbtype" 1).
    quint8 ServerKindOption = 0;
    // [Option] values kept for the run; nothing depends on them.
    bool AutobackDB = false;
    bool CanResetERead = false;
    QString CopyRigth;
    QString Company;
    QString Http;
    QString Tel;
    QString Fax;
    QString Email;
    QString ProductCN;
    QString FlashImg;
    QString FlashColor;
};

// The one record of the run.
extern TRunSettings gl_defines;

// The counterparty and the contract current in the contract window, 0 when
// none: 0 from the start-up, written only by that window, read by the report
// windows when they open to preset theirs.
extern int CurrentCompanyRid;
extern int CurrentPactRid;
