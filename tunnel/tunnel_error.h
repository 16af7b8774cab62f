#pragma once

#include <QString>

#include <stdexcept>

// What kind of failure a client met, sent beside the English text as "code" so that the client
// can explain it in its own words: "internal", "bad-request", "config-refused", "engine", "dns",
// "access-denied", "not-owner".
enum class TunnelFailure {
    Internal,
    BadRequest,
    ConfigRefused,
    Engine,
    Dns,
    AccessDenied,
    NotOwner
};

QString failureCode(TunnelFailure failure);

// A failure of the tunnel service with an English message meant for the client's log.
class TunnelError : public std::runtime_error {
public:
    explicit TunnelError(const QString& message, TunnelFailure failure = TunnelFailure::Internal)
        : std::runtime_error(message.toStdString()), text(message), kind(failure) {}
    QString message() const { return text; }
    TunnelFailure failure() const { return kind; }

private:
    QString text;
    TunnelFailure kind;
};
