#pragma once

#include <QString>

#include <stdexcept>

// A failure of the tunnel service with an English message meant for the client.
class TunnelError : public std::runtime_error {
public:
    explicit TunnelError(const QString& message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString message() const { return text; }

private:
    QString text;
};
