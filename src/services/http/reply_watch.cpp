/*
 * Times one reply with single-shot timers and aborts it when one fires or the token is cancelled.
 * The reply's signals move it from connecting to sending to receiving, each step stopping the
 * timers of the phases before. The aborts go through abortAs(), which keeps the first reason for
 * HttpClient to read once the reply has finished.
 */
#include "services/http/reply_watch.h"

#include "services/http/cancel_token.h"

#include <QNetworkReply>
#include <QTimer>

ReplyWatch::ReplyWatch(QNetworkReply* reply, Limits limits,
                       const std::shared_ptr<CancelToken>& cancel)
    : QObject(reply), _reply(reply), _limits(limits) {
    _connectTimer = makeTimer(HttpFailure::Kind::ConnectionTimeout,
                              "Connection not established within", _limits.connect);
    _sendTimer = makeTimer(HttpFailure::Kind::SendTimeout, "Request not sent within", _limits.send);
    _receiveTimer =
        makeTimer(HttpFailure::Kind::ReceiveTimeout, "No data received within", _limits.receive);

    connect(reply, &QNetworkReply::encrypted, this, &ReplyWatch::onEncrypted);
    connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::onRequestSent);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::onData);
    connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::onData);
    connect(reply, &QNetworkReply::sslErrors, this,
            [this](const QList<QSslError>& errors) { _sslErrors += errors; });
    connect(reply, &QNetworkReply::finished, this, [this] {
        _connectTimer->stop();
        _sendTimer->stop();
        _receiveTimer->stop();
    });
    if (cancel) {
        // The token may outlive the reply; with this watch as context, the connection ends when
        // the watch is destroyed.
        connect(cancel.get(), &CancelToken::cancelled, this, [this] {
            abortAs(HttpFailure::Kind::Cancelled, QStringLiteral("Request cancelled"));
        });
    }

    if (_limits.connect)
        _connectTimer->start(*_limits.connect);
}

QTimer* ReplyWatch::makeTimer(HttpFailure::Kind kind, const char* what,
                              std::optional<std::chrono::milliseconds> limit) {
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // The 0 for an absent limit is not shown to anyone, since a timer without a limit is not
    // started.
    const QString message =
        QStringLiteral("%1 %2 ms").arg(QString::fromLatin1(what)).arg(limit ? limit->count() : 0);
    connect(timer, &QTimer::timeout, this, [this, kind, message] { abortAs(kind, message); });
    return timer;
}

void ReplyWatch::onEncrypted() {
    _connectTimer->stop();
    // An active receive timer means the request is already out, so the send timer must not start
    // again.
    if (_limits.send && !_receiveTimer->isActive())
        _sendTimer->start(*_limits.send);
}

void ReplyWatch::onRequestSent() {
    // Plain HTTP and reused connections emit no encrypted signal, so the connect timer may still
    // be running here.
    _connectTimer->stop();
    _sendTimer->stop();
    if (_limits.receive)
        _receiveTimer->start(*_limits.receive);
}

void ReplyWatch::onData() {
    _connectTimer->stop();
    _sendTimer->stop();
    // Limits the gap between pieces, not the whole download: with 20 s, data arriving every 15 s
    // can go on indefinitely.
    if (_limits.receive)
        _receiveTimer->start(*_limits.receive);
}

void ReplyWatch::abortAs(HttpFailure::Kind kind, const QString& message) {
    if (_abortedAs || _reply->isFinished())
        return;
    // Recorded before abort(), which emits finished and so can wake the code that reads the
    // reason.
    _abortedAs = kind;
    _abortMessage = message;
    _reply->abort();
}
