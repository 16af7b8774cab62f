#pragma once

#include "services/http/http_failure.h"

#include <QList>
#include <QObject>
#include <QSslError>

#include <chrono>
#include <memory>
#include <optional>

class CancelToken;
class QNetworkReply;
class QTimer;

// Watches one QNetworkReply through its phases and aborts it when a phase runs over its limit
// or the call is cancelled, remembering why so the failure gets the right kind:
//   connecting (TCP and TLS) until the TLS session is up   -> connect timeout
//   sending until the request has been written             -> send timeout (per-call only)
//   receiving, restarted with every piece of data          -> receive timeout
// A reused connection skips straight from connecting to receiving when the request is sent.
class ReplyWatch : public QObject {
public:
    struct Limits {
        std::optional<std::chrono::milliseconds> connect;
        std::optional<std::chrono::milliseconds> send;
        std::optional<std::chrono::milliseconds> receive;
    };

    // Becomes a child of `reply`.
    ReplyWatch(QNetworkReply* reply, Limits limits, const std::shared_ptr<CancelToken>& cancel);

    // Set when this watch aborted the reply.
    const std::optional<HttpFailure::Kind>& abortedAs() const { return _abortedAs; }
    const QString& abortMessage() const { return _abortMessage; }
    const QList<QSslError>& sslErrors() const { return _sslErrors; }

private:
    void onEncrypted();
    void onRequestSent();
    void onData();
    void abortAs(HttpFailure::Kind kind, const QString& message);
    QTimer* makeTimer(HttpFailure::Kind kind, const char* what,
                      std::optional<std::chrono::milliseconds> limit);

    QNetworkReply* _reply;
    Limits _limits;
    QTimer* _connectTimer = nullptr;
    QTimer* _sendTimer = nullptr;
    QTimer* _receiveTimer = nullptr;
    std::optional<HttpFailure::Kind> _abortedAs;
    QString _abortMessage;
    QList<QSslError> _sslErrors;
};
