#pragma once

#include "http/http_request_parser.h"
#include "http/incoming_request.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <functional>

class ApiReply;

// One client connection: TLS, then HTTP/1.1 requests one at a time. Each request must arrive
// whole within the time-out that starts when the connection opens or its last answer went out,
// so neither an idle client nor one that trickles bytes holds the connection for long. The next
// request is read only after the previous one was answered; malformed or oversized requests get
// their refusal and the connection is closed. After a refusal whatever the client still sends
// (the rest of an oversized body) is read and thrown away until it pauses, so the refusal is not
// lost to a reset of a connection closed with unread data.
class HttpConnection : public QObject {
    Q_OBJECT

public:
    // Hands each complete request over; the answer may come later through answer().
    using RequestHandler = std::function<void(HttpConnection*, const IncomingRequest&)>;

    HttpConnection(QSslSocket* socket, HttpRequestParser::Limits limits, int timeoutMs,
                   RequestHandler handler, QObject* parent = nullptr);
    ~HttpConnection() override;

    QHostAddress peer() const { return _peer; }
    // Waiting for a request (not between reading one and answering it).
    bool isIdle() const { return !_busy; }
    // Since when the connection has been waiting; meaningful while idle.
    qint64 idleMs() const { return _idleSince.elapsed(); }

    // Sends the answer to the request being handled, then reads the next one (or closes).
    void answer(const QByteArray& head, const QByteArray& body, bool keepAlive);
    // Ends the connection at once.
    void close();

signals:
    void closed(HttpConnection* connection);

private:
    void _onReadable();
    void _processBuffer();
    void _refuse(const HttpRequestParser::Result& result);
    void _finish();
    void _drain();

    QSslSocket* _socket;
    QHostAddress _peer;
    HttpRequestParser _parser;
    HttpRequestParser::Limits _limits;
    RequestHandler _handler;
    QTimer _timeout;
    QTimer _drainPause; // a refused client that paused this long is done sending
    QElapsedTimer _idleSince;
    QByteArray _buffer;
    bool _busy = false;
    bool _closing = false;
    bool _draining = false;
    bool _closedSignalled = false;
};
