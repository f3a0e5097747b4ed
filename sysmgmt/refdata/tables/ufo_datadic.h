// What an edit window asks of the data dictionary for one dictionary-backed
// field: its pick list (most used first), whether it accepts a value that is
// not listed, and the value to offer in an empty field (the most used one).
#pragma once

#include <QString>
#include <QVariant>

// Items := the values of the category (rid, orderno, datadictype, name), most
// used first; false when the read failed (the facade has shown why).
bool GetDictionaryItems(const QVariant& Env, const QString& DataDicType, QVariant& Items);
// Value := the most used value of the category, unassigned when it has none.
void GetDictionaryDefault(const QVariant& Env, const QString& DataDicType, QVariant& Value);
// Whether the category's canNew is "是"; a category that does not exist yet is
// created accepting new values.
bool DictionaryCanNew(const QVariant& Env, const QString& DataDicType);
