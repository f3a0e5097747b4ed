/*
 * Reads and writes QV_Desktop.ini in the program folder through IniFile. readDesktopSettings loads
 * the Station and Option sections into a DesktopSettings record, which applyDesktopSettings copies
 * into the run settings. The write functions write only their own keys. Every call builds its path
 * with desktopIniPath and opens the file anew, so nothing is cached between calls.
 */
#include "core/files/desktop_settings.h"

#include "core/files/inifile.h"
#include "core/utl_public.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace qv {

namespace {
const QString kStation = QStringLiteral("Station");
const QString kOption = QStringLiteral("Option");
const QString kLastLoginUser = QStringLiteral("LastLoginUser");
} // namespace

QString desktopIniPath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("QV_Desktop.ini"));
}

QString backupFolder(const QString& programFolder) {
    const IniFile ini(desktopIniPath(programFolder));
    const QString dir = ini.readString(kOption, u"AutobackDBDir");
    if (!dir.isEmpty() && QFileInfo(dir).isDir()) return dir;
    return QDir(programFolder).filePath(QStringLiteral("Databasebak"));
}

QString productHttp() {
    return QStringLiteral("http://www.vemra.cn");
}
QString productEmail() {
    return QStringLiteral("service@vemra.cn");
}

DesktopSettings readDesktopSettings(const QString& programFolder) {
    DesktopSettings s;
    IniFile ini(desktopIniPath(programFolder));
    // A file that exists but cannot be read throws here; a missing file is not an error and
    // returns every default.
    if (!ini.errorString().isEmpty())
        throw std::runtime_error(
            QStringLiteral("无法读取设置文件 %1：%2").arg(ini.fileName(), ini.errorString()).toStdString());
    s.exists = ini.exists();
    if (!s.exists) return s;

    // Each lambda passes the field's current value as the default, so a missing key keeps the
    // struct's default; for example, no dbtype leaves 1.
    auto text = [&](const QString& section, QStringView key, QString& field) {
        field = ini.readString(section, key, field);
    };
    auto number = [&](const QString& section, QStringView key, int& field) {
        field = ini.readInteger(section, key, field);
    };
    text(kStation, u"nameorip", s.nameOrIp);
    text(kStation, u"username", s.userName);
    text(kStation, u"password", s.password);
    number(kStation, u"dbtype", s.dbType);
    number(kStation, u"wid", s.wid);
    text(kStation, u"WName", s.wName);
    text(kOption, u"LastLoginUser", s.lastLoginUser);
    // Key names are matched exactly as written, including CopyRigth.
    text(kOption, u"CopyRigth", s.copyRigth);
    number(kOption, u"AutobackDB", s.autobackDB);
    number(kOption, u"CanResetERead", s.canResetERead);
    text(kOption, u"Product", s.product);
    text(kOption, u"Company", s.company);
    text(kOption, u"Caption", s.caption);
    text(kOption, u"http", s.http);
    text(kOption, u"Tel", s.tel);
    text(kOption, u"Fax", s.fax);
    text(kOption, u"Email", s.email);
    text(kOption, u"ProductCN", s.productCN);
    text(kOption, u"FlashImg", s.flashImg);
    text(kOption, u"FlashColor", s.flashColor);
    text(kOption, u"AutobackDBDir", s.autobackDBDir);
    text(kOption, u"AutobackDBFile", s.autobackDBFile);
    return s;
}

// Flags are true only for the value 1, so autobackDB 0 or 2 turns automatic backup off. The
// Station values, product, caption and last login name are not copied.
void applyDesktopSettings(const DesktopSettings& settings, TRunSettings& run) {
    if (!settings.exists) return;
    run.DatabaseKind = settings.databaseKind();
    run.AutobackDB = settings.autobackDB == 1;
    run.CanResetERead = settings.canResetERead == 1;
    run.CopyRigth = settings.copyRigth;
    run.Company = settings.company;
    run.Http = settings.http;
    run.Tel = settings.tel;
    run.Fax = settings.fax;
    run.Email = settings.email;
    run.ProductCN = settings.productCN;
    run.FlashImg = settings.flashImg;
    run.FlashColor = settings.flashColor;
}

bool writeStationLogin(const QString& programFolder, const StationLogin& login) {
    // A password the cipher would not keep would be written as another one.
    if (!Encipherable(login.password)) return false;
    IniFile ini(desktopIniPath(programFolder));
    // The writes stop at the first one that fails, and keys written before it stay written. The
    // password is stored as EncryptString's output.
    return ini.writeString(kStation, u"nameorip", login.nameOrIp) &&
           ini.writeString(kStation, u"username", login.userName) &&
           ini.writeString(kStation, u"password", EncryptString(login.password)) &&
           ini.writeInteger(kStation, u"dbtype", login.dbType);
}

QString loadLastLoginUser(const QString& programFolder) {
    return IniFile(desktopIniPath(programFolder)).readString(kOption, kLastLoginUser);
}

bool saveLastLoginUser(const QString& programFolder, const QString& loginName) {
    IniFile ini(desktopIniPath(programFolder));
    // The exists check comes before any write, so a missing file gives false and is not created.
    return ini.exists() && ini.writeString(kOption, kLastLoginUser, loginName);
}

} // namespace qv
