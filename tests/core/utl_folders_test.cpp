/*
 * Tests folder selection and the two deletion helpers on real folder trees. SelectFolder is
 * checked through scripted services that record each request. DeleteTree and PruneDatedFolders run
 * on trees that the FolderTree fixture builds in a temporary folder. The fixture opens every
 * folder it makes to all users and locks chosen ones read-only. The failure tests then delete as
 * an unprivileged user inside a Restricted scope, so a locked folder really resists, and they skip
 * when the machine still allows writing there.
 */
#include "core/utl_public.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// A folder tree in which one folder's content cannot be deleted. Folders are
// open to everyone except the locked one (read-only). Tests run as root in CI,
// where permissions would not stop a deletion, so while a Restricted guard lives
// file-system checks run as "nobody" (setfsuid also drops the file capabilities).
class FolderTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path();
        open(root_);
    }

    // Runs before tmp_ is destroyed; without owner write rights, the locked folder's contents
    // could not be removed along with the temporary folder.
    void TearDown() override {
        for (const QString& dir : locked_)
            QFile::setPermissions(dir,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path(const QString& rel) const { return root_ + QLatin1Char('/') + rel; }
    // QFileInfo::exists follows links and reports false for a dangling one, so the link itself is
    // checked too.
    bool exists(const QString& rel) const {
        return QFileInfo::exists(path(rel)) || QFileInfo(path(rel)).isSymLink();
    }

    // Every level is opened after mkpath, not only the last, so the unprivileged user can delete
    // entries at any depth.
    void dir(const QString& rel) {
        ASSERT_TRUE(QDir().mkpath(path(rel)));
        QString part;
        for (const QString& name : rel.split(QLatin1Char('/'))) {
            part += (part.isEmpty() ? QString() : QStringLiteral("/")) + name;
            open(path(part));
        }
    }
    void file(const QString& rel) {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Read and execute but no write: entries can be listed and entered but not added or removed.
    void lock(const QString& rel) {
        locked_ << path(rel);
        ASSERT_TRUE(QFile::setPermissions(path(rel), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                         QFileDevice::ReadOther | QFileDevice::ExeOther));
    }

    // Drops the right to delete from read-only folders for its lifetime.
    using Restricted = qvtest::AsNobody;

    // True when a file can still be created in the locked folder: then this
    // machine gives no way to make a deletion fail.
    bool lockIneffective(const QString& rel) const {
        // The probe is removed again when it succeeds, so the check leaves nothing for the
        // deletion to face; failing to open it proves the lock holds.
        QFile probe(path(rel + QStringLiteral("/probe")));
        if (!probe.open(QIODevice::WriteOnly)) return false;
        probe.close();
        probe.remove();
        return true;
    }

    QString root_;

private:
    // 0x7777 sets every read, write and execute flag that Qt defines for owner, user, group and
    // others.
    static void open(const QString& p) { QFile::setPermissions(p, QFileDevice::Permissions(0x7777)); }

    QTemporaryDir tmp_;
    QStringList locked_;
};

} // namespace

TEST(Folders, SelectFolderAsksWithItsCaption) {
    ScopedScriptedServices fake;
    // With one queued answer, the first call returns it; the second finds none and returns an
    // empty string, as a cancelled dialog would.
    fake->fileAnswers = {QStringLiteral("/srv/backup")};
    EXPECT_EQ(SelectFolder(), QStringLiteral("/srv/backup"));
    EXPECT_EQ(SelectFolder(), QString()); // cancelled
    ASSERT_EQ(fake->fileRequests.size(), 2);
    EXPECT_EQ(fake->fileRequests.first().caption, QStringLiteral("请选择路径:"));
    EXPECT_TRUE(fake->fileRequests.first().showFiles);
}

TEST_F(FolderTree, DeleteTreeRemovesEverythingButNeverFollowsLinks) {
    dir(QStringLiteral("t/a/b/c"));
    dir(QStringLiteral("t/.hidden"));
    file(QStringLiteral("t/x.txt"));
    file(QStringLiteral("t/.dot"));
    file(QStringLiteral("t/a/b/c/deep.bin"));
    file(QStringLiteral("t/.hidden/h"));
    dir(QStringLiteral("outside"));
    file(QStringLiteral("outside/keep.txt"));
    // One link inside the tree points outside it, and another points at nothing. Deleting the tree
    // must remove both links while outside/keep.txt survives.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("t/a/link"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone")), path(QStringLiteral("t/broken"))));

    DeleteTree(path(QStringLiteral("t")));

    EXPECT_FALSE(exists(QStringLiteral("t")));
    EXPECT_TRUE(exists(QStringLiteral("outside/keep.txt")));

    // A link handed over directly goes, its target stays.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("l"))));
    DeleteTree(path(QStringLiteral("l")));
    EXPECT_FALSE(exists(QStringLiteral("l")));
    EXPECT_TRUE(exists(QStringLiteral("outside/keep.txt")));
}

TEST_F(FolderTree, DeleteTreeGoesOnPastWhatCannotBeDeleted) {
    dir(QStringLiteral("t/a"));
    dir(QStringLiteral("t/locked"));
    dir(QStringLiteral("t/z/zz"));
    file(QStringLiteral("t/a/f"));
    file(QStringLiteral("t/locked/keep"));
    file(QStringLiteral("t/m.txt"));
    file(QStringLiteral("t/z/zz/f"));
    lock(QStringLiteral("t/locked"));
    {
        // The scope ends before the checks, so they run with normal rights.
        Restricted restricted;
        if (lockIneffective(QStringLiteral("t/locked"))) GTEST_SKIP() << "cannot make a deletion fail here";
        DeleteTree(path(QStringLiteral("t")));
    }
    // Folders sorting both before and after the locked one are gone, so the deletion carried on
    // past the failure; t stays because it is not empty.
    EXPECT_TRUE(exists(QStringLiteral("t/locked/keep")));
    EXPECT_FALSE(exists(QStringLiteral("t/a")));
    EXPECT_FALSE(exists(QStringLiteral("t/m.txt")));
    EXPECT_FALSE(exists(QStringLiteral("t/z")));
    EXPECT_TRUE(exists(QStringLiteral("t")));
}

TEST_F(FolderTree, PruneDeletesDatedFoldersBelowTheLimit) {
    // Only dated folders before the limit go; "old" stays, and so does "2024-13-01", with its
    // month 13.
    const QStringList folders = {"2023-12-31", "2024-01-09", "2024-01-10", "2024-02-01", "old", "2024-13-01"};
    for (const QString& f : folders) {
        dir(QStringLiteral("bak/") + f);
        file(QStringLiteral("bak/") + f + QStringLiteral("/qvipact(") + f + QStringLiteral("_14-05-09)"));
    }
    file(QStringLiteral("bak/2024-01-01")); // a file, not a folder

    PruneDatedFolders(path(QStringLiteral("bak")), QStringLiteral("2024-01-10"));

    EXPECT_FALSE(exists(QStringLiteral("bak/2023-12-31")));
    EXPECT_FALSE(exists(QStringLiteral("bak/2024-01-09")));
    EXPECT_TRUE(exists(QStringLiteral("bak/2024-01-10")));
    EXPECT_TRUE(exists(QStringLiteral("bak/2024-02-01")));
    EXPECT_TRUE(exists(QStringLiteral("bak/old")));
    EXPECT_TRUE(exists(QStringLiteral("bak/2024-13-01")));
    EXPECT_TRUE(exists(QStringLiteral("bak/2024-01-01")));

    // The limit itself is kept.
    dir(QStringLiteral("bak/2024-01-09"));
    // A trailing slash on the folder path works as well.
    PruneDatedFolders(path(QStringLiteral("bak/")), QStringLiteral("2024-01-09"));
    EXPECT_TRUE(exists(QStringLiteral("bak/2024-01-09")));
}

TEST_F(FolderTree, PruneGoesOnPastAFolderThatCannotBeDeleted) {
    dir(QStringLiteral("bak/2024-01-01/locked"));
    file(QStringLiteral("bak/2024-01-01/locked/keep"));
    file(QStringLiteral("bak/2024-01-01/other"));
    dir(QStringLiteral("bak/2024-01-02"));
    file(QStringLiteral("bak/2024-01-02/qvipact(2024-01-02_10-00-00)"));
    lock(QStringLiteral("bak/2024-01-01/locked"));
    {
        Restricted restricted;
        if (lockIneffective(QStringLiteral("bak/2024-01-01/locked")))
            GTEST_SKIP() << "cannot make a deletion fail here";
        PruneDatedFolders(path(QStringLiteral("bak")), QStringLiteral("2025-01-01"));
    }
    // Inside the folder that could not be removed, the deletable file still went, and the later
    // dated folder was pruned too.
    EXPECT_TRUE(exists(QStringLiteral("bak/2024-01-01/locked/keep")));
    EXPECT_FALSE(exists(QStringLiteral("bak/2024-01-01/other")));
    EXPECT_FALSE(exists(QStringLiteral("bak/2024-01-02")));
}
