// The hook through which the lookup edits of the combined-query dialogs ask
// for the maintenance window of a referenced table.
#pragma once

#include <QString>
#include <QVariant>

// Opens nothing: Result is unassigned, and callers go on without a value.
void CallProgram(const QString& Caption, const QString& JobName, const QVariant& Env, const QVariant& Values,
                 QVariant& Result);
