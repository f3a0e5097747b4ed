/*
 * Tests how the settings file in a program folder is read into DesktopSettings, copied onto
 * TRunSettings by applyDesktopSettings, and partly rewritten by saveLastLoginUser and
 * writeStationLogin. Each test builds a fresh ProgramFolder, optionally writes the file's raw
 * bytes, then checks parsed fields, the applied run settings or the file's bytes afterwards. The
 * cases cover a missing file, missing keys with their defaults, how the database type is parsed,
 * in-place rewrites in GBK and CRLF files, an unreadable file and passwords the cipher cannot
 * hold. Database kind 0 means the server and 1 the embedded database, as the test messages state.
 */
#include "core/files/desktop_settings.h"
#include "core/text/gbk.h"
#include "core/utl_public.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace qv;

namespace {

// A temporary program folder, with or without a settings file.
class ProgramFolder {
public:
    // The QTemporaryDir is created with the object and removed with it, so every test starts from
    // an empty folder.
    const QString path() const { return dir_.path(); }
    // The path comes from desktopIniPath, so the tests use exactly the file name the code under
    // test looks for.
    QString ini() const { return desktopIniPath(dir_.path()); }
    // An ASSERT inside this void helper only returns from the helper, so a failed open is reported
    // but the calling test goes on.
    void writeIni(const QByteArray& bytes) const {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as an empty array, so comparing against expected bytes
    // still fails clearly.
    QByteArray iniBytes() const {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

} // namespace

// With no file, the reader reports exists=false, applying changes nothing, and saving the user is
// refused without creating the file.
TEST(DesktopSettings, WithoutTheFileNothingIsReadOrWritten) {
    ProgramFolder folder;
    const DesktopSettings s = readDesktopSettings(folder.path());
    EXPECT_FALSE(s.exists);

    TRunSettings run;
    run.Company = QStringLiteral("before");
    applyDesktopSettings(s, run);
    // The value here is the one TRunSettings already held, because applying settings whose file
    // does not exist leaves the run untouched.
    EXPECT_EQ(run.DatabaseKind, 0) << "without the file the server database stays selected";
    EXPECT_EQ(run.Company, QStringLiteral("before"));

    EXPECT_EQ(loadLastLoginUser(folder.path()), QString());
    // A file holding only the name would select the embedded database next time.
    EXPECT_FALSE(saveLastLoginUser(folder.path(), QStringLiteral("admin")));
    EXPECT_FALSE(QFile::exists(folder.ini()));
}

// A file that has only the server name: every other field must fall back to its default.
TEST(DesktopSettings, MissingKeysTakeTheirDefaults) {
    ProgramFolder folder;
    folder.writeIni("[Station]\nnameorip=db1\n");
    const DesktopSettings s = readDesktopSettings(folder.path());
    EXPECT_TRUE(s.exists);
    EXPECT_EQ(s.nameOrIp, QStringLiteral("db1"));
    EXPECT_EQ(s.userName, QString());
    EXPECT_EQ(s.password, QString());
    // A missing dbtype defaults to 1, which databaseKind maps to the embedded database.
    EXPECT_EQ(s.dbType, 1);
    EXPECT_EQ(s.databaseKind(), 1);
    EXPECT_EQ(s.wid, 0);
    EXPECT_EQ(s.wName, QStringLiteral("无"));
    EXPECT_EQ(s.lastLoginUser, QString());
    EXPECT_EQ(s.product, QStringLiteral("Vemra合同"));
    EXPECT_EQ(s.company, QStringLiteral("Vemra软件"));
    EXPECT_EQ(s.caption, QStringLiteral("Vemra合同"));
    EXPECT_EQ(s.productCN, QStringLiteral("Vemra合同"));
    // The web address and email defaults are checked against productHttp and productEmail rather
    // than literal text.
    EXPECT_EQ(s.http, productHttp());
    EXPECT_EQ(s.email, productEmail());
    EXPECT_EQ(s.autobackDB, 1);
    EXPECT_EQ(s.canResetERead, 0);
    EXPECT_EQ(s.autobackDBDir, QString());
    EXPECT_EQ(s.autobackDBFile, QStringLiteral("qvipact"));

    TRunSettings run;
    applyDesktopSettings(s, run);
    // Applying turns the integer flags into booleans: autobackDB 1 becomes true and canResetERead
    // 0 becomes false.
    EXPECT_EQ(run.DatabaseKind, 1);
    EXPECT_TRUE(run.AutobackDB);
    EXPECT_FALSE(run.CanResetERead);
    EXPECT_EQ(run.Company, QStringLiteral("Vemra软件"));
    EXPECT_EQ(run.Http, productHttp());
}

// Section names are written in lower and upper case and lines end in CRLF, yet every key is still
// found. Values keep backslashes, commas and the '=' and '?' inside the URL.
TEST(DesktopSettings, ReadsEveryKeyAsStored) {
    ProgramFolder folder;
    folder.writeIni(QStringLiteral("[station]\r\n"
                                   "NameOrIP=10.0.0.5\\SQL,1433\r\n"
                                   "UserName=sa\r\n"
                                   "Pagdppbv=o84dVz+Is/Z=\r\n"
                                   "DBType=2\r\n"
                                   "WID=12\r\n"
                                   "wname=销售部\r\n"
                                   "[OPTION]\r\n"
                                   "lastloginuser=lee\r\n"
                                   "CopyRigth=(c) Vemra, 2025\r\n"
                                   "AutobackDB=0\r\n"
                                   "CanResetERead=1\r\n"
                                   "Product=合同\r\n"
                                   "Company=某公司\r\n"
                                   "Caption=合同管理\r\n"
                                   "HTTP=http://example.org/a?b=c\r\n"
                                   "Tel=010-1234\r\n"
                                   "Fax=010-5678\r\n"
                                   "Email=a@example.org\r\n"
                                   "ProductCN=合同CN\r\n"
                                   "FlashImg=C:\\img\\splash.bmp\r\n"
                                   "FlashColor=$F0CAA6\r\n"
                                   "AutobackDBDir=D:\\bak\r\n"
                                   "AutobackDBFile=mydb\r\n")
                        .toUtf8());
    const DesktopSettings s = readDesktopSettings(folder.path());
    EXPECT_EQ(s.nameOrIp, QStringLiteral("10.0.0.5\\SQL,1433"));
    EXPECT_EQ(s.userName, QStringLiteral("sa"));
    EXPECT_EQ(s.password, QStringLiteral("q83vEa+Lk/Y=")) << "cipher text as stored";
    // DBType=2 selects the server, so the kind is 0.
    EXPECT_EQ(s.databaseKind(), 0);
    EXPECT_EQ(s.wid, 12);
    EXPECT_EQ(s.wName, QStringLiteral("销售部"));
    EXPECT_EQ(s.lastLoginUser, QStringLiteral("lee"));
    EXPECT_EQ(s.http, QStringLiteral("http://example.org/a?b=c"));
    EXPECT_EQ(s.autobackDBDir, QStringLiteral("D:\\bak"));
    EXPECT_EQ(s.autobackDBFile, QStringLiteral("mydb"));

    TRunSettings run;
    applyDesktopSettings(s, run);
    EXPECT_EQ(run.DatabaseKind, 0);
    EXPECT_FALSE(run.AutobackDB);
    EXPECT_TRUE(run.CanResetERead);
    EXPECT_EQ(run.CopyRigth, QStringLiteral("(c) Vemra, 2025"));
    EXPECT_EQ(run.Company, QStringLiteral("某公司"));
    EXPECT_EQ(run.Http, QStringLiteral("http://example.org/a?b=c"));
    EXPECT_EQ(run.Tel, QStringLiteral("010-1234"));
    EXPECT_EQ(run.Fax, QStringLiteral("010-5678"));
    EXPECT_EQ(run.Email, QStringLiteral("a@example.org"));
    EXPECT_EQ(run.ProductCN, QStringLiteral("合同CN"));
    EXPECT_EQ(run.FlashImg, QStringLiteral("C:\\img\\splash.bmp"));
    EXPECT_EQ(run.FlashColor, QStringLiteral("$F0CAA6"));
}

// The station text is appended after a "[Station]\n" header and may be empty, which gives a file
// with only the header.
struct KindCase {
    const char* station; // the [Station] lines
    int databaseKind;
};

// Lets gtest print the station lines when a parameterised case fails, instead of the raw struct
// bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.station;
}

class DatabaseKindFromFile : public testing::TestWithParam<KindCase> {};

// dbtype is parsed like a profile integer: "2 (server)" keeps its leading digits and gives 2,
// "0x2" is hex 2, and the quoted "2" loses its quotes. Each of these gives kind 0, while 0, 3,
// text, an empty value or a missing key gives 1.
TEST_P(DatabaseKindFromFile, OnlyTwoSelectsTheServer) {
    ProgramFolder folder;
    folder.writeIni(QByteArray("[Station]\n") + GetParam().station);
    TRunSettings run;
    applyDesktopSettings(readDesktopSettings(folder.path()), run);
    EXPECT_EQ(run.DatabaseKind, GetParam().databaseKind) << GetParam().station;
}

INSTANTIATE_TEST_SUITE_P(Cases, DatabaseKindFromFile,
                         testing::Values(KindCase{"dbtype=2\n", 0}, KindCase{"dbtype=1\n", 1},
                                         KindCase{"", 1}, KindCase{"dbtype=\n", 1}, KindCase{"dbtype=0\n", 1},
                                         KindCase{"dbtype=3\n", 1}, KindCase{"dbtype=SQL\n", 1},
                                         KindCase{"dbtype = 2 \n", 0}, KindCase{"dbtype=2 (server)\n", 0},
                                         KindCase{"dbtype=0x2\n", 0}, KindCase{"dbtype=\"2\"\n", 0}));

// The check runs on the real file in the source program folder. The ASSERT stops the test before
// it compares defaults taken from a file that does not exist.
TEST(DesktopSettings, ShippedFileSelectsTheEmbeddedDatabase) {
    const DesktopSettings s = readDesktopSettings(qvtest::sourceProgramFolder());
    ASSERT_TRUE(s.exists);
    EXPECT_EQ(s.databaseKind(), 1);
    EXPECT_EQ(s.wName, QStringLiteral("无"));
    EXPECT_EQ(s.product, QStringLiteral("Vemra合同"));
}

// The file is GBK with CRLF line ends and a leading comment. Saving may change only the bytes of
// the LastLoginUser value.
TEST(DesktopSettings, LastLoginUserIsWrittenInItsPlace) {
    ProgramFolder folder;
    const QByteArray before =
        qv::toGbk(QStringLiteral("; 工作站\r\n[Station]\r\ndbtype=1\r\nWName=财务室\r\n"
                                 "[Option]\r\nLastLoginUser=admin\r\nProduct=合同\r\n"));
    folder.writeIni(before);
    EXPECT_EQ(loadLastLoginUser(folder.path()), QStringLiteral("admin"));

    ASSERT_TRUE(saveLastLoginUser(folder.path(), QStringLiteral("张三")));
    EXPECT_EQ(loadLastLoginUser(folder.path()), QStringLiteral("张三"));
    // The expected bytes are the original bytes with just that one line's value swapped for its
    // GBK bytes.
    QByteArray expected = before;
    expected.replace(QByteArray("LastLoginUser=admin"),
                     QByteArray("LastLoginUser=").append(qv::toGbk(QStringLiteral("张三"))));
    EXPECT_EQ(folder.iniBytes(), expected) << "GBK file, CRLF, every other line as it was";
}

// When the key is missing, an [Option] section is appended at the end with the file's LF line
// ends. dbtype still reads as the server value, so the station section is intact.
TEST(DesktopSettings, LastLoginUserIsAddedWhenMissing) {
    ProgramFolder folder;
    folder.writeIni("[Station]\ndbtype=2\n");
    ASSERT_TRUE(saveLastLoginUser(folder.path(), QStringLiteral("lee")));
    EXPECT_EQ(folder.iniBytes(), QByteArray("[Station]\ndbtype=2\n[Option]\nLastLoginUser=lee\n"));
    EXPECT_EQ(readDesktopSettings(folder.path()).databaseKind(), 0);
}

// A directory at the file's path counts as present but cannot be read. Reading the settings
// throws, while loadLastLoginUser quietly returns an empty name.
TEST(DesktopSettings, UnreadableFileStopsTheStart) {
    ProgramFolder folder;
    QDir().mkpath(folder.ini()); // there, but no file that can be read
    EXPECT_THROW(readDesktopSettings(folder.path()), std::runtime_error);
    EXPECT_EQ(loadLastLoginUser(folder.path()), QString());
}

// A password the cipher would turn into "?" is not written as another one.
TEST(DesktopSettings, AStationPasswordTheCipherCannotKeepIsNotWritten) {
    ProgramFolder folder;
    folder.writeIni("[Station]\nnameorip=db1\n");
    // A refused write leaves the file byte for byte as it was, so the check happens before
    // anything is written.
    EXPECT_FALSE(writeStationLogin(
        folder.path(), {QStringLiteral("db2"), QStringLiteral("u"), QStringLiteral("한국어"), 2}));
    EXPECT_EQ(folder.iniBytes(), QByteArray("[Station]\nnameorip=db1\n"));
    // A single character the cipher cannot keep is enough to refuse the whole password, even when
    // the rest would pass.
    EXPECT_FALSE(writeStationLogin(folder.path(),
                                   {QStringLiteral("db2"), QStringLiteral("u"), QStringLiteral("口令ä"), 2}));
    ASSERT_TRUE(writeStationLogin(folder.path(),
                                  {QStringLiteral("db2"), QStringLiteral("u"), QStringLiteral("口令1"), 2}));
    // The stored value is cipher text, so the test decrypts it to prove the accepted password
    // round-trips.
    EXPECT_EQ(DecryptString(readDesktopSettings(folder.path()).password), QStringLiteral("口令1"));
}
