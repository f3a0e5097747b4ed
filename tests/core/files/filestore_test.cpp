// The server file store and the services around it.
#include "core/files/blo_sm_file_open.h"
#include "core/files/blo_sm_file_save.h"
#include "core/files/cio_sm_file.h"
#include "core/files/ufo_QvDbGrid.h"
#include "core/files/ufo_public.h"
#include "core/records/QvParameters.h"
#include "core/sql/dberror.h"
#include "core/ui/services.h"
#include "core/ui/ufo_pgm.h"
#include "core/ui/ufo_windowbag.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FileStore : public ::testing::Test {
protected:
    // The grid folder holds one file with content and one empty file. SvrPath ends in '/', and env
    // is the parameter bag's data that every store call receives.
    void SetUp() override {
        QDir(dir.path()).mkpath(QStringLiteral("Console/RunTimeData/grid"));
        write(QStringLiteral("Console/RunTimeData/grid/grd_a.txt"), QByteArray("<grid>网格</grid>"));
        write(QStringLiteral("Console/RunTimeData/grid/empty.txt"), QByteArray());
        TQvParameters bag;
        bag.SetParam(QStringLiteral("SvrPath"), QString(dir.path() + QLatin1Char('/')));
        env = bag.GetData();
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QVariant env;
    // The scripted services record every message the code shows, so tests can count them through
    // ui->messages.
    qv::ScopedScriptedServices ui;
    int errCode = 0;
    QString errMsg;
};

TEST_F(FileStore, ReadsExistingFilesEmptyOnesToo) {
    QVariant data;
    // Names are given with backslashes relative to SvrPath, while the files were created with '/',
    // so the store must translate separators.
    ASSERT_TRUE(LoadServerFile(env, QStringLiteral("Console\\RunTimeData\\grid\\grd_a.txt"), data));
    EXPECT_EQ(data.toByteArray(), QByteArray("<grid>网格</grid>"));

    ASSERT_TRUE(LoadServerFile(env, QStringLiteral("Console\\RunTimeData\\grid\\empty.txt"), data));
    EXPECT_EQ(data.metaType().id(), QMetaType::QByteArray);
    EXPECT_TRUE(data.toByteArray().isEmpty());
    EXPECT_FALSE(data.isNull()); // an array without elements, not nothing

    // The stream overload leaves the buffer positioned at 0, so readAll works without a seek.
    QBuffer stream;
    ASSERT_TRUE(LoadServerFile(env, QStringLiteral("Console\\RunTimeData\\grid\\grd_a.txt"), stream));
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(stream.readAll(), QByteArray("<grid>网格</grid>"));
    EXPECT_TRUE(ui->messages.isEmpty());

    // A root given without its separator works the same.
    TQvParameters bag;
    bag.SetParam(QStringLiteral("SvrPath"), dir.path());
    EXPECT_TRUE(LoadServerFile(bag.GetData(), QStringLiteral("Console\\RunTimeData\\grid\\grd_a.txt"), data));
}

// sm_file_open returns 0, clears data, names the file by its relative path in errMsg and shows
// nothing. LoadServerFile shows exactly that text once.
TEST_F(FileStore, AMissingFileIsReportedOnceByItsRelativeName) {
    const QString name = QStringLiteral("Console\\RunTimeData\\grid\\grd_none.txt");
    QVariant data = QStringLiteral("old");
    EXPECT_EQ(sm_file_open(env, name, errCode, errMsg, data), 0);
    EXPECT_EQ(errMsg, QStringLiteral("文件 \"Console\\RunTimeData\\grid\\grd_none.txt\" 不存在!"));
    EXPECT_FALSE(data.isValid());
    EXPECT_TRUE(ui->messages.isEmpty());

    EXPECT_FALSE(LoadServerFile(env, name, data));
    EXPECT_FALSE(data.isValid());
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text, errMsg);
    QBuffer stream;
    EXPECT_FALSE(LoadServerFile(env, name, stream));
    // On failure the stream stays empty.
    EXPECT_EQ(stream.size(), 0);
}

TEST_F(FileStore, SavingReplacesOnlyExistingWritableFiles) {
    const QString grid = QStringLiteral("Console/RunTimeData/grid/grd_a.txt");
    EXPECT_TRUE(
        SaveServerFile(env, QStringLiteral("Console\\RunTimeData\\grid\\grd_a.txt"), QByteArray("new")));
    // The new content is shorter than the old, so this proves the file is truncated, not
    // overwritten in place.
    EXPECT_EQ(read(grid), QByteArray("new")); // replaced whole, nothing of the longer old text left

    // Missing: raises with the full path; neither the file nor its folder appears.
    const QString missingFolder = QStringLiteral("Console\\RunTimeData\\Report\\x.rept");
    try {
        SaveServerFile(env, missingFolder, QByteArray("x"));
        FAIL() << "no exception";
    } catch (const qv::DbError& e) {
        // Saving reports the full path with '/' separators, unlike the relative name used when
        // opening.
        EXPECT_EQ(e.message(), QStringLiteral("文件 \"") + dir.path() +
                                   QStringLiteral("/Console/RunTimeData/Report/x.rept\" 不存在!"));
    }
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("Console/RunTimeData/Report"))).exists());

    // Read-only by its permission bits, also for root.
    QFile::setPermissions(dir.filePath(grid),
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    try {
        // Through the facade, even with its error out-parameters, a read-only file still raises
        // DbError instead of filling errCode and errMsg.
        Tcio_sm_file facade;
        QVariant result;
        facade.SaveFile(env, QStringLiteral("Console\\RunTimeData\\grid\\grd_a.txt"), QByteArray("over"),
                        errCode, errMsg, result);
        FAIL() << "no exception";
    } catch (const qv::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("文件 \"") + dir.filePath(grid) + QStringLiteral("\" 只读!"));
    }
    // The refused save left the earlier content in place.
    EXPECT_EQ(read(grid), QByteArray("new"));
    EXPECT_TRUE(ui->messages.isEmpty()); // raised for the caller's window, not shown by the facade
}

// CallProgram resets the result to an invalid QVariant instead of leaving the old value.
TEST(ProgramHook, CallProgramOpensNothing) {
    QVariant result = QStringLiteral("stale");
    CallProgram(QStringLiteral("合同维护"), QStringLiteral("frm_ht_pact_mtn"), QVariant(), QVariant(),
                result);
    EXPECT_FALSE(result.isValid());
    Tufo_SpecialCode holder; // owns its bag and nothing else
}

} // namespace
