/*
 * Runs an HTTPS server on a loopback port inside the test's own event loop and answers from a
 * script. Bytes from a socket are collected in its Connection, cut into requests by the backend's
 * parser and queued; processNext() records one request and picks its answer, and deliver() writes
 * it and moves on to the next. The connection map decides whether a socket is still served: code
 * that ends a connection removes its entry first, and later steps look it up again. Certificates
 * come from the make-test-ca script, and setup failures there abort the test program.
 */
#include "test_https_server.h"

#include "http/http_request_parser.h"
#include "http/http_status.h"
#include "services/http/http_client.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace {

const QString apiPrefix = QStringLiteral("/api/v1");

// The backend's own request reader, with room for what tests send.
const HttpRequestParser requestReader({.maxHeadBytes = 64 * 1024,
                                       .maxHeaderFields = 100,
                                       .maxBodyBytes = 64 * 1024 * 1024});

// Cuts the API prefix off so that scripts can name routes as the client does: "/api/v1/me" becomes
// "/me". The slash is part of the test, so "/api/v10/me" keeps its full path.
RecordedRequest recorded(const IncomingRequest& request, int connection) {
    RecordedRequest record;
    record.connection = connection;
    record.method = request.method;
    record.fullPath = QString::fromLatin1(request.path());
    record.rawQuery = QString::fromLatin1(request.query());
    record.path = record.fullPath.startsWith(apiPrefix + QLatin1Char('/'))
                      ? record.fullPath.mid(apiPrefix.size())
                      : record.fullPath;
    record.headers = request.headers;
    record.body = request.body;
    record.keepAlive = request.keepAlive;
    return record;
}

// Prefers the script in the folder named by the environment and falls back to the source folder
// set at build time when no such file exists.
QString makeTestCaScript() {
    const QString fromEnvironment =
        qEnvironmentVariable("ZELMORA_TEST_SUPPORT_DIR") + QStringLiteral("/make-test-ca");
    if (QFile::exists(fromEnvironment))
        return fromEnvironment;
    return QStringLiteral(ZELMORA_TEST_SUPPORT_SOURCE_DIR "/make-test-ca");
}

// Runs make-test-ca into `dir`; a test cannot go on without its certificates.
void makeCa(const QString& dir) {
    QProcess process;
    process.start(makeTestCaScript(), {dir});
    // waitForFinished() is also false when the script could not be started or is still running
    // after 60 seconds, so these cases end here as well as a crash or a non-zero exit code.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qFatal("make-test-ca failed: %s %s", qPrintable(process.errorString()),
               process.readAllStandardError().constData());
    }
}

// Made on first use and then kept until the program ends, so servers with the shared CA pay for
// one script run and a client that trusts this CA accepts them all.
QTemporaryDir& sharedCaDir() {
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        auto made = std::make_unique<QTemporaryDir>();
        if (!made->isValid())
            qFatal("no temporary folder for the test CA");
        makeCa(made->path());
        return made;
    }();
    return *dir;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// HTTP allows no body for these statuses, so deliver() leaves out the content headers and the
// bytes.
bool hasNoBody(int status) {
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// Hands accepted sockets to the test server instead of queueing them.
class Listener : public QTcpServer {
public:
    std::function<void(qintptr)> onDescriptor;

protected:
    // `onDescriptor` must be set before listen(), since calling an empty std::function throws.
    void incomingConnection(qintptr descriptor) override { onDescriptor(descriptor); }
};

} // namespace

// Held by shared_ptr, so that a function working on it can keep it alive after its map entry is
// removed.
struct TestHttpsServer::Connection {
    int id = 0;
    QByteArray buffer;
    std::deque<RecordedRequest> pending;
    // True from the moment a request is taken until its answer is written. It keeps answers in
    // request order when a client sends several requests without waiting.
    bool busy = false;
};

// Header names are compared without regard to case; when a name occurs twice, the first value is
// returned.
std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<QString> RecordedRequest::queryItem(const QString& name) const {
    const QUrlQuery query(rawQuery);
    if (!query.hasQueryItem(name))
        return std::nullopt;
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

// The array brackets let a bare value such as `5` or `"a"` parse like an object does. An empty
// body gives no element and `1,2` gives two, so both are Undefined, as is malformed JSON.
QJsonValue RecordedRequest::json() const {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return document.array().first();
}

ScriptedAnswer ScriptedAnswer::json(int status, const QJsonValue& body) {
    ScriptedAnswer answer;
    answer.status = status;
    // The same wrapping in reverse: the value "a" is written as `["a"]`, and dropping the first
    // and last byte leaves `"a"`.
    const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
    answer.body = wrapped.mid(1, wrapped.size() - 2);
    return answer;
}

ScriptedAnswer ScriptedAnswer::envelope(int code, const QString& msg, const QJsonValue& data,
                                        int status) {
    QJsonObject object{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    if (!data.isUndefined())
        object.insert(QStringLiteral("data"), data);
    // A negative `status` means that the HTTP status follows `code`. Passing 200 with code 401
    // instead puts a refusal inside a successful HTTP answer.
    return json(status < 0 ? code : status, object);
}

ScriptedAnswer ScriptedAnswer::text(int status, const QByteArray& body,
                                    const QByteArray& contentType) {
    ScriptedAnswer answer;
    answer.status = status;
    answer.body = body;
    answer.contentType = contentType;
    return answer;
}

ScriptedAnswer ScriptedAnswer::noAnswer() {
    ScriptedAnswer answer;
    answer.action = Action::NoAnswer;
    return answer;
}

ScriptedAnswer ScriptedAnswer::closeConnection() {
    ScriptedAnswer answer;
    answer.action = Action::CloseConnection;
    return answer;
}

TestHttpsServer::TestHttpsServer(Ca ca, QObject* parent) : QObject(parent) {
    if (ca == Ca::Own) {
        _ownCaDir = std::make_unique<QTemporaryDir>();
        if (!_ownCaDir->isValid())
            qFatal("no temporary folder for the test CA");
        makeCa(_ownCaDir->path());
        _caDir = _ownCaDir->path();
    } else {
        _caDir = sharedCaDir().path();
    }
    _certificate = QSslCertificate(readFile(_caDir + QStringLiteral("/server.crt")), QSsl::Pem);
    _key = QSslKey(readFile(_caDir + QStringLiteral("/server.key")), QSsl::Ec, QSsl::Pem);
    _caCertificates = QSslCertificate::fromPath(caFile(), QSsl::Pem);
    if (_certificate.isNull() || _key.isNull() || _caCertificates.isEmpty())
        qFatal("test certificates in %s could not be read", qPrintable(_caDir));

    _fallback = ScriptedAnswer::envelope(
        404, QStringLiteral("Not found"),
        QJsonObject{{QStringLiteral("error_code"), QStringLiteral("NOT_FOUND")}});

    auto* listener = new Listener;
    listener->setParent(this);
    listener->onDescriptor = [this](qintptr descriptor) {
        // Accepts the TCP connection but throws away what arrives, so the client's TLS handshake
        // gets no reply and runs into its time-out. Such sockets are not counted or entered in
        // `_connections`.
        if (_handshakeStalled) {
            auto* socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            return;
        }
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        auto connection = std::make_shared<Connection>();
        connection->id = ++_connectionCount;
        // Entered before encryption starts, because onReadable() ignores sockets that are not in
        // the map.
        _connections.insert(socket, connection);

        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(_certificate);
        tls.setPrivateKey(_key);
        // Clients are not asked for a certificate.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        socket->setSslConfiguration(tls);

        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            _connections.remove(socket);
            // The socket is still emitting its signal here, so it must not be deleted directly.
            socket->deleteLater();
        });
        socket->startServerEncryption();
    };
    _server = listener;
    // Port 0 lets the system choose a free one, which port() then reports. A failure is just a
    // warning; isListening() tells the test.
    if (!_server->listen(QHostAddress::LocalHost, 0))
        qWarning("test HTTPS server cannot listen: %s", qPrintable(_server->errorString()));
}

// The sockets are children of this object and are destroyed by ~QObject, after `_connections` is
// gone. Disconnecting them first keeps their `disconnected` handler from touching the dead map.
TestHttpsServer::~TestHttpsServer() {
    for (auto it = _connections.begin(); it != _connections.end(); ++it)
        it.key()->disconnect(this);
    _connections.clear();
}

bool TestHttpsServer::isListening() const {
    return _server->isListening();
}

quint16 TestHttpsServer::port() const {
    return _server->serverPort();
}

QUrl TestHttpsServer::rootUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port()));
}

QUrl TestHttpsServer::url() const {
    return QUrl(rootUrl().toString() + apiPrefix);
}

QList<QSslCertificate> TestHttpsServer::caCertificates() const {
    return _caCertificates;
}

QString TestHttpsServer::caFile() const {
    return _caDir + QStringLiteral("/ca.crt");
}

// Changes the process-wide client defaults, which stay changed after the server is gone. Settings
// copied from the defaults earlier do not see the new address or CA.
std::unique_ptr<TestHttpsServer> TestHttpsServer::startAsDefaultBackend() {
    auto server = std::make_unique<TestHttpsServer>();
    HttpClientSettings::defaults().extraCaCertificates = sharedCaCertificates();
    HttpClientSettings::defaults().baseUrl = server->url();
    return server;
}

QList<QSslCertificate> TestHttpsServer::sharedCaCertificates() {
    return QSslCertificate::fromPath(sharedCaFile(), QSsl::Pem);
}

QString TestHttpsServer::sharedCaFile() {
    return sharedCaDir().path() + QStringLiteral("/ca.crt");
}

// Finds the entry with exactly this method and path, or adds one, so a route's queue and its
// handler share an entry whichever is set first. Use the reference at once: adding another route
// may move the entries.
TestHttpsServer::Route& TestHttpsServer::routeFor(const QByteArray& method, const QString& path) {
    for (Route& route : _routes) {
        if (route.method == method && route.path == path)
            return route;
    }
    _routes.append(Route{method, path, {}, {}});
    return _routes.last();
}

void TestHttpsServer::route(const QByteArray& method, const QString& path, ScriptedAnswer answer) {
    routeFor(method, path).handler = [answer](const RecordedRequest&) { return answer; };
}

void TestHttpsServer::route(const QByteArray& method, const QString& path, Handler handler) {
    routeFor(method, path).handler = std::move(handler);
}

void TestHttpsServer::enqueue(ScriptedAnswer answer) {
    _queue.push_back(std::move(answer));
}

void TestHttpsServer::enqueue(const QByteArray& method, const QString& path,
                              ScriptedAnswer answer) {
    // Queued answers are used up one by one before the route's handler is asked.
    routeFor(method, path).queue.push_back(std::move(answer));
}

void TestHttpsServer::setFallback(ScriptedAnswer answer) {
    _fallback = std::move(answer);
}

// Also drops handlers that other helpers installed through route(). Recorded requests and open
// connections stay.
void TestHttpsServer::clearScript() {
    _queue.clear();
    _routes.clear();
    _fallback = ScriptedAnswer::envelope(404, QStringLiteral("Not found"));
}

RecordedRequest TestHttpsServer::lastRequest() const {
    return _requests.isEmpty() ? RecordedRequest{} : _requests.last();
}

// Runs the event loop while waiting, which the server needs to read and answer. `count` is the
// total recorded since the server was made, not the number of new requests.
bool TestHttpsServer::waitForRequests(int count, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor([this, count] { return _requests.size() >= count; },
                           int(timeout.count()));
}

// Binds a port chosen by the system and releases it at once, which gives a number with no listener
// of its own; port 1 is the fallback when binding fails.
quint16 TestHttpsServer::closedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void TestHttpsServer::onReadable(QTcpSocket* socket) {
    const auto found = _connections.find(socket);
    if (found == _connections.end())
        return;
    Connection& connection = **found;
    connection.buffer += socket->readAll();

    // One read may hold part of a request or several. Complete ones are cut off the front, and an
    // unfinished rest stays in the buffer for the next read.
    for (;;) {
        const HttpRequestParser::Result result = requestReader.parse(connection.buffer);
        if (result.outcome == HttpRequestParser::Outcome::NeedMore)
            break;
        if (result.outcome == HttpRequestParser::Outcome::Refused) {
            // What the backend refuses is refused here too: its status, then the connection ends.
            socket->write(HttpStatus::statusLine(result.status) +
                          "Content-Length: 0\r\nConnection: close\r\n\r\n");
            // With the entry gone, a delayed answer for this socket finds nothing in deliver() and
            // is dropped.
            _connections.remove(socket);
            socket->disconnectFromHost();
            return;
        }
        connection.buffer.remove(0, result.consumed);
        connection.pending.push_back(recorded(result.request, connection.id));
    }
    processNext(socket);
}

void TestHttpsServer::processNext(QTcpSocket* socket) {
    const auto found = _connections.find(socket);
    if (found == _connections.end())
        return;
    // A copy of the pointer, not a reference into the map, since deliver() may remove the entry.
    const std::shared_ptr<Connection> connection = *found;
    if (connection->busy || connection->pending.empty())
        return;

    RecordedRequest request = std::move(connection->pending.front());
    connection->pending.pop_front();
    // Recorded before the answer is chosen, so a handler already finds its own request in
    // lastRequest().
    _requests.append(request);
    // Handlers run now, not after the delay: their effects are in place on arrival and just the
    // writing waits.
    const ScriptedAnswer answer = answerFor(request);
    connection->busy = true;
    emit requestReceived();

    if (answer.delay.count() > 0) {
        // The socket is the timer's context, so the call is dropped if the socket is deleted
        // before the delay is over.
        QTimer::singleShot(answer.delay, socket,
                           [this, socket, request, answer] { deliver(socket, request, answer); });
    } else {
        deliver(socket, request, answer);
    }
}

// The order is the server-wide queue, the route's queue, the route's handler, the fallback. With
// one answer queued for GET /me and a handler set, the first request takes the queued answer and
// the second reaches the handler. A route whose queue is used up and that has no handler gives the
// fallback.
ScriptedAnswer TestHttpsServer::answerFor(const RecordedRequest& request) {
    if (!_queue.empty()) {
        ScriptedAnswer answer = std::move(_queue.front());
        _queue.pop_front();
        return answer;
    }
    for (Route& route : _routes) {
        if (route.method != request.method || route.path != request.path)
            continue;
        if (!route.queue.empty()) {
            ScriptedAnswer answer = std::move(route.queue.front());
            route.queue.pop_front();
            return answer;
        }
        if (route.handler)
            return route.handler(request);
    }
    return _fallback;
}

void TestHttpsServer::deliver(QTcpSocket* socket, const RecordedRequest& request,
                              const ScriptedAnswer& answer) {
    // Looked up again because the client may have disconnected during the delay.
    const auto found = _connections.find(socket);
    if (found == _connections.end())
        return;
    const std::shared_ptr<Connection> connection = *found;

    switch (answer.action) {
    case ScriptedAnswer::Action::NoAnswer:
        return; // stays busy: later requests on this connection wait, as HTTP/1.1 requires
    case ScriptedAnswer::Action::CloseConnection:
        _connections.remove(socket);
        socket->disconnectFromHost();
        return;
    case ScriptedAnswer::Action::Respond:
        break;
    }

    // The request decides: a client that did not ask to keep the connection gets its answer, then
    // the end of the connection.
    const bool close = !request.keepAlive;
    QByteArray head = HttpStatus::statusLine(answer.status);
    const bool withBody = !hasNoBody(answer.status);
    if (withBody) {
        if (!answer.contentType.isEmpty())
            head += "Content-Type: " + answer.contentType + "\r\n";
        // Sent for HEAD too, where it gives the length of the body that is held back below.
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    }
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";
    socket->write(head);
    if (withBody && request.method != "HEAD")
        socket->write(answer.body);
    ++_answerCount;

    // Must be cleared before processNext(), which returns at once while the connection is busy and
    // would leave waiting requests unanswered.
    connection->busy = false;
    if (close) {
        _connections.remove(socket);
        socket->disconnectFromHost();
        return;
    }
    processNext(socket);
}
