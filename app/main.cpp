#include "app/QvApplication.h"
#include "app/app_windows.h"
#include "app/programrun.h"
#include "core/records/podarray.h"
#include "report/report_export.h"

#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv)
{
    // Before anything is allocated: a setting of the whole process.
    qv::podarray::setHeapThresholds();
    TQvApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brennic"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vemra合同"));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);
    app.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));

    // Every library that builds program windows makes them known to the launcher here.
    RegisterEveryProgramWindow();
    // The report exports, found by their class names.
    qv::report::RegisterReportExports();

    return RunProgram();
}
