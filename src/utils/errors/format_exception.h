#pragma once

#include <QString>

#include <stdexcept>

// Data that does not have the expected shape (a JSON reader's failure), with a fixed English
// message such as "access_token missing".
class FormatException : public std::runtime_error {
public:
    explicit FormatException(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};
