// The login dialog that the start-up object shows before the main window
// exists and again after every failed login, the lock screen of the main
// window's "锁定", and the about box. None of them reaches the database: the
// start-up object fills the login dialog and checks the login, and the lock
// screen compares with the password kept by the start-up object.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TQvMemoryEdit;
class TQvEdit;

class Tfrm_login : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_login(QWidget* parent = nullptr);

    QString GetLoginName() const;
    QString GetPassword() const;
    QString GetServer() const;
    // Puts a name into the login-name field.
    void SetLoginName(const QString& Name);

    QLabel* img_login;
    TQvMemoryEdit* edt_name;
    QLabel* stxt_pass;
    QLineEdit* edt_password;
    QPushButton* btn_online;
    QPushButton* btn_Cancel;
    QLineEdit* edt_server;
    QPushButton* btn_Search;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void btn_onlineClick();

    bool enterPressed_ = false;
};

class Tfrm_lockscreen : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_lockscreen(const QString& Password, QWidget* parent = nullptr);

    TQvEdit* edt_password;
    QPushButton* btn_unlock;

    // Closes the screen when the trimmed entry equals the kept password
    // exactly; otherwise "密码错误!" and the focus back in the entry.
    void btn_unlockClick();

public Q_SLOTS:
    // Esc and the window's close do not leave the lock screen.
    void reject() override {}

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString password_;
    bool unlocked_ = false;
};

// Shows the lock screen modally until the kept password is typed.
void ShowLockScreen(const QString& Password);

class Tfrm_About : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_About(QWidget* parent = nullptr);

    QLabel* lbl_title;
    QLabel* lbl_http;
    QLabel* lbl_email;
    QPushButton* btn_ok;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};
