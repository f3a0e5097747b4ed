// The database-login settings window: the database server, user and password
// and the database kind the program connects with at its next start; tests
// the connection and creates and initialises a new database through the
// initialisation console. The "..." beside the server field lists the servers
// the program knows of (查找服务器:) and puts the chosen one into the field.
#pragma once

#include "app/serversearch.h"
#include "core/records/QvParameters.h"
#include "core/ui/QvForm.h"

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TQvMemoryEdit;

class Tfrm_sm_stationset_mtn : public TQvForm {
    Q_OBJECT
public:
    explicit Tfrm_sm_stationset_mtn(QWidget* parent = nullptr);
    ~Tfrm_sm_stationset_mtn() override;

    static QString JobName() { return QStringLiteral("frm_sm_stationset_mtn"); }

    // Adopts the global bag and shows the login the settings file holds for
    // the next start (its password deciphered, which throws EStringFormat for
    // a text that is no cipher text) with the kind it names.
    void Init() override;
    void AfterShow() override;

    // Items "PostgreSQL" and "SQLite"; shows "PostgreSQL".
    void FillDatabaseKinds();
    // The connection string of the fields for the chosen kind; empty without
    // a kind.
    QString BuildConnectionString() const;
    // Whether a connection on BuildConnectionString opens within a few seconds.
    bool TestConnection() const;
    // Mode 0: 2 when the server answers; mode 1: 2 when the database exists,
    // 1 when the server answers without it. 0 when the server does not answer
    // (or the catalog query fails).
    int CheckServer(int Mode) const;
    // The caption followed by "  提示: " and the text.
    void AppendCaptionHint(const QString& Text);

    void btnOKClick();
    void btnCancelClick();
    void btnTestConnectClick();
    void btnHelpClick();
    void btn_CreateStationDBClick();
    void btn_SearchClick();

    // The sources 查找服务器: asks; unset, the settings file's servers, the
    // local network's announcements and the hosts file.
    std::function<qv::ServerSources()> MakeServerSources;

    QGroupBox* grp_database = nullptr;
    QLineEdit* edtServerIP = nullptr;
    QToolButton* btn_Search = nullptr;
    QLineEdit* edtSQLUser = nullptr;
    QLineEdit* edtSQLPassword = nullptr;
    TQvMemoryEdit* prp_serverdbtype = nullptr;
    QToolButton* btnTestConnect = nullptr;
    QPushButton* btn_CreateStationDB = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The name of the program's database, which the start-up object keeps.
    QString DatabaseName() const;
    // The program folder (the global bag's "ClientPath"), ending in "/".
    QString ProgramFolder() const;
    // Runs a button's work; what it throws is shown instead of leaving the
    // event handler.
    template <class F> void guarded(F&& work);

    TQvParameters params_;
    TQvParameters work_;
};
