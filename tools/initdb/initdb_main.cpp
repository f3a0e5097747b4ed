// Build tool: qvinitdb <program folder>. Makes Console/inidb/qvipact.db of the
// program folder when it is absent, headless; exits 1 (and leaves no file)
// when a step fails.
#include "app/initdb.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvinitdb <program folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QStringList messages;
    const qv::ShippedDatabase result = qv::createShippedDatabase(folder, messages);
    FILE* out = result == qv::ShippedDatabase::Failed ? stderr : stdout;
    for (const QString& m : messages)
        std::fprintf(out, "%s\n", m.toUtf8().constData());
    switch (result) {
    case qv::ShippedDatabase::Present:
        return 0;
    case qv::ShippedDatabase::Created:
        std::printf("created %s/Console/inidb/qvipact.db\n", folder.toUtf8().constData());
        return 0;
    case qv::ShippedDatabase::Failed:
        std::fprintf(stderr, "qvinitdb: the database of %s was not created\n", folder.toUtf8().constData());
        return 1;
    }
    return 1;
}
