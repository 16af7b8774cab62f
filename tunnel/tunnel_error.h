#pragma once

#include "tunnel_failure.h"

#include <QString>

#include <stdexcept>

// A failure of the tunnel service with an English message meant for the client's log.
class TunnelError : public std::runtime_error {
public:
    explicit TunnelError(const QString& message, TunnelFailure failure = TunnelFailure::Internal)
        : std::runtime_error(message.toStdString()), _text(message), _kind(failure) {}
    QString message() const { return _text; }
    TunnelFailure failure() const { return _kind; }

private:
    QString _text;
    TunnelFailure _kind;
};
