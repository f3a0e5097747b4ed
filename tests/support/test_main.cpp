// Test entry: an offscreen QApplication, the registry store kept out of the
// real home, and the scripted service installed so that no test opens a modal
// window, reads the real clock or sleeps.
#include "core/ui/services.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The embedded databases the tests make live in the temporary folder, where
// every commit waits for the disk. In memory the same statements and syncs
// run without the wait, and a killed process leaves the same files behind.
// A TMPDIR set by the caller wins.
void keepTemporaryFilesInMemory() {
    if (qEnvironmentVariableIsSet("TMPDIR")) return;
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    if (!shm.isDir() || !shm.isWritable()) return;
    // A container's small /dev/shm would fill up: the disk then.
    if (QStorageInfo(shm.filePath()).bytesAvailable() < (qint64(2) << 30)) return;
    const QString dir = QStringLiteral("/dev/shm/vemra-tests-%1").arg(::getuid());
    if (QDir().mkpath(dir)) qputenv("TMPDIR", QFile::encodeName(dir));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    keepTemporaryFilesInMemory();
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Brennic"));
    QApplication app(argc, argv);
    qv::installServices(std::make_unique<qv::ScriptedServices>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
