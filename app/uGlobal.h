// The start-up object: created first and kept for the whole run in g_DeskTop.
// It reads the settings file, builds the connection string, holds the run's
// global and job bags and the facades that the main window shares, runs the
// steps of the login loop and, when the main window's close is confirmed,
// backs up the embedded database and remembers the last login name.
#pragma once

#include "core/files/G_Register.h"
#include "core/records/QvParameters.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QLockFile;
class Tfrm_login;
class Tcio_sm_file;
class Tcio_sm_opr_subsystem;
class Tcio_sm_opr;
class Tcio_sm_subsystem;
class Tcio_sm_events_notify;
class Tcio_sm_subsystem_pgm;
class Tcio_sm_pgm;
class Tcio_sm_control;
class Tcio_sm_parameter;
class Tcio_sm_workstation;

// Where a run lives. The program takes the executable's folder, the system's
// temporary folder for its instance lock and the database "qvipact"; tests
// give each run folders and a database of its own.
struct TDeskTopSetup {
    QString ProgramFolder;            // empty: the executable's folder
    QString LockFolder;               // empty: the temporary folder
    QString DatabaseName = QStringLiteral("qvipact");
    // Shows the login dialog modally and returns its result; empty: exec().
    std::function<int(Tfrm_login&)> ExecLogin;
};

class TQvDeskTop {
public:
    explicit TQvDeskTop(const TDeskTopSetup& setup = TDeskTopSetup());
    // Runs the exit steps when the main window's close armed them (see
    // ExitArmed); their exceptions are swallowed.
    ~TQvDeskTop();
    TQvDeskTop(const TQvDeskTop&) = delete;
    TQvDeskTop& operator=(const TQvDeskTop&) = delete;

    QString LoginName;
    QString Password; // in clear: the lock screen compares with it
    QString WorkstationText;
    QString OprName;
    QString ServerName;
    QString DBUser;
    QString DBPassword;
    QString LastLoginUser;
    // The login name of the operator working now; empty until the run's
    // first login succeeded.
    QString WorkingOperator;
    QString ProgramFolder; // ends in "/"
    QString LockFolder;
    QString DatabaseName;
    std::function<void(int Kind, const QString& Text)> OnStatus;

    TQvParameters GlobalParams;
    TQvParameters JobParams;

    int ErrCode = 0;
    QString ErrMsg;
    QVariant Result;

    std::unique_ptr<Tcio_sm_file> cio_sm_file;
    std::unique_ptr<Tcio_sm_opr_subsystem> cio_sm_opr_subsystem;
    std::unique_ptr<Tcio_sm_opr> cio_sm_opr;
    std::unique_ptr<Tcio_sm_subsystem> cio_sm_subsystem;
    std::unique_ptr<Tcio_sm_events_notify> cio_sm_events_notify;
    std::unique_ptr<Tcio_sm_subsystem_pgm> cio_sm_subsystem_pgm;
    std::unique_ptr<Tcio_sm_pgm> cio_sm_pgm;
    std::unique_ptr<Tcio_sm_control> cio_sm_control;
    std::unique_ptr<Tcio_sm_parameter> cio_sm_parameter;
    std::unique_ptr<Tcio_sm_workstation> cio_sm_workstation;

    std::unique_ptr<TQvRegister> Register;

    // The exit steps run when the object goes only once the main window's
    // close has been confirmed: a second instance, a cancelled login or a
    // failed start neither backs up a database nor overwrites the remembered
    // login name.
    bool ExitArmed = false;

    // True when another run holds the instance lock MutexName (a lock file of
    // that name in LockFolder). Otherwise Handle keeps the lock for the run; a
    // lock left by a process that has ended is taken over.
    bool CheckSingleInstance(const QString& MutexName, std::unique_ptr<QLockFile>& Handle) const;

    // ReadConfiguration under a guard: an exception gives the box
    // "初始化时发生错误，错误信息:" + its message and False.
    bool InitializeSession();
    void ReadConfiguration();
    void LoadLastLoginUser();
    void SaveLastLoginUser();
    void SetDefaultParameters();

    // The login dialog filled with the operators' login codes, offering the
    // operator working now, or before the run's first login the settings
    // file's last login name; False when the operator left it. The operator
    // list that cannot be read raises.
    bool ShowLoginDialog();
    void FillLoginNames(Tfrm_login& Dialog);
    // Tells the operator, once, what the conversion of an earlier version's
    // amounts did to the amounts that were none of four decimals.
    void TellMoneyConversions();
    bool ConnectFacades();
    // The login loop: the dialog until a login succeeds; False when the
    // operator left the dialog. Within a run (after a restore, a replaced
    // database, the upgrade) it lets in another operator than the one who
    // was working only with a password typed.
    bool LoginLoop();
    // Whether the dialog's answer may go on to the login check; False, with
    // the reason said, for another operator without a password at a login
    // within the run.
    bool MayLogInAs(const QString& Name, const QString& TypedPassword) const;
    bool VerifyLogin();
    void FreeFacades();

    // The dated consistent copy of the embedded database, after pruning the
    // dated folders older than ten days.
    void BackupAccessDatabase();
    // The exit steps: the backup of the embedded database, the status texts,
    // the facades and bags freed, the last login name written.
    void Exit();
    void ReportStatus(int Kind, const QString& Text);

    // The database file of the embedded database.
    QString EmbeddedDatabaseFile() const;

private:
    std::function<int(Tfrm_login&)> execLogin_;
};

// The one start-up object of the run (null outside a run).
extern TQvDeskTop* g_DeskTop;
