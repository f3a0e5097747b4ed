/*
 * Tests the register against stores the test controls. A factory hands the register one QSettings
 * per product key, pointed into a temporary folder. A custom QSettings format can be made to fail
 * its writes on demand. Parameterised cases run every setter through four checks: the round trip,
 * the empty key, an unwritable location and a failed save. Further tests check that Open loads the
 * console values, rejects a value that is not text, copies through Assign, and use the native
 * per-key layout.
 */
#include "core/files/G_Register.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A store in a temporary folder laid out as the native one: Brennic.conf for
// the empty product key, Brennic/<key>.conf for the others.
class TempStore {
public:
    // The empty key maps to a single top-level file, and every other key to its own file in a
    // subfolder. This mirrors the native layout checked in the last test.
    QString fileOf(const QString& key) const {
        return dir_.path() +
               (key.isEmpty() ? QStringLiteral("/Brennic.conf") : u"/Brennic/" + key + u".conf");
    }
    // The factory captures this, so the store must outlive every register built from it. Each call
    // opens a fresh QSettings on the key's file.
    TQvRegister::SettingsFactory factory() const {
        return [this](const QString& key) {
            return std::make_unique<QSettings>(fileOf(key), QSettings::NativeFormat);
        };
    }
    // A separate QSettings reads what reached the file, independently of the register's own
    // objects.
    QVariant stored(const QString& key, const QString& path) const {
        return QSettings(fileOf(key), QSettings::NativeFormat).value(path);
    }
    void put(const QString& key, const QString& path, const QVariant& value) const {
        QSettings s(fileOf(key), QSettings::NativeFormat);
        s.setValue(path, value);
        // sync writes the value out before a register opens the same file.
        s.sync();
    }
    // Lists both files and folders, so even an empty subfolder created by Open would show up.
    QStringList files() const {
        QStringList all;
        for (const QString& f : QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            all << f;
        return all;
    }

private:
    QTemporaryDir dir_;
};

// One setter under test: its name for the test name, the group/value path in the store, a setter
// that reports success, and the matching getter.
struct SetterCase {
    const char* name;
    const char* path; // group/value name in the store
    std::function<bool(TQvRegister&, const QString&)> set;
    std::function<QString(const TQvRegister&)> get;
};

// Built once on first use. ValuesIn copies the cases into the suite.
const std::vector<SetterCase>& setterCases() {
    static const std::vector<SetterCase> cases{
        {"InstallPath", "Console/InstallPath",
         [](TQvRegister& r, const QString& v) { return r.Console()->SetInstallPath(v); },
         [](const TQvRegister& r) { return r.Console()->GetInstallPath(); }},
        {"Caption", "Console/Caption",
         [](TQvRegister& r, const QString& v) { return r.Console()->SetCaption(v); },
         [](const TQvRegister& r) { return r.Console()->GetCaption(); }},
        {"CopyRight", "Console/CopyRight",
         [](TQvRegister& r, const QString& v) { return r.Console()->SetCopyRight(v); },
         [](const TQvRegister& r) { return r.Console()->GetCopyRight(); }},
        {"DBType", "Console/DBType",
         [](TQvRegister& r, const QString& v) { return r.Console()->SetDBType(v); },
         [](const TQvRegister& r) { return r.Console()->GetDBType(); }},
        {"RemoteHost", "Desktop/RemoteHost",
         [](TQvRegister& r, const QString& v) { return r.Desktop()->SetRemoteHost(v); },
         [](const TQvRegister& r) { return r.Desktop()->GetRemoteHost(); }},
        {"LoginName", "Desktop/LoginName",
         [](TQvRegister& r, const QString& v) { return r.Desktop()->SetLoginName(v); },
         [](const TQvRegister& r) { return r.Desktop()->GetLoginName(); }},
        {"BackGround", "Desktop/Common/BackGround",
         [](TQvRegister& r, const QString& v) { return r.Desktop()->Common()->SetBackGround(v); },
         [](const TQvRegister& r) { return r.Desktop()->Common()->GetBackGround(); }},
    };
    return cases;
}

// Makes gtest print a case by its name rather than by its raw bytes.
void PrintTo(const SetterCase& c, std::ostream* os) {
    *os << c.name;
}

class RegisterSetter : public testing::TestWithParam<SetterCase> {};

// A QSettings format whose writes can be made to fail, for a failure on a file
// that exists and has been read.
bool g_failWrites = false;

// An empty device reads as an empty map, so a file that does not yet exist loads cleanly.
// Otherwise the whole map is read with QDataStream, and a stream error counts as a failed read.
bool readMap(QIODevice& device, QSettings::SettingsMap& map) {
    if (device.size() == 0) return true;
    QDataStream in(&device);
    in >> map;
    return in.status() == QDataStream::Ok;
}

bool writeMap(QIODevice& device, const QSettings::SettingsMap& map) {
    // Returning false makes QSettings treat the save as failed, leaving the file untouched.
    if (g_failWrites) return false;
    QDataStream out(&device);
    out << map;
    return true;
}

QSettings::Format failingFormat() {
    // Registered only once through the static. Each call to registerFormat would register another
    // format.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("qvfail"), readMap, writeMap);
    return format;
}

} // namespace

// Open reports false when nothing is stored, yet keeps the product key and creates no file. The
// value mixes non-ASCII text, a backslash, a comma, an equals sign and quotes, and it must
// round-trip exactly.
TEST_P(RegisterSetter, WritesTheStoreAndKeepsTheText) {
    const SetterCase& c = GetParam();
    TempStore store;
    TQvRegister reg(store.factory());
    EXPECT_FALSE(reg.Open(QStringLiteral("qvipact"))) << "nothing stored yet";
    EXPECT_EQ(reg.GetProductKey(), QStringLiteral("qvipact"));
    EXPECT_TRUE(store.files().isEmpty()) << "opening creates nothing";

    ASSERT_TRUE(c.set(reg, QStringLiteral("甲 C:\\a,b=\"c\"")));
    EXPECT_EQ(c.get(reg), QStringLiteral("甲 C:\\a,b=\"c\""));
    EXPECT_EQ(store.stored(QStringLiteral("qvipact"), QString::fromLatin1(c.path)).toString(),
              QStringLiteral("甲 C:\\a,b=\"c\""));
    ASSERT_TRUE(c.set(reg, QString()));
    EXPECT_EQ(c.get(reg), QString());
    // An empty text is stored as an empty string, not removed, so the stored value is a valid
    // QVariant holding "".
    EXPECT_EQ(store.stored(QStringLiteral("qvipact"), QString::fromLatin1(c.path)), QVariant(QString()));
}

// Writing under the empty key touches only the top-level file and never the product's file.
TEST_P(RegisterSetter, EmptyProductKeyIsAStoreOfItsOwn) {
    const SetterCase& c = GetParam();
    TempStore store;
    TQvRegister reg(store.factory());
    EXPECT_FALSE(reg.Open(QString()));
    ASSERT_TRUE(c.set(reg, QStringLiteral("v")));
    EXPECT_EQ(c.get(reg), QStringLiteral("v"));
    EXPECT_EQ(store.stored(QString(), QString::fromLatin1(c.path)).toString(), QStringLiteral("v"));
    EXPECT_FALSE(QFile::exists(store.fileOf(QStringLiteral("qvipact"))));
}

// The test turns on the broken path only after the first write. This relies on the register asking
// the factory for settings again on the second write.
TEST_P(RegisterSetter, UnwritableStoreChangesNothing) {
    const SetterCase& c = GetParam();
    QTemporaryDir dir;
    {
        QFile plain(dir.filePath(QStringLiteral("plain")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    bool broken = false;
    // Below a plain file no folder can be made, not even by root.
    TQvRegister reg([&](const QString& key) {
        return std::make_unique<QSettings>(
            dir.filePath(broken ? QStringLiteral("plain/Brennic/x.conf") : QStringLiteral("Brennic/x.conf")),
            QSettings::NativeFormat);
    });
    // The first write succeeds and creates the subfolder in the plain location.
    ASSERT_TRUE(c.set(reg, QStringLiteral("old")));
    broken = true;
    // A failed save makes the setter return false, and the getter still returns the old text. No
    // file appears below the plain file.
    EXPECT_FALSE(c.set(reg, QStringLiteral("new")));
    EXPECT_EQ(c.get(reg), QStringLiteral("old"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("plain/Brennic/x.conf"))));
}

// Unlike the previous test, the file exists and has been read when its save fails.
TEST_P(RegisterSetter, FailedSaveOfAnExistingFileChangesNothing) {
    const SetterCase& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.qvfail"));
    const QString path = QString::fromLatin1(c.path);
    TQvRegister reg([&](const QString&) { return std::make_unique<QSettings>(file, failingFormat()); });
    ASSERT_TRUE(c.set(reg, QStringLiteral("old")));

    g_failWrites = true;
    const bool written = c.set(reg, QStringLiteral("new"));
    // QSettings caches what it failed to save; a later reader must not see it.
    const QVariant seenWhileFailing = QSettings(file, failingFormat()).value(path);
    g_failWrites = false;

    EXPECT_FALSE(written);
    EXPECT_EQ(c.get(reg), QStringLiteral("old"));
    // A second reader in the same process still sees the old text while writes fail.
    EXPECT_EQ(seenWhileFailing.toString(), QStringLiteral("old"));
    // Nor may the next successful save write it.
    {
        // A successful save of an unrelated key afterwards must not carry the failed value to
        // disk. The raw map read back proves it.
        QSettings later(file, failingFormat());
        later.setValue(QStringLiteral("Other/Key"), 1);
        later.sync();
        ASSERT_EQ(later.status(), QSettings::NoError);
    }
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    QSettings::SettingsMap onDisk;
    ASSERT_TRUE(readMap(raw, onDisk));
    EXPECT_EQ(onDisk.value(path).toString(), QStringLiteral("old"));
}

// Names each instance after its case, so failures read as
// Values/RegisterSetter.WritesTheStoreAndKeepsTheText/Caption and so on.
INSTANTIATE_TEST_SUITE_P(Values, RegisterSetter, testing::ValuesIn(setterCases()),
                         [](const testing::TestParamInfo<SetterCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {
// The eleven console value names, in the same order in which consoleTexts returns the getters.
const QStringList kConsoleNames{
    QStringLiteral("InstallPath"),  QStringLiteral("DBconnStr"),     QStringLiteral("DBType"),
    QStringLiteral("SqlDBconnStr"), QStringLiteral("DBConnPW"),      QStringLiteral("AccessDBConnPw"),
    QStringLiteral("Caption"),      QStringLiteral("Http"),          QStringLiteral("Email"),
    QStringLiteral("CopyRight"),    QStringLiteral("Administrator"),
};

QStringList consoleTexts(const TConsole& c) {
    return {c.GetInstallPath(), c.GetDBconnStr(),      c.GetDBType(),       c.GetSqlDBconnStr(),
            c.GetDBConnPW(),    c.GetAccessDBConnPw(), c.GetCaption(),      c.GetHttp(),
            c.GetEmail(),       c.GetCopyRight(),      c.GetAdministrator()};
}
} // namespace

// Values 0 to 9 are stored as "<name>=值<i>". Administrator is left out and must read back empty.
// Open returns true because the store has content.
TEST(TQvRegister, OpenLoadsTheConsoleValues) {
    TempStore store;
    QStringList expected;
    // Every value but the last is stored; a missing one reads as empty text.
    for (int i = 0; i < kConsoleNames.size() - 1; ++i) {
        expected << kConsoleNames[i] + u"=值" + QString::number(i);
        store.put(QStringLiteral("qvipact"), u"Console/" + kConsoleNames[i], expected.last());
    }
    expected << QString();

    TQvRegister reg(store.factory());
    ASSERT_TRUE(reg.Open(QStringLiteral("qvipact")));
    EXPECT_EQ(consoleTexts(*reg.Console()), expected);
}

// The product store has only a Desktop value, and the empty key's store has Console/Http. Open
// still returns true. Neither Open nor a later Read may change the console texts, not even the
// Caption set beforehand, and Http is not taken from the empty key's store.
TEST(TQvRegister, MissingConsoleGroupLeavesTheTexts) {
    TempStore store;
    store.put(QStringLiteral("qvipact"), QStringLiteral("Desktop/LoginName"), QStringLiteral("admin"));
    store.put(QString(), QStringLiteral("Console/Http"), QStringLiteral("organisation-wide"));
    TQvRegister reg(store.factory());
    ASSERT_TRUE(reg.Console()->SetCaption(QStringLiteral("kept")));
    const QStringList before = consoleTexts(*reg.Console());

    EXPECT_TRUE(reg.Open(QStringLiteral("qvipact")));
    EXPECT_EQ(consoleTexts(*reg.Console()), before);
    reg.Console()->Read();
    EXPECT_EQ(consoleTexts(*reg.Console()), before);
}

// DBType holds a string list rather than text, so Open throws ERegistryException. InstallPath,
// although valid, stays empty as well: nothing is loaded partly.
TEST(TQvRegister, ValueThatIsNotTextIsAnErrorAndChangesNothing) {
    TempStore store;
    store.put(QStringLiteral("qvipact"), QStringLiteral("Console/InstallPath"), QStringLiteral("/opt/qv"));
    store.put(QStringLiteral("qvipact"), QStringLiteral("Console/DBType"),
              QStringList{QStringLiteral("SQL"), QStringLiteral("Access")});
    TQvRegister reg(store.factory());
    EXPECT_THROW(reg.Open(QStringLiteral("qvipact")), ERegistryException);
    EXPECT_EQ(reg.Console()->GetInstallPath(), QString());
    EXPECT_EQ(reg.Console()->GetDBType(), QString());
}

// Assign goes through the setters, so the values land in store "b" as well as in memory.
TEST(TQvRegister, AssignCopiesThroughTheSetters) {
    TempStore store;
    TQvRegister from(store.factory());
    from.Open(QStringLiteral("a"));
    from.Console()->SetInstallPath(QStringLiteral("/opt/a"));
    from.Console()->SetCaption(QStringLiteral("甲"));
    from.Console()->SetCopyRight(QStringLiteral("(c)"));
    from.Console()->SetDBType(QStringLiteral("SQL"));
    from.Desktop()->Common()->SetBackGround(QStringLiteral("blue"));

    TQvRegister to(store.factory());
    to.Open(QStringLiteral("b"));
    to.Console()->Assign(*from.Console());
    to.Desktop()->Common()->Assign(*from.Desktop()->Common());

    EXPECT_EQ(to.Console()->GetInstallPath(), QStringLiteral("/opt/a"));
    EXPECT_EQ(to.Console()->GetCaption(), QStringLiteral("甲"));
    EXPECT_EQ(to.Console()->GetCopyRight(), QStringLiteral("(c)"));
    EXPECT_EQ(to.Console()->GetDBType(), QString()) << "the database kind is not copied";
    EXPECT_EQ(to.Desktop()->Common()->GetBackGround(), QStringLiteral("blue"));
    EXPECT_EQ(store.stored(QStringLiteral("b"), QStringLiteral("Console/Caption")).toString(),
              QStringLiteral("甲"));
    EXPECT_EQ(store.stored(QStringLiteral("b"), QStringLiteral("Desktop/Common/BackGround")).toString(),
              QStringLiteral("blue"));
    // The database kind is neither copied nor written: the key is absent from store "b".
    EXPECT_FALSE(store.stored(QStringLiteral("b"), QStringLiteral("Console/DBType")).isValid());
}

// Requires Qt's test mode, so the config location is a test folder rather than the user's real
// one. nativeSettings puts each key's file under that location.
TEST(TQvRegister, NativeStoreIsPerProductKeyUnderBrennic) {
    // The user's native store, moved into a temporary folder for this test.
    QTemporaryDir dir;
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_TRUE(QStandardPaths::isTestModeEnabled());
    EXPECT_EQ(TQvRegister::nativeSettings(QStringLiteral("qvipact"))->fileName(),
              configHome + QStringLiteral("/Brennic/qvipact.conf"));
    // Redirects user-scope native settings into the temporary folder. The Restore destructor sets
    // the path back on every exit, including an ASSERT failure.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    struct Restore {
        QString path;
        ~Restore() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path); }
    } restore{configHome};

    // A default-constructed register uses the native store, and with no key opened it writes the
    // top-level file.
    TQvRegister empty;
    ASSERT_TRUE(empty.Desktop()->SetLoginName(QStringLiteral("from the empty key")));
    ASSERT_TRUE(empty.Console()->SetCaption(QStringLiteral("from the empty key")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Brennic.conf"))));

    TQvRegister product;
    // Values saved under the empty key do not make Open succeed for a product key.
    EXPECT_FALSE(product.Open(QStringLiteral("qvipact"))) << "the empty key's values are not the product's";
    ASSERT_TRUE(product.Desktop()->SetRemoteHost(QStringLiteral("db1")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Brennic/qvipact.conf"))));
    // Once the product's file exists, Open succeeds, but Caption stays empty: the empty key's
    // value is never used as a fallback.
    EXPECT_TRUE(product.Open(QStringLiteral("qvipact")));
    EXPECT_EQ(product.Console()->GetCaption(), QString()) << "no fallback to the organisation's values";
}
