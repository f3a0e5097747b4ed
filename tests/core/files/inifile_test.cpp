#include "core/files/inifile.h"
#include "core/text/gbk.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using qv::IniFile;

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString dataFile(const QString& name) {
    return qvtest::testDataFolder() + u"/ini/" + name;
}

// A copy of a test-data file in a temporary folder, to be written to.
class IniCopy {
public:
    explicit IniCopy(const QString& name) : path_(dir_.filePath(name)) {
        if (QFile::exists(dataFile(name))) QFile::copy(dataFile(name), path_);
    }
    const QString& path() const { return path_; }
    QByteArray bytes() const { return readBytes(path_); }

private:
    QTemporaryDir dir_;
    QString path_;
};

} // namespace

// ---- reading

struct ReadCase {
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << QString::fromUtf16(c.section).toStdString() << "/" << QString::fromUtf16(c.key).toStdString();
}

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FollowsWindowsRules) {
    const IniFile ini(dataFile(QStringLiteral("windows_rules.ini")));
    const ReadCase& c = GetParam();
    EXPECT_EQ(
        ini.readString(QString::fromUtf16(c.section), QString::fromUtf16(c.key), QStringLiteral("<default>")),
        QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    testing::Values(
        // The text after the first "=", trimmed; backslashes, commas kept.
        ReadCase{u"Station", u"nameorip", u"srv\\sql2000,1433"},
        ReadCase{u"STATION", u"NameOrIP", u"srv\\sql2000,1433"}, ReadCase{u" Station ", u" username ", u"sa"},
        // Base64 padding is part of the value; of two spellings the first wins.
        ReadCase{u"Station", u"password", u"q83vEa+Lk/Y="},
        ReadCase{u"station", u"PASSWORD", u"q83vEa+Lk/Y="},
        // No quoting, escaping or comments inside a value.
        ReadCase{u"Station", u"Comment", u"a \"quoted\" text ; not a comment"},
        ReadCase{u"Station", u"Quoted", u"\"  kept  \""},
        // Blanks inside the brackets and around the line do not matter.
        ReadCase{u"Option", u"company", u"Vemra, 软件"},
        // A key with nothing after "=" is empty, not missing.
        ReadCase{u"Option", u"Empty", u""},
        // Missing: a line without "=", a key of another section, a key before the
        // first section, a key of a repeated section (only the first counts).
        ReadCase{u"Option", u"NoValueLine", u"<default>"}, ReadCase{u"Option", u"nameorip", u"<default>"},
        ReadCase{u"Station", u"top", u"<default>"}, ReadCase{u"Station", u"wid", u"<default>"},
        ReadCase{u"Nowhere", u"x", u"<default>"}, ReadCase{u"Option", u"", u"<default>"}));

TEST(IniFile, ReadsIntegersLikeTheProfileFunctions) {
    const IniFile ini(dataFile(QStringLiteral("windows_rules.ini")));
    EXPECT_EQ(ini.readInteger(u"Station", u"dbtype", 1), 2);   // "2x": the leading digits
    EXPECT_EQ(ini.readInteger(u"Station", u"username", 5), 0); // no digits at all
    EXPECT_EQ(ini.readInteger(u"Option", u"Empty", 9), 9);     // empty: the default
    EXPECT_EQ(ini.readInteger(u"Station", u"wid", 4), 4);      // missing
}

struct IntCase {
    const char16_t* text;
    int expected;
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << QString::fromUtf16(c.text).toStdString();
}

class ProfileInteger : public testing::TestWithParam<IntCase> {};

TEST_P(ProfileInteger, Converts) {
    EXPECT_EQ(qv::profileInteger(QString::fromUtf16(GetParam().text), -99), GetParam().expected)
        << QString::fromUtf16(GetParam().text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileInteger,
                         testing::Values(IntCase{u"2", 2}, IntCase{u"", -99}, IntCase{u"\"\"", -99},
                                         IntCase{u"\"5\"", 5}, IntCase{u"'5'", 5}, IntCase{u"\"5", 0},
                                         IntCase{u"-1", -1}, IntCase{u"+7", 7}, IntCase{u" \t 12", 12},
                                         IntCase{u"12abc", 12}, IntCase{u"abc", 0}, IntCase{u"2.9", 2},
                                         IntCase{u"0x1F", 31}, IntCase{u"0X1F", 0}, IntCase{u"0o17", 15},
                                         IntCase{u"0b101", 5}, IntCase{u"0bad", 0}, IntCase{u"007", 7},
                                         IntCase{u"- 3", 0}, IntCase{u"4294967297", 1},
                                         IntCase{u"2147483648", -2147483647 - 1}, IntCase{u"-0x10", -16},
                                         // Only the first 29 characters count.
                                         IntCase{u"0000000000000000000000000001234", 12}));

TEST(IniFile, DecodesGbkWhenNotUtf8) {
    const IniFile gbk(dataFile(QStringLiteral("gbk.ini")));
    EXPECT_EQ(gbk.encoding(), IniFile::Encoding::Gbk);
    EXPECT_EQ(gbk.readString(u"Station", u"WName"), QStringLiteral("财务室"));

    const IniFile utf8(dataFile(QStringLiteral("crlf.ini")));
    EXPECT_EQ(utf8.encoding(), IniFile::Encoding::Utf8);
    EXPECT_EQ(utf8.readString(u"Option", u"Product"), QStringLiteral("Vemra合同"));

    const IniFile bom(dataFile(QStringLiteral("bom_duplicates.ini")));
    EXPECT_EQ(bom.readString(u"Option", u"LastLoginUser"), QStringLiteral("first"));
}

TEST(IniFile, MissingFileReadsDefaults) {
    QTemporaryDir dir;
    const IniFile ini(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_FALSE(ini.exists());
    EXPECT_TRUE(ini.errorString().isEmpty());
    EXPECT_EQ(ini.readString(u"Station", u"WName", QStringLiteral("无")), QStringLiteral("无"));
    EXPECT_EQ(ini.readInteger(u"Station", u"dbtype", 1), 1);
}

// ---- writing: golden files

struct Write {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
};

struct GoldenCase {
    const char* file;
    std::vector<Write> writes;
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.file;
}

class IniGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(IniGolden, ChangesOnlyTheWrittenLines) {
    const GoldenCase& c = GetParam();
    IniCopy copy(QString::fromLatin1(c.file) + u".ini");
    IniFile ini(copy.path());
    const IniFile::Encoding encoding = ini.encoding();
    for (const Write& w : c.writes) {
        ASSERT_TRUE(ini.writeString(QString::fromUtf16(w.section), QString::fromUtf16(w.key),
                                    QString::fromUtf16(w.value)))
            << ini.errorString().toStdString();
    }
    EXPECT_EQ(copy.bytes(), readBytes(dataFile(QString::fromLatin1(c.file) + u".expected.ini")));

    // What was written reads back, also from a fresh reader, in the same encoding.
    const IniFile fresh(copy.path());
    EXPECT_EQ(fresh.encoding(), encoding);
    for (const IniFile* reader : {static_cast<const IniFile*>(&ini), &fresh})
        for (const Write& w : c.writes)
            EXPECT_EQ(reader->readString(QString::fromUtf16(w.section), QString::fromUtf16(w.key)),
                      QString::fromUtf16(w.value));
}

INSTANTIATE_TEST_SUITE_P(
    Files, IniGolden,
    testing::Values(
        // CRLF kept; a key rewritten in place keeps its spelling and spacing; a
        // new key goes after the section's last key, before its blank line and
        // the next section's comment; a new section at the end of a file without
        // a final line end.
        GoldenCase{"crlf",
                   {{u"option", u"lastloginuser", u"张三"},
                    {u"Station", u"wid", u"3"},
                    {u"Backup", u"AutobackDBDir", u"D:\\备份\\db"}}},
        // GBK stays GBK.
        GoldenCase{"gbk", {{u"Station", u"WName", u"销售部"}, {u"Option", u"Caption", u"合同管理"}}},
        // The BOM stays; of case-variant duplicates only the first key and the
        // first section are written.
        GoldenCase{"bom_duplicates", {{u"Option", u"LASTLOGINUSER", u"new"}, {u"option", u"Tel", u"456"}}}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.file); });

TEST(IniFile, ValuesRoundTripAsPlainText) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("values.ini"));
    const QStringList values{QStringLiteral("q83vEa+Lk/Y="),
                             QStringLiteral("ab=="),
                             QStringLiteral("C:\\Program Files\\Vemra\\"),
                             QStringLiteral("a,b,\"c\""),
                             QStringLiteral("x=y=z"),
                             QStringLiteral(";not a comment"),
                             QStringLiteral("[not a section]"),
                             QStringLiteral("'single'"),
                             QString(),
                             QStringLiteral("合同 管理")};
    IniFile ini(path);
    for (int i = 0; i < values.size(); ++i)
        ASSERT_TRUE(ini.writeString(u"Values", QStringLiteral("k%1").arg(i), values[i]));
    const IniFile fresh(path);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(fresh.readString(u"Values", QStringLiteral("k%1").arg(i), QStringLiteral("<missing>")),
                  values[i]);
}

TEST(IniFile, NewFileIsUtf8WithLineFeeds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString(u"Server", u"nameorip", QStringLiteral("db1")));
    ASSERT_TRUE(ini.writeInteger(u"Server", u"dbtype", 2));
    ASSERT_TRUE(ini.writeString(u"Option", u"Product", QStringLiteral("合同")));
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(readBytes(path), QByteArray("[Server]\nnameorip=db1\ndbtype=2\n[Option]\nProduct=") +
                                   QStringLiteral("合同").toUtf8() + "\n");
}

TEST(IniFile, WriteRereadsTheFileFirst) {
    // Two writers of one file, as the backup window and the start-up object are:
    // neither loses what the other wrote.
    IniCopy copy(QStringLiteral("crlf.ini"));
    IniFile a(copy.path());
    IniFile b(copy.path());
    ASSERT_TRUE(a.writeString(u"Option", u"AutobackDBDir", QStringLiteral("/backup")));
    ASSERT_TRUE(b.writeString(u"Option", u"LastLoginUser", QStringLiteral("lee")));
    const IniFile fresh(copy.path());
    EXPECT_EQ(fresh.readString(u"Option", u"AutobackDBDir"), QStringLiteral("/backup"));
    EXPECT_EQ(fresh.readString(u"Option", u"LastLoginUser"), QStringLiteral("lee"));
}

// ---- writing: refusals and failures leave the file as it was

TEST(IniFile, RefusesWhatWouldNotReadBack) {
    IniCopy copy(QStringLiteral("crlf.ini"));
    const QByteArray before = copy.bytes();
    IniFile ini(copy.path());
    const std::vector<Write> refused{
        {u"", u"k", u"v"},         {u"  ", u"k", u"v"},        {u"Option", u"", u"v"},
        {u"Option", u"a=b", u"v"}, {u"Option", u"[k]", u"v"},  {u"Option", u";k", u"v"},
        {u"Op\ntion", u"k", u"v"}, {u"Option", u"k\rx", u"v"}, {u"Option", u"k", u"line1\nline2"},
    };
    for (const Write& w : refused)
        EXPECT_FALSE(ini.writeString(QString::fromUtf16(w.section), QString::fromUtf16(w.key),
                                     QString::fromUtf16(w.value)))
            << QString::fromUtf16(w.key).toStdString();
    EXPECT_EQ(copy.bytes(), before);
}

TEST(IniFile, GbkFileRefusesCharactersGbkCannotHold) {
    IniCopy copy(QStringLiteral("gbk.ini"));
    const QByteArray before = copy.bytes();
    IniFile ini(copy.path());
    EXPECT_FALSE(ini.writeString(u"Station", u"WName", QStringLiteral("财务 \U0001F600")));
    EXPECT_EQ(copy.bytes(), before);
    EXPECT_EQ(ini.readString(u"Station", u"WName"), QStringLiteral("财务室"));
}

TEST(IniFile, WriteIntoMissingFolderFails) {
    QTemporaryDir dir;
    writeBytes(dir.filePath(QStringLiteral("plain")), "x");
    // A folder that is a file cannot be written into, not even by root.
    IniFile ini(dir.filePath(QStringLiteral("plain/sub/QV_Desktop.ini")));
    EXPECT_FALSE(ini.writeString(u"Option", u"LastLoginUser", QStringLiteral("lee")));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString(u"Option", u"LastLoginUser", QStringLiteral("<none>")),
              QStringLiteral("<none>"));
}

namespace {
// Limits the size of files this process may write, so that a write fails for
// real (as on a full disk), whoever runs the test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};
} // namespace

TEST(IniFile, FailedWriteKeepsTheOldFile) {
    IniCopy copy(QStringLiteral("crlf.ini"));
    const QByteArray before = copy.bytes();
    IniFile ini(copy.path());
    bool written = true;
    {
        FileSizeLimit limit(before.size() + 8);
        written =
            ini.writeString(u"Option", u"AutobackDBDir", QStringLiteral("/a/rather/long/backup/folder"));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(copy.bytes(), before);
    EXPECT_EQ(ini.readString(u"Option", u"AutobackDBDir", QStringLiteral("<none>")),
              QStringLiteral("<none>"));
    EXPECT_EQ(QDir(QFileInfo(copy.path()).path()).entryList(QDir::Files).size(), 1)
        << "a temporary file was left";
}

TEST(IniFile, UnreadableFileIsReported) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("folder.ini"));
    QDir().mkpath(path);
    IniFile ini(path);
    EXPECT_TRUE(ini.exists());
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_FALSE(ini.writeString(u"Option", u"LastLoginUser", QStringLiteral("lee")));
}

// The settings file holds the database password: whoever else uses the
// machine must not read it, whether the program made the file or found it.
TEST(IniFile, WrittenFilesAreReadableByTheirOwnerOnly) {
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("made.ini"));
    ASSERT_TRUE(IniFile(made).writeString(u"Station", u"password", QStringLiteral("q83vEa+Lk/Y=")));
    const QString shipped = dir.filePath(QStringLiteral("shipped.ini"));
    {
        QFile f(shipped);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Station]\nnameorip=db1\n");
    }
    ASSERT_TRUE(QFile::setPermissions(shipped, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                   QFile::ReadOther));
    ASSERT_TRUE(IniFile(shipped).writeString(u"Station", u"password", QStringLiteral("q83vEa+Lk/Y=")));
    for (const QString& path : {made, shipped}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::WriteOwner);
    }
}
