// Test entry: an offscreen QApplication, the registry store kept out of the
// real home, and the scripted service installed so that no test opens a modal
// window, reads the real clock or sleeps.
#include "core/services.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Brennic"));
    QApplication app(argc, argv);
    qv::installServices(std::make_unique<qv::ScriptedServices>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
