#include "core/services.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brennic"));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);
    QFont font(QStringLiteral("Noto Sans CJK SC"), 9);
    app.setFont(font);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Vemra合同管理"));
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
