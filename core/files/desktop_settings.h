// The settings file "QV_Desktop.ini" in the program folder: what the program
// reads from it at start-up and the last login name it writes back at exit.
#pragma once

#include "core/files/gl_defines.h"

#include <QString>

namespace qv {

QString desktopIniPath(const QString& programFolder);

// The product's web and mail addresses: the defaults of the file's "http" and
// "Email" and the global bag's fixed "Http" and "Email".
QString productHttp();
QString productEmail();

// The settings read at start-up, each with its default for a missing key.
struct DesktopSettings {
    // Whether the file was there; without it every field keeps its default.
    bool exists = false;

    // [Station]
    QString nameOrIp;
    QString userName;
    QString password; // cipher text as stored; DecryptString gives the clear text
    int dbType = 1;
    int wid = 0;
    QString wName = QStringLiteral("无");

    // [Option]
    QString lastLoginUser;
    QString copyRigth;
    int autobackDB = 1;
    int canResetERead = 0;
    QString product = QStringLiteral("Vemra合同");
    QString company = QStringLiteral("Vemra软件");
    QString caption = QStringLiteral("Vemra合同");
    QString http = productHttp();
    QString tel;
    QString fax;
    QString email = productEmail();
    QString productCN = QStringLiteral("Vemra合同");
    QString flashImg;
    QString flashColor;
    QString autobackDBDir;
    QString autobackDBFile = QStringLiteral("qvipact");

    // Only "dbtype" 2 selects the server database (kind 0); any other value,
    // a missing one included, selects the embedded database file (kind 1).
    quint8 databaseKind() const { return dbType == 2 ? 0 : 1; }
};

// Reads programFolder/QV_Desktop.ini. Throws std::runtime_error when the file
// is there but cannot be read, rather than starting on made-up settings.
DesktopSettings readDesktopSettings(const QString& programFolder);

// Puts the file's database kind and option values into the run's settings
// record; without the file the record keeps what it has.
void applyDesktopSettings(const DesktopSettings& settings, TRunSettings& run);

// What the database-login settings window writes into [Station] for the next
// start: the server, the user, the password in clear (stored enciphered) and
// "dbtype" (2 the server database, 1 the embedded file).
struct StationLogin {
    QString nameOrIp;
    QString userName;
    QString password;
    int dbType = 1;
};
// Writes the four keys, creating the file when it is missing; the other keys
// and sections stay as they were. False when a key could not be written, and
// for a password EncryptString would not keep (nothing is written then).
bool writeStationLogin(const QString& programFolder, const StationLogin& login);

// The folder backups go to: [Option] "AutobackDBDir" when it names a folder
// that exists, else "Databasebak" below the program folder.
QString backupFolder(const QString& programFolder);

// [Option] "LastLoginUser": empty when the file or the key is missing.
QString loadLastLoginUser(const QString& programFolder);
// Writes [Option] "LastLoginUser". Only into a file that exists: a file made
// just for the name would read as "dbtype" 1 at the next start and switch a
// file-less installation from the server database to the embedded one.
bool saveLastLoginUser(const QString& programFolder, const QString& loginName);

} // namespace qv
