// The upgrade window: moves the embedded database of the run to a PostgreSQL
// server on this machine and switches the run and the next start to it. Its
// login dialog asks how to log in to the server.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TQvDeskTop;
namespace Ui {
class Tfrm_chgdb;
class Tfrm_ConfigDB;
} // namespace Ui

class Tfrm_ConfigDB : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ConfigDB(QWidget* parent = nullptr);
    ~Tfrm_ConfigDB() override;

    // The server, user and password fields follow the choice of the login kind.
    void ClickCheckBox();
    // The fields and the way of logging in (Named: by user and password).
    void Prefill(bool Named, const QString& Server, const QString& User, const QString& Password);
    // Builds the login string and closes with Accepted.
    void btn_OKClick();
    // The string OK built: no database yet.
    QString ConnStr() const { return connStr_; }

    std::unique_ptr<Ui::Tfrm_ConfigDB> ui;

private:
    QString connStr_;
};

class Tfrm_chgdb : public QDialog {
    Q_OBJECT
public:
    // Desk: the run's start-up object, whose bag, settings store and settings
    // file the upgrade switches.
    explicit Tfrm_chgdb(TQvDeskTop* Desk, QWidget* parent = nullptr);
    ~Tfrm_chgdb() override;

    // The run's database kind: "SQLite" or "PostgreSQL", shown in the status bar.
    bool Init();
    QString CurrentKind() const { return kind_; }

    void btn_okClick();
    // On the embedded database: asks, checks the driver and the login, copies
    // every table to the server and records the new database. On the server
    // it only records the kind. False when anything refused or failed; then
    // the run and its settings are as they were.
    bool Upgrade(const QString& Kind);
    bool FindSqlDataRoot();
    // False, with the reason shown, when the login does not reach the server.
    bool TestLogin(const QString& ConnStr);
    bool CopyDatabase(const QString& ConnStr);
    // What the end of an upgrade that went through tells beyond its end (the
    // amounts that went over as empty); empty when nothing.
    QString Notes() const { return notes_; }

    // Shows the login dialog; replaceable so that tests answer it.
    std::function<int(Tfrm_ConfigDB&)> ExecConfigDB;

    std::unique_ptr<Ui::Tfrm_chgdb> ui;
    QLabel* stb_status[2] = {nullptr, nullptr};

private:
    // What the login dialog offers: what was typed in it before within this
    // window, else the login 数据库登录设置 left (a user given selects the
    // login by user and password).
    void prefillLogin(Tfrm_ConfigDB& dialog) const;
    void recordKind();
    bool recordServerLogin(const QString& ConnStr);

    TQvDeskTop* desk_;
    QString kind_;
    QString notes_;
    // The login dialog's answer of the last try, so that a try that did not
    // reach the server is not typed again in full.
    struct TypedLogin {
        bool named = false;
        QString server, user, password;
    };
    std::optional<TypedLogin> typed_;
};
