/*
 * Sends every Qt event through one catch of all exceptions, which shows each one in a parentless
 * error box.
 */
#include "app/QvApplication.h"

#include "controls/xSPbPrc.h"

#include <stdexcept>

TQvApplication::TQvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQvApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowApplicationError(nullptr, e);
    } catch (...) {
        ShowApplicationError(nullptr, std::runtime_error("未知错误"));
    }
    // An event whose handler threw counts as unhandled.
    return false;
}
