#include "http/http_connection.h"

#include "http/api_reply.h"

#include <QJsonDocument>

#include <algorithm>

namespace {
constexpr int drainPauseMs = 500;
}

HttpConnection::HttpConnection(QSslSocket* socket, HttpRequestParser::Limits limits, int timeoutMs,
                               RequestHandler handler, QObject* parent)
    : QObject(parent), _socket(socket), _peer(socket->peerAddress()), _parser(limits),
      _limits(limits), _handler(std::move(handler)) {
    _socket->setParent(this);
    _timeout.setSingleShot(true);
    _timeout.setInterval(timeoutMs);
    connect(&_timeout, &QTimer::timeout, this, &HttpConnection::close);
    connect(_socket, &QSslSocket::readyRead, this, &HttpConnection::_onReadable);
    connect(_socket, &QSslSocket::disconnected, this, &HttpConnection::_finish);
    connect(_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (_socket->state() != QAbstractSocket::ConnectedState)
            _finish();
    });
    // TLS failures of the handshake (a client that does not trust us, garbage instead of a
    // ClientHello) end the connection through errorOccurred/disconnected.
    _drainPause.setSingleShot(true);
    _drainPause.setInterval(std::min(timeoutMs, drainPauseMs));
    connect(&_drainPause, &QTimer::timeout, this, [this] { _socket->disconnectFromHost(); });
    _idleSince.start();
    _timeout.start();
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::_drain() {
    _socket->readAll();
    _drainPause.start();
}

void HttpConnection::_onReadable() {
    if (_draining) {
        _drain();
        return;
    }
    if (_closing)
        return;
    // Keep at most one request ahead; the socket's own buffer holds the rest until then.
    const qsizetype room = _limits.maxHeadBytes + _limits.maxBodyBytes + 1 - _buffer.size();
    if (room > 0)
        _buffer += _socket->read(room);
    if (!_busy)
        _processBuffer();
}

void HttpConnection::_processBuffer() {
    const HttpRequestParser::Result result = _parser.parse(_buffer);
    switch (result.outcome) {
    case HttpRequestParser::Outcome::NeedMore:
        return;
    case HttpRequestParser::Outcome::Refused:
        _refuse(result);
        return;
    case HttpRequestParser::Outcome::Complete:
        break;
    }
    _buffer.remove(0, result.consumed);
    _busy = true;
    _timeout.stop();
    IncomingRequest request = result.request;
    request.peer = _peer;
    _handler(this, request);
}

void HttpConnection::_refuse(const HttpRequestParser::Result& result) {
    const ApiReply reply = ApiReply::failure(result.status, result.errorCode, result.message);
    _busy = true;
    _socket->write(reply.head(false));
    _socket->write(reply.body());
    _busy = false;
    _closing = true;
    _draining = true;
    _buffer.clear();
    _timeout.start(); // draining, too, ends within the time-out
    _drain();
}

void HttpConnection::answer(const QByteArray& head, const QByteArray& body, bool keepAlive) {
    if (_closing || !_busy)
        return;
    _socket->write(head);
    _socket->write(body);
    _busy = false;
    if (!keepAlive) {
        _closing = true;
        _socket->disconnectFromHost(); // after the answer is written out
        _timeout.start();              // a peer that never reads it does not keep us
        return;
    }
    _idleSince.start();
    _timeout.start();
    // A request that arrived meanwhile is read from the event loop, not from inside this call,
    // so a long pipeline never deepens the stack.
    QMetaObject::invokeMethod(this, &HttpConnection::_onReadable, Qt::QueuedConnection);
}

void HttpConnection::close() {
    _closing = true;
    _socket->abort();
    _finish();
}

void HttpConnection::_finish() {
    if (_closedSignalled)
        return;
    _closedSignalled = true;
    _closing = true;
    _timeout.stop();
    emit closed(this);
}
