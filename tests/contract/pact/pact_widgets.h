// What the contract window tests read off the widgets.
#pragma once

#include "controls/QvLookUpEdit.h"
#include "core/records/recordset.h"
#include "grid/dbgridqv.h"

#include <QStringList>

namespace ptest {

inline QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The rows a grid shows (its filter applied), one field each, in grid order.
inline QStringList inOrder(TDBGridQv* grid, const char* field) {
    QStringList out;
    qv::RecordSet* rs = grid->DataSet();
    if (!rs) return out;
    const int at = rs->recNo();
    for (rs->first(); !rs->eof(); rs->next())
        out << rs->value(QString::fromLatin1(field)).toString();
    if (at > 0) rs->setRecNo(at);
    return out;
}

inline TQvCustomDBlookUpEdit* lookup(QWidget* dialog, const char* name) {
    return dialog->findChild<TQvCustomDBlookUpEdit*>(QString::fromLatin1(name));
}

} // namespace ptest
