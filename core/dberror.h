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

// The message of any exception as the program shows it.
inline QString exceptionText(const std::exception& e) {
    if (auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace qv
