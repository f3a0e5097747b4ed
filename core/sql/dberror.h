// The exception that the database layer raises: a connection that does not
// open, a statement the database refuses, a value that cannot be bound.
#pragma once

#include <QString>
#include <stdexcept>

namespace qv {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Why a write to one row was refused: the row is gone (someone deleted it)
// or is no longer as the operator read it (someone changed it since). An
// operation reports it in its ErrCode, so that a window can act on it.
enum RowConflictCode : int {
    ErrRowGone = 1,
    ErrRowChanged = 2,
};

class RowConflict : public DbError {
public:
    RowConflict(RowConflictCode code, const QString& message) : DbError(message), code_(code) {}
    RowConflictCode code() const { return code_; }

private:
    RowConflictCode code_;
};

// The message of any exception as the program shows it.
inline QString exceptionText(const std::exception& e) {
    if (auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace qv
