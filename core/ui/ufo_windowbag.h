// Tufo_SpecialCode, the holder that maintenance windows create when they initialise and free
// when they close: it owns one bag and has no other operation.
#pragma once

#include "core/records/QvParameters.h"

#include <QString>

class Tufo_SpecialCode {
public:
    // The server text is accepted and ignored.
    explicit Tufo_SpecialCode(const QString& Server = QString()) { (void)Server; }

private:
    TQvParameters params_;
};
