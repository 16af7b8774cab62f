/*
 * Runs a backend program on the loopback address and talks to it over HTTPS, using certificates
 * made for the test. start() prepares the certificates and the database, launches the program and
 * learns its port from its output; call() depends on the port and TLS settings this leaves behind.
 * get, post, put and login all go through call(), which blocks until the answer or the time limit.
 * What the process prints is gathered in _output, which only grows.
 */
#include "reference_backend.h"

#include "test_postgresql.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QTimer>

#include <csignal>

#include <sys/prctl.h>

namespace {
// Applies twice in start(): to launching the process and then to waiting for its listening line.
constexpr int kStartTimeoutMs = 20000;
constexpr int kCallTimeoutMs = 30000;
} // namespace

QString ReferenceBackend::Reply::errorCode() const {
    // Missing or differently typed steps read as empty values, so an envelope without "data" gives
    // an empty code.
    return envelope.value("data").toObject().value("error_code").toString();
}
QJsonObject ReferenceBackend::Reply::data() const {
    return envelope.value("data").toObject();
}
QJsonArray ReferenceBackend::Reply::dataList() const {
    return envelope.value("data").toArray();
}
QJsonObject ReferenceBackend::Reply::fieldErrors() const {
    return data().value("errors").toObject();
}
QByteArray ReferenceBackend::Reply::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        // HTTP header names do not depend on case. The first match is returned.
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

ReferenceBackend::ReferenceBackend(QStringList arguments, QJsonObject seed)
    : _arguments(std::move(arguments)), _seed(std::move(seed)) {}

ReferenceBackend::~ReferenceBackend() {
    // Lets the backend end on SIGTERM; destroying a running QProcess would kill it outright.
    stop();
}

QString ReferenceBackend::caFile() const {
    return _dir.filePath("tls/ca.crt");
}

bool ReferenceBackend::start(QString& error) {
    const QString binary = qEnvironmentVariable("ZELMORA_BACKEND_BIN");
    const QString supportDir = qEnvironmentVariable("ZELMORA_TEST_SUPPORT_DIR");
    if (binary.isEmpty() || supportDir.isEmpty() || !_dir.isValid()) {
        error = "ZELMORA_BACKEND_BIN and ZELMORA_TEST_SUPPORT_DIR must be set";
        return false;
    }
    QProcess makeCa;
    makeCa.start(supportDir + "/make-test-ca", {_dir.filePath("tls")});
    // Also covers a tool that could not be started, since waitForFinished() is false then.
    if (!makeCa.waitForFinished(30000) || makeCa.exitCode() != 0) {
        error = "make-test-ca failed: " + QString::fromLocal8Bit(makeCa.readAllStandardError());
        return false;
    }
    const auto certificates = QSslCertificate::fromPath(caFile());
    _ssl = QSslConfiguration::defaultConfiguration();
    // Replaces the default authorities, so call() accepts only servers certified by the ones in
    // caFile().
    _ssl.setCaCertificates(certificates);

    // The database is chosen once and kept, so a start after stop() finds the earlier data. It is
    // a new PostgreSQL database when the variable is "1", otherwise an SQLite file in the
    // temporary folder.
    if (_database.isEmpty()) {
        _database = qEnvironmentVariable("ZELMORA_TEST_POSTGRESQL") == u"1"
                        ? TestPostgresql::createDatabase(error)
                        : _dir.filePath("backend.sqlite");
        if (_database.isEmpty())
            return false;
    }
    // Port 0 lets the system pick a free port, so backends running side by side do not collide.
    // The real number is read from the output below.
    QStringList arguments{"--listen",
                          "127.0.0.1",
                          "--port",
                          "0",
                          "--cert",
                          _dir.filePath("tls/server.crt"),
                          "--key",
                          _dir.filePath("tls/server.key"),
                          "--database",
                          _database,
                          "--kdf-iterations",
                          "10000"};
    // The seed follows on standard input after the launch, and again on each later start.
    if (!_seed.isEmpty())
        arguments << "--seed"
                  << "-";
    arguments << _arguments;
    // With both streams merged, the listening line is found on either one, and a failed start can
    // show everything that was printed.
    _process.setProcessChannelMode(QProcess::MergedChannels);
    // The backend ends with the test even when the test itself crashes.
    _process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The death signal is tied to the thread that starts the child, not to the whole process, so
    // start() belongs on a thread that outlives the backend.
    _process.start(binary, arguments);
    if (!_process.waitForStarted(kStartTimeoutMs)) {
        error = "cannot start " + binary + ": " + _process.errorString();
        return false;
    }
    if (!_seed.isEmpty())
        _process.write(QJsonDocument(_seed).toJson(QJsonDocument::Compact));
    // Marks the end of the seed. QProcess closes the channel only after the buffered data has been
    // written, and without a seed the backend sees empty input.
    _process.closeWriteChannel();

    // Read only what this start wrote: start() may follow an earlier stop().
    const qsizetype from = _output.size();
    static const QRegularExpression listening(R"(listening on https://127\.0\.0\.1:(\d+)/api/v1)");
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        _drain();
        const auto match = listening.match(QString::fromUtf8(_output.mid(from)));
        if (match.hasMatch()) {
            _port = quint16(match.captured(1).toUInt());
            return true;
        }
        // Checked after draining and matching, so the last output of a process that has just ended
        // is still examined.
        if (_process.state() == QProcess::NotRunning)
            break;
        _process.waitForReadyRead(100);
    }
    error = "backend did not start:\n" + QString::fromUtf8(_output);
    return false;
}

// Does nothing when the backend is not running. Otherwise it gets five seconds to end on SIGTERM
// before it is killed.
void ReferenceBackend::stop() {
    if (_process.state() == QProcess::NotRunning)
        return;
    _process.terminate();
    if (!_process.waitForFinished(5000)) {
        _process.kill();
        _process.waitForFinished(2000);
    }
    // Picks up what the backend wrote while ending.
    _drain();
}

void ReferenceBackend::_drain() {
    // Appends and never clears: start() relies on this when it remembers an offset into _output.
    _output += _process.readAll();
}

QString ReferenceBackend::output() {
    _drain();
    return QString::fromUtf8(_output);
}

QUrl ReferenceBackend::_url(const QString& path) const {
    const QString root = QStringLiteral("https://127.0.0.1:%1").arg(_port);
    return QUrl(path.startsWith("//") ? root + path.mid(1) : root + "/api/v1" + path);
}

ReferenceBackend::Reply ReferenceBackend::call(const QByteArray& method, const QString& path,
                                               const QByteArray& body, const Headers& headers) {
    QNetworkRequest request(_url(path));
    request.setSslConfiguration(_ssl);
    request.setRawHeader("Accept", "application/json");
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // setRawHeader replaces an earlier value, so the caller's headers override the defaults above,
    // and the last of two equal names counts.
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = _network.sendCustomRequest(request, method, body);

    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // abort() makes the reply emit finished too, so a timeout leaves the loop the same way as an
    // answer.
    QObject::connect(&timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
    timeout.start(kCallTimeoutMs);
    // finished is not emitted a second time, so entering the loop for a reply that is already done
    // would block for good.
    if (!reply->isFinished())
        loop.exec();

    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP answer the attribute is unset and reads as 0. An error status such as 404 is
    // an answer and leaves networkError empty.
    if (result.status == 0)
        result.networkError = reply->errorString();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.headers = reply->rawHeaderPairs();
    result.body = reply->readAll();
    // A body that is not a JSON object gives an empty envelope; its raw bytes stay in body.
    result.envelope = QJsonDocument::fromJson(result.body).object();
    reply->deleteLater();
    _drain();
    return result;
}

ReferenceBackend::Reply ReferenceBackend::get(const QString& path, const QString& accessToken) {
    Headers headers;
    if (!accessToken.isEmpty())
        headers.append({"Authorization", "Bearer " + accessToken.toLatin1()});
    return call("GET", path, {}, headers);
}

ReferenceBackend::Reply ReferenceBackend::post(const QString& path, const QJsonObject& body,
                                               const QString& accessToken,
                                               const Headers& extraHeaders) {
    Headers headers = extraHeaders;
    // Appended last, so a non-empty accessToken wins over an Authorization header in extraHeaders.
    if (!accessToken.isEmpty())
        headers.append({"Authorization", "Bearer " + accessToken.toLatin1()});
    // An empty object is still sent as "{}", so a POST from here has a body and a content type.
    return call("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
}

ReferenceBackend::Reply ReferenceBackend::put(const QString& path, const QString& accessToken) {
    Headers headers;
    if (!accessToken.isEmpty())
        headers.append({"Authorization", "Bearer " + accessToken.toLatin1()});
    return call("PUT", path, {}, headers);
}

QJsonObject ReferenceBackend::login(const QString& username, const QString& password) {
    const Reply reply =
        post("/oauth/zelmora/login", {{"username", username}, {"password", password}});
    // Other statuses give an empty object without the reason; a test that needs the error code has
    // to call post() itself.
    return reply.status == 200 ? reply.data() : QJsonObject{};
}
