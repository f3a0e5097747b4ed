// The per-user settings store: console settings of the installation and desktop
// settings of the workstation, kept with QSettings in its native format under
// the organisation "Brennic", one application per product key (an empty key is
// the organisation's own file). Every access opens the store afresh; the objects
// hold the last text written or read.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class QSettings;
class TQvRegister;
class TDesktop;

// A stored value that is not text.
class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Console settings of the installation (group "Console").
class TConsole {
public:
    explicit TConsole(TQvRegister* owner) : owner_(owner) {}
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;

    // Loads the eleven values when the group exists; otherwise nothing changes.
    // Throws ERegistryException (and changes nothing) when a value is not text.
    void Read();

    // Each writes its value; only when that succeeds is the text kept here.
    bool SetInstallPath(const QString& value);
    bool SetCaption(const QString& value);
    bool SetCopyRight(const QString& value);
    bool SetDBType(const QString& value);

    const QString& GetInstallPath() const { return InstallPath_; }
    const QString& GetDBconnStr() const { return DBconnStr_; }
    const QString& GetDBType() const { return DBType_; }
    const QString& GetSqlDBconnStr() const { return SqlDBconnStr_; }
    const QString& GetDBConnPW() const { return DBConnPW_; }
    const QString& GetAccessDBConnPw() const { return AccessDBConnPw_; }
    const QString& GetCaption() const { return Caption_; }
    const QString& GetHttp() const { return Http_; }
    const QString& GetEmail() const { return Email_; }
    const QString& GetCopyRight() const { return CopyRight_; }
    const QString& GetAdministrator() const { return Administrator_; }

    // Takes InstallPath, Caption and CopyRight through the setters.
    void Assign(const TConsole& source);

private:
    TQvRegister* owner_;
    QString InstallPath_;
    QString DBconnStr_;
    QString DBType_;
    QString SqlDBconnStr_;
    QString DBConnPW_;
    QString AccessDBConnPw_;
    QString Caption_;
    QString Http_;
    QString Email_;
    QString CopyRight_;
    QString Administrator_;
};

// Holds no setting; kept for the desktop's background.
class TBackGround {
public:
    explicit TBackGround(TDesktop* owner) : owner_(owner) {}
    TDesktop* Owner() const { return owner_; }

private:
    TDesktop* owner_;
};

// Shared desktop settings (group "Desktop/Common").
class TCommon {
public:
    explicit TCommon(TDesktop* owner) : owner_(owner) {}
    TCommon(const TCommon&) = delete;
    TCommon& operator=(const TCommon&) = delete;

    bool SetBackGround(const QString& value);
    const QString& GetBackGround() const { return BackGround_; }
    // Takes BackGround through the setter.
    void Assign(const TCommon& source);

private:
    TDesktop* owner_;
    QString BackGround_;
};

// Desktop settings of the workstation (group "Desktop"); written only, the
// texts live in memory.
class TDesktop {
public:
    explicit TDesktop(TQvRegister* owner);
    ~TDesktop();
    TDesktop(const TDesktop&) = delete;
    TDesktop& operator=(const TDesktop&) = delete;

    bool SetRemoteHost(const QString& value);
    bool SetLoginName(const QString& value);
    const QString& GetRemoteHost() const { return RemoteHost_; }
    const QString& GetLoginName() const { return LoginName_; }

    TCommon* Common() const { return common_.get(); }
    TBackGround* BackGround() const { return backGround_.get(); }

private:
    friend class TCommon;
    TQvRegister* owner_;
    QString RemoteHost_;
    QString LoginName_;
    std::unique_ptr<TBackGround> backGround_;
    std::unique_ptr<TCommon> common_;
};

class TQvRegister {
public:
    // Makes the QSettings of a product key. The default one is the native
    // store: organisation "Brennic", application = the product key.
    using SettingsFactory = std::function<std::unique_ptr<QSettings>(const QString& productKey)>;

    explicit TQvRegister(SettingsFactory factory = {});
    ~TQvRegister();
    TQvRegister(const TQvRegister&) = delete;
    TQvRegister& operator=(const TQvRegister&) = delete;

    // Keeps the product key; False when it is empty or nothing is stored under
    // it (nothing is created then); otherwise loads the console values.
    bool Open(const QString& productKey);
    const QString& GetProductKey() const { return productKey_; }

    TConsole* Console() const { return console_.get(); }
    TDesktop* Desktop() const { return desktop_.get(); }

    static std::unique_ptr<QSettings> nativeSettings(const QString& productKey);

private:
    friend class TConsole;
    friend class TDesktop;
    friend class TCommon;

    std::unique_ptr<QSettings> openSettings() const;
    // Writes group/name := value and then keeps value in field; a write that
    // fails leaves the store and field as they were.
    bool store(const QString& group, const QString& name, QString& field, const QString& value) const;

    SettingsFactory factory_;
    QString productKey_;
    std::unique_ptr<TConsole> console_;
    std::unique_ptr<TDesktop> desktop_;
};
