/*
 * Creates the one offscreen application the readers need and writes inputs to files in a temporary
 * folder.
 */
#include "fuzz/fuzz_support.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace qvfuzz {

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

QString writeInput(const QString& name, const QByteArray& data) {
    // Static, so the folder lasts for the whole run.
    static QTemporaryDir dir;
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
    return path;
}

} // namespace qvfuzz
