#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QTemporaryDir;

// One request as the test server received it.
struct RecordedRequest {
    QByteArray method;
    // Raw (still percent-encoded) path without the query, relative to /api/v1 when under it.
    QString path;
    QString fullPath;
    // Raw query text after "?", empty when none.
    QString rawQuery;
    QList<QPair<QByteArray, QByteArray>> headers; // names as sent
    QByteArray body;
    int connection = 0;    // which accepted connection carried it, counting from 1
    bool keepAlive = true; // the connection may carry another request after the answer

    std::optional<QByteArray> header(const QByteArray& name) const; // any letter case
    std::optional<QString> queryItem(const QString& name) const;    // decoded
    QJsonValue json() const; // the body parsed as JSON; Undefined when it is not JSON
};

// What the server does with one request.
struct ScriptedAnswer {
    enum class Action {
        Respond,
        NoAnswer,        // read the request, never answer, keep the connection open
        CloseConnection, // read the request, then close the connection without answering
    };

    Action action = Action::Respond;
    int status = 200;
    QByteArray contentType = "application/json"; // empty: no Content-Type header
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0}; // before answering (or closing)

    // JSON body with application/json.
    static ScriptedAnswer json(int status, const QJsonValue& body);
    // {"code": code, "msg": msg[, "data": data]} sent with `status` (defaults to code).
    static ScriptedAnswer envelope(int code, const QString& msg,
                                   const QJsonValue& data = QJsonValue(QJsonValue::Undefined),
                                   int status = -1);
    static ScriptedAnswer text(int status, const QByteArray& body,
                               const QByteArray& contentType = "text/plain; charset=utf-8");
    static ScriptedAnswer noAnswer();
    static ScriptedAnswer closeConnection();

    ScriptedAnswer& after(std::chrono::milliseconds wait) {
        delay = wait;
        return *this;
    }
    ScriptedAnswer& withHeader(const QByteArray& name, const QByteArray& value) {
        headers.append({name, value});
        return *this;
    }
};

// A loopback HTTPS/1.1 server for tests: a certificate from a throw-away test CA (made with
// tests/support/make-test-ca into a temporary folder), scripted answers, and a record of every
// request. Lives on the test's event loop; the test drives the client with QCoro::waitFor.
//
// Answers are chosen in this order: the global queue (enqueue(answer)), the route's queue
// (enqueue(method, path, answer)), the route's standing answer or handler (route(...)), the
// fallback (404 envelope by default). Paths are relative to /api/v1, e.g. "/me".
class TestHttpsServer : public QObject {
    Q_OBJECT
public:
    enum class Ca {
        Shared, // one CA per test process: trust it once in HttpClientSettings::defaults()
        Own,    // a CA of its own, trusted by nobody unless a test says so
    };
    using Handler = std::function<ScriptedAnswer(const RecordedRequest&)>;

    explicit TestHttpsServer(Ca ca = Ca::Shared, QObject* parent = nullptr);
    ~TestHttpsServer() override;

    // A server with the shared CA that every client built from HttpClientSettings::defaults()
    // trusts and calls from now on: the backend of most client tests.
    static std::unique_ptr<TestHttpsServer> startAsDefaultBackend();

    bool isListening() const;
    quint16 port() const;
    QUrl url() const;     // https://127.0.0.1:<port>/api/v1
    QUrl rootUrl() const; // https://127.0.0.1:<port>
    QList<QSslCertificate> caCertificates() const;
    QString caFile() const; // PEM file of this server's CA
    static QList<QSslCertificate> sharedCaCertificates();
    static QString sharedCaFile();

    void route(const QByteArray& method, const QString& path, ScriptedAnswer answer);
    void route(const QByteArray& method, const QString& path, Handler handler);
    void enqueue(ScriptedAnswer answer);
    void enqueue(const QByteArray& method, const QString& path, ScriptedAnswer answer);
    void setFallback(ScriptedAnswer answer);
    void clearScript(); // routes, queues and fallback

    // Accept TCP connections but never answer the TLS handshake: a connect that never ends.
    void setHandshakeStalled(bool stalled) { _handshakeStalled = stalled; }

    QList<RecordedRequest> requests() const { return _requests; }
    int requestCount() const { return int(_requests.size()); }
    RecordedRequest lastRequest() const;
    void clearRequests() { _requests.clear(); }
    int connectionCount() const { return _connectionCount; }
    // Answers written so far (not counting requests left unanswered or closed).
    int answerCount() const { return _answerCount; }
    // Processes events until `count` requests arrived in total or the wait ran out.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // A loopback port on which nothing listens (bound once and released).
    static quint16 closedPort();

signals:
    void requestReceived();

private:
    struct Connection;
    struct Route {
        QByteArray method;
        QString path;
        std::deque<ScriptedAnswer> queue;
        Handler handler;
    };

    void onIncoming();
    void onReadable(QTcpSocket* socket);
    void processNext(QTcpSocket* socket);
    ScriptedAnswer answerFor(const RecordedRequest& request);
    void deliver(QTcpSocket* socket, const RecordedRequest& request, const ScriptedAnswer& answer);
    Route& routeFor(const QByteArray& method, const QString& path);

    std::unique_ptr<QTemporaryDir> _ownCaDir;
    QString _caDir;
    QSslCertificate _certificate;
    QSslKey _key;
    QList<QSslCertificate> _caCertificates;
    QTcpServer* _server = nullptr;
    bool _handshakeStalled = false;

    std::deque<ScriptedAnswer> _queue;
    QList<Route> _routes;
    ScriptedAnswer _fallback;
    QList<RecordedRequest> _requests;
    QHash<QTcpSocket*, std::shared_ptr<Connection>> _connections;
    int _connectionCount = 0;
    int _answerCount = 0;
};
