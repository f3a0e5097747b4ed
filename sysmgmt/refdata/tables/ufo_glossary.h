// What a window with glossary edits asks of the glossary.
#pragma once

#include <QString>
#include <QVariant>

// Items := the entries of the glossary type (rid, orderno, glossarytype, name,
// selected) in orderno order; false when the facade reported a failure.
bool GetGlossaryItems(const QVariant& Env, const QString& GlossaryType, QVariant& Items);

class QWidget;

// Opens the glossary window of the type modally over Owner; Word := the entry
// last added there, empty when none was. Caption is not shown. Always true.
bool MaintainGlossary(QWidget* Owner, const QVariant& Env, const QString& Caption, const QString& GlossaryType,
                      QString& Word);
