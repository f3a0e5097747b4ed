// The lookup object of the operators: the operator windows create one as every
// table's window does, but operators are chosen nowhere, so it offers nothing.
#pragma once

#include <QString>

class Tufo_sm_opr {
public:
    // The server text is kept by no one: every call reaches its operation directly.
    explicit Tufo_sm_opr(const QString& server = QString()) { Q_UNUSED(server); }
    ~Tufo_sm_opr() = default;
};
