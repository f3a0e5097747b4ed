/*
 * Answers every call with an invalid Result and opens no window.
 */
#include "core/ui/ufo_pgm.h"

void CallProgram(const QString&, const QString&, const QVariant&, const QVariant&, QVariant& Result) {
    Result = QVariant();
}
