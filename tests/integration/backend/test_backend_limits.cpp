// The backend under load and abuse: sign-ins that do not hold up other requests, throttled
// guessing, bounded bodies, headers and connections, malformed requests, and the session rules
// (refresh grace window, sessions per account).
#include "reference_backend.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSslSocket>
#include <QTest>

#include <memory>

namespace {
// Must not contain a colon, because throttling() splits its "name:password" attempts there.
const QString kPassword = QStringLiteral("Passw0rd!");

// The per-address row of throttling_data() needs seven different names, so that the address
// reaches its limit before an account does.
QJsonObject seed() {
    QJsonArray accounts;
    for (const char* name : {"alice", "bob", "carol", "dave", "erin", "frank", "grace", "heidi"})
        accounts.append(QJsonObject{{"username", name}, {"password", kPassword}});
    return {{"accounts", accounts},
            {"servers", QJsonArray{QJsonObject{{"code", "s1"}, {"is_free_server", true}}}}};
}

// A TLS connection that speaks raw bytes, for requests no HTTP library would send.
class RawConnection {
public:
    // Only starts the connection. Call encrypted() and check it before sending; the backend's own
    // CA file is what lets its certificate pass verification.
    explicit RawConnection(ReferenceBackend& backend) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(backend.caFile()));
        _socket.setSslConfiguration(tls);
        _socket.connectToHostEncrypted("127.0.0.1", backend.port());
    }
    bool encrypted() { return _socket.waitForEncrypted(20000); }
    // flush() writes what the socket takes without blocking. What remains in the buffer goes out
    // during the waits in readUntilClosed().
    void send(const QByteArray& bytes) {
        _socket.write(bytes);
        _socket.flush();
    }
    // Everything until the server closes the connection (or 30 s pass).
    QByteArray readUntilClosed() {
        QDeadlineTimer deadline(30000);
        // Waiting in slices of 200 ms lets the loop notice both the close and the deadline. The
        // result of waitForReadyRead() is ignored because false can mean either a quiet slice or a
        // closed connection.
        while (_socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
            _socket.waitForReadyRead(200);
            _received += _socket.readAll();
        }
        // Picks up bytes that arrived together with the close, after which the loop is not entered
        // again.
        _received += _socket.readAll();
        return _received;
    }
    // Tells the two ways out of readUntilClosed() apart: after a timeout the socket is still
    // connected and this is false.
    bool closedByServer() const { return _socket.state() == QAbstractSocket::UnconnectedState; }
    QSslSocket& socket() { return _socket; }

private:
    QSslSocket _socket;
    QByteArray _received;
};

// Takes the number from a status line such as "HTTP/1.1 401 Unauthorized". An empty or foreign
// answer gives 0, which equals no expected status.
int statusOf(const QByteArray& response) {
    const QList<QByteArray> words = response.left(response.indexOf('\n')).split(' ');
    return words.size() >= 2 && words[0].startsWith("HTTP/1.") ? words[1].toInt() : 0;
}

// The body starts four bytes after the position found, behind the blank line. If it is not a JSON
// object the result is empty, and its "code" then reads as 0.
QJsonObject envelopeOf(const QByteArray& response) {
    const qsizetype body = response.indexOf("\r\n\r\n");
    return QJsonDocument::fromJson(response.mid(body + 4)).object();
}

// Resident memory of a process in kB, read from Linux's /proc: "VmRSS:   12345 kB" gives 12345.
// Returns -1 if the file cannot be opened or has no such line.
qint64 residentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Counts the entries of /proc/<pid>/fd, one for each open descriptor. QDir::System is needed
// because links to sockets point to no file on disk and would otherwise be filtered out.
int openDescriptors(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                   .size());
}

// Returns null after logging the reason, since QVERIFY cannot be used in a function that returns a
// value. Callers check the pointer before they use it.
std::unique_ptr<ReferenceBackend> started(const QStringList& arguments) {
    auto backend = std::make_unique<ReferenceBackend>(arguments, seed());
    QString error;
    if (!backend->start(error)) {
        qWarning().noquote() << error;
        return nullptr;
    }
    return backend;
}

// Gives the whole reply, so that refusals can be examined, whereas the backend's own login() is
// used where just the tokens matter.
ReferenceBackend::Reply login(ReferenceBackend& backend, const QString& user,
                              const QString& password) {
    return backend.post("/oauth/zelmora/login", {{"username", user}, {"password", password}});
}
} // namespace

// Most tests start a backend with arguments of their own, so throttling counts, sessions and
// limits do not carry over. The rows of malformedRequests() are the exception and share one.
class TestBackendLimits : public QObject {
    Q_OBJECT

private slots:
    // Password checks run beside the rest of the API: while a burst of sign-ins is being
    // hashed (at the full default cost), a catalogue request is answered first.
    void signInBurstDoesNotHoldUpOthers() {
        // The attempt limits are raised above the twenty wrong guesses that follow, so each guess
        // has its password hashed and is answered 401 and not 429.
        auto backend = started({"--kdf-iterations", "600000", "--login-attempts", "100",
                                "--login-attempts-per-address", "100"});
        QVERIFY(backend);
        // Obtained before the burst, so the catalogue request measured below needs no password
        // check itself.
        const QString token = backend->login("alice", kPassword).value("access_token").toString();
        QVERIFY(!token.isEmpty());

        // One manager per sign-in, so none waits for a free connection of another.
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(backend->caFile()));
        const QUrl url(
            QStringLiteral("https://127.0.0.1:%1/api/v1/oauth/zelmora/login").arg(backend->port()));
        int finished = 0;
        QList<int> statuses;
        // post() only queues the requests; they are sent once the event loop runs, in the wait
        // below.
        for (int i = 0; i < 20; ++i) {
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            QNetworkRequest request(url);
            request.setSslConfiguration(tls);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            QNetworkReply* reply = managers.back()->post(
                request,
                QJsonDocument(QJsonObject{{"username", "bob"}, {"password", "wrong"}}).toJson());
            connect(reply, &QNetworkReply::finished, this, [&finished, &statuses, reply] {
                ++finished;
                statuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            });
        }
        // Once the first answer is back every sign-in has long reached the server, and most
        // of them still wait for a worker: the catalogue is answered before they are.
        QTRY_VERIFY_WITH_TIMEOUT(finished >= 1, 60000);
        const auto servers = backend->get("/me/servers?protocol=wireguard", token);
        QCOMPARE(servers.status, 200);
        // The heart of the test: the catalogue answer is in while at least one sign-in is not yet
        // finished.
        QVERIFY2(finished < 20, "the catalogue waited for every sign-in");
        QTRY_COMPARE_WITH_TIMEOUT(finished, 20, 120000);
        // Makes sure the burst was real work: had some been throttled or dropped, the catalogue
        // would have been quick for the wrong reason.
        QCOMPARE(statuses.count(401), 20);
    }

    // Guessing is slowed per account and per address; what is refused is a 429 envelope with
    // AUTH_UNAVAILABLE and Retry-After.
    void throttling_data() {
        QTest::addColumn<QStringList>("attempts"); // "name:password" tried in order
        QTest::addColumn<QList<int>>("statuses");
        const QString w = "wrong";
        const QString p = kPassword;
        // Three failures use up the account's attempts, so even the right password gets 429. "bob"
        // still gets in, as three failures are below the six allowed per address.
        QTest::newRow("per account, even with the right password")
            << QStringList{"alice:" + w, "alice:" + w, "alice:" + w, "alice:" + p, "bob:" + p}
            << QList<int>{401, 401, 401, 429, 200};
        // The second attempt is in capitals and still counts towards the same name: only then is
        // the fourth the one refused.
        QTest::newRow("unknown names count alike")
            << QStringList{"nobody:" + w, "NOBODY:" + w, "nobody:" + w, "nobody:" + w}
            << QList<int>{401, 401, 401, 429};
        // One failure for each of six accounts keeps them all below three, but adds up to six for
        // the address. "grace" is refused with the right password on a first attempt.
        QTest::newRow("per address, across accounts")
            << QStringList{"alice:" + w, "bob:" + w,   "carol:" + w, "dave:" + w,
                           "erin:" + w,  "frank:" + w, "grace:" + p}
            << QList<int>{401, 401, 401, 401, 401, 401, 429};
        // The success in third place resets the count of two. Without that, the fourth attempt
        // would be the third failure and the fifth would get 429 instead of 401. The four failures
        // in all stay below the limit per address.
        QTest::newRow("a success clears the account's count")
            << QStringList{"alice:" + w, "alice:" + w, "alice:" + p,
                           "alice:" + w, "alice:" + w, "alice:" + p}
            << QList<int>{401, 401, 200, 401, 401, 200};
    }
    void throttling() {
        QFETCH(QStringList, attempts);
        QFETCH(QList<int>, statuses);
        // Started afresh for each row, so the counts begin at zero.
        auto backend = started(
            {"--login-attempts", "3", "--login-attempts-per-address", "6", "--login-delay", "600"});
        QVERIFY(backend);
        for (qsizetype i = 0; i < attempts.size(); ++i) {
            const QStringList parts = attempts[i].split(u':');
            const auto reply = login(*backend, parts[0], parts[1]);
            QVERIFY2(reply.status == statuses[i],
                     qPrintable(QStringLiteral("attempt %1: %2").arg(i).arg(reply.status)));
            QCOMPARE(reply.envelope.value("code").toInt(), statuses[i]);
            if (statuses[i] == 429) {
                QCOMPARE(reply.errorCode(), QString("AUTH_UNAVAILABLE"));
                const int retryAfter = reply.header("Retry-After").toInt();
                // A missing header converts to 0 and fails the lower bound. The upper bound is the
                // value given as --login-delay.
                QVERIFY2(retryAfter >= 1 && retryAfter <= 600, reply.header("Retry-After"));
            }
        }
    }

    // Guesses sent side by side count from the moment they arrive, not once their passwords
    // have been checked: only the free attempts get an answer on the password.
    void parallelGuessesAreThrottledToo() {
        // The high hashing cost keeps the first checks busy while the other guesses arrive. A
        // backend that counted failures only after hashing would let more than three through.
        auto backend = started(
            {"--kdf-iterations", "600000", "--login-attempts", "3", "--login-delay", "600"});
        QVERIFY(backend);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(backend->caFile()));
        const QUrl url(
            QStringLiteral("https://127.0.0.1:%1/api/v1/oauth/zelmora/login").arg(backend->port()));
        // A single manager opens just a few connections to one host at a time and would queue the
        // rest, so the guesses would not arrive side by side.
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        QList<int> statuses;
        for (int i = 0; i < 10; ++i) {
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            QNetworkRequest request(url);
            request.setSslConfiguration(tls);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            QNetworkReply* reply = managers.back()->post(
                request,
                QJsonDocument(QJsonObject{{"username", "alice"}, {"password", "wrong"}}).toJson());
            connect(reply, &QNetworkReply::finished, this, [&statuses, reply] {
                statuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), qsizetype(10), 120000);
        // Three attempts are free, so of ten guesses three get an answer on the password and seven
        // are refused, whichever connections they came on.
        QCOMPARE(statuses.count(401), 3);
        QCOMPARE(statuses.count(429), 7);
    }

    // Requests the parser must refuse: each gets its status as an envelope and the connection
    // closes; the server keeps serving.
    void malformedRequests_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        // Stops after the Host line, so each row can add its own length header and the blank line
        // that ends the headers.
        const QByteArray post = "POST /api/v1/oauth/zelmora/login HTTP/1.1\r\nHost: x\r\n";
        // Carries one byte of the announced 10 MiB; malformedRequests() recognises the row by this
        // number and sends the rest.
        QTest::newRow("10 MB body")
            << post + "Content-Length: 10485760\r\n\r\n{" << 413 << "PAYLOAD_TOO_LARGE";
        // 65537 is 64 * 1024 + 1. No body follows, so the refusal has to come from the announced
        // length alone.
        QTest::newRow("body just over 64 KiB") << post + "Content-Length: 65537\r\n\r\n"
                                               << 413 << "PAYLOAD_TOO_LARGE";
        // The chunk is well formed; it is the missing Content-Length that gets 411.
        QTest::newRow("chunked body") << post + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"
                                      << 411 << "LENGTH_REQUIRED";
        QTest::newRow("length not a number") << post + "Content-Length: 12abc\r\n\r\n"
                                             << 400 << "BAD_REQUEST";
        // Neither value can be preferred: the two would end the body, and so begin the next
        // request, at different places.
        QTest::newRow("two different lengths")
            << post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}" << 400 << "BAD_REQUEST";
        QTest::newRow("negative length") << post + "Content-Length: -1\r\n\r\n"
                                         << 400 << "BAD_REQUEST";
        QTest::newRow("header too large")
            << "GET /api/v1/me HTTP/1.1\r\nX-Big: " + QByteArray(20000, 'a') + "\r\n\r\n"
            << 431 << "HEADERS_TOO_LARGE";
        QByteArray many = "GET /api/v1/me HTTP/1.1\r\n";
        // The 200 fields come to less than 2 kB, far below the 20000 bytes of the row above, so it
        // is their number that is refused and not their size.
        for (int i = 0; i < 200; ++i)
            many += "X-" + QByteArray::number(i) + ": 1\r\n";
        QTest::newRow("too many header fields") << many + "\r\n" << 431 << "HEADERS_TOO_LARGE";
        QTest::newRow("garbage line")
            << QByteArray("\x01\x02\x03 hello\r\n\r\n") << 400 << "BAD_REQUEST";
        QTest::newRow("no version") << QByteArray("GET /api/v1/me\r\n\r\n") << 400 << "BAD_REQUEST";
        QTest::newRow("absolute target")
            << QByteArray("GET http://x/api/v1/me HTTP/1.1\r\n\r\n") << 400 << "BAD_REQUEST";
        QTest::newRow("other HTTP version")
            << QByteArray("GET /api/v1/me HTTP/2.0\r\n\r\n") << 505 << "HTTP_VERSION_NOT_SUPPORTED";
        QTest::newRow("header without colon")
            << QByteArray("GET /api/v1/me HTTP/1.1\r\nBroken\r\n\r\n") << 400 << "BAD_REQUEST";
        QTest::newRow("folded header")
            << QByteArray("GET /api/v1/me HTTP/1.1\r\nX-A: 1\r\n  more\r\n\r\n") << 400
            << "BAD_REQUEST";
        // A hex escape takes in as many hex digits as follow, so the letter after \x01 has to be
        // one that is not a hex digit, such as z.
        QTest::newRow("control character in a value")
            << QByteArray("GET /api/v1/me HTTP/1.1\r\nX-A: a\x01z\r\n\r\n") << 400 << "BAD_REQUEST";
    }
    void malformedRequests() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        // Started by the first row and kept for the rest, so each later row also shows that the
        // backend survived the earlier requests.
        if (!_shared) {
            _shared = started({});
            QVERIFY(_shared);
        }
        // Taken before the connection opens. The growth allowed further down, 8 * 1024 kB or 8
        // MiB, is less than the 10 MiB body, so holding that body whole would exceed it.
        const qint64 before = residentKb(_shared->processId());
        RawConnection connection(*_shared);
        QVERIFY(connection.encrypted());
        connection.send(request);
        // True only for the 10 MB row. 160 blocks of 64 KiB make 10485760 bytes, the announced
        // length, and the loop stops early once the connection is no longer up.
        if (request.contains("10485760")) {
            // Keep sending the announced body: the refusal comes without reading it whole.
            for (int i = 0;
                 i < 160 && connection.socket().state() == QAbstractSocket::ConnectedState; ++i)
                connection.send(QByteArray(64 * 1024, 'x'));
        }
        const QByteArray response = connection.readUntilClosed();
        QVERIFY2(connection.closedByServer(), "the connection stayed open");
        QCOMPARE(statusOf(response), status);
        const QJsonObject envelope = envelopeOf(response);
        QCOMPARE(envelope.value("code").toInt(), status);
        QCOMPARE(envelope.value("data")["error_code"].toString(), errorCode);
        // Nothing of the refused request was kept. (Under AddressSanitizer freed memory stays
        // in quarantine, so the figure says nothing there.)
#ifndef __SANITIZE_ADDRESS__
        QVERIFY2(residentKb(_shared->processId()) - before < 8 * 1024,
                 "the refused body was held in memory");
#else
        // Keeps the compiler from warning about a variable that is not read in this build.
        Q_UNUSED(before);
#endif
        // A request without a token gets AUTH_MISSING, which is enough to show that the backend
        // still accepts connections and answers.
        QCOMPARE(_shared->get("/me").errorCode(), QString("AUTH_MISSING"));
    }

    // Requests sent back to back on one connection are answered one after the other, in
    // order, and "Connection: close" ends the connection after its answer.
    void pipelinedRequestsAreAnsweredInOrder() {
        auto backend = started({});
        QVERIFY(backend);
        RawConnection connection(*backend);
        QVERIFY(connection.encrypted());
        const QByteArray body = R"({"username":"alice","password":"wrong"})";
        // All three requests go out in one write, so the second and third can reach the server
        // before the first is answered. The last asks for the close, without which
        // readUntilClosed() would wait on.
        connection.send("GET /api/v1/me HTTP/1.1\r\nHost: x\r\n\r\n"
                        "POST /api/v1/oauth/zelmora/login HTTP/1.1\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body +
                        "GET /api/v1/nothing HTTP/1.1\r\nConnection: close\r\n\r\n");
        const QByteArray response = connection.readUntilClosed();
        QVERIFY(connection.closedByServer());
        QList<int> statuses;
        // The answers arrive as one run of bytes, so each is found by its status line. Searching
        // on from at + 1 steps past the line just read.
        for (qsizetype at = response.indexOf("HTTP/1.1 "); at >= 0;
             at = response.indexOf("HTTP/1.1 ", at + 1))
            statuses << statusOf(response.mid(at));
        // In order: no token, wrong password, unknown path.
        QCOMPARE(statuses, (QList<int>{401, 401, 404}));
    }

    // Neither silence, nor a trickle, nor plain HTTP on the TLS port keeps a connection.
    void stalledConnectionsAreClosed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("tls");
        QTest::newRow("silent after the handshake") << QByteArray() << true;
        QTest::newRow("half a request") << QByteArray("GET /api/v1/me HTTP/1.1\r\nHo") << true;
        // Announces ten bytes and sends two, so the server is left waiting for eight more.
        QTest::newRow("body shorter than announced")
            << QByteArray("POST /api/v1/oauth/zelmora/login HTTP/1.1\r\nContent-Length: 10\r\n"
                          "\r\n{}")
            << true;
        // The rows with tls false connect over plain TCP, so the server waits for a TLS handshake
        // that does not come.
        QTest::newRow("no handshake at all") << QByteArray() << false;
        QTest::newRow("plain HTTP") << QByteArray("GET /api/v1/me HTTP/1.1\r\n\r\n") << false;
    }
    void stalledConnectionsAreClosed() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, tls);
        // A short timeout, so that the close comes well within the 30 seconds the test is willing
        // to wait.
        auto backend = started({"--idle-timeout", "1"});
        QVERIFY(backend);
        QTcpSocket plain;
        std::unique_ptr<RawConnection> secure;
        if (tls) {
            secure = std::make_unique<RawConnection>(*backend);
            QVERIFY(secure->encrypted());
            if (!bytes.isEmpty())
                secure->send(bytes);
            // The bytes received are ignored: whether the server answers before it hangs up is
            // left open, only the close counts.
            secure->readUntilClosed();
            QVERIFY(secure->closedByServer());
        } else {
            plain.connectToHost("127.0.0.1", backend->port());
            QVERIFY(plain.waitForConnected(10000));
            plain.write(bytes);
            // The plain socket relies on the event loop, which this macro keeps running, to send
            // its bytes and to notice the close. RawConnection does the same with blocking waits.
            QTRY_COMPARE_WITH_TIMEOUT(plain.state(), QAbstractSocket::UnconnectedState, 30000);
        }
        QCOMPARE(backend->get("/me").errorCode(), QString("AUTH_MISSING"));
    }

    // Idle TLS connections beyond a limit: the server stays within it by closing the idlest,
    // and a new client is still served.
    void idleConnectionsDoNotLockOthersOut_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("connections");
        // The server's open descriptors must stay below this plus 32: below 96 in the first row
        // and below 48 in the second, while far more clients connect.
        QTest::addColumn<int>("limit");
        QTest::newRow("a thousand from one address, default limits") << QStringList{} << 1000 << 64;
        // The limit per address is raised out of the way, so that the total of 16 is what takes
        // effect although all clients share one address.
        QTest::newRow("over the limit in total")
            << QStringList{"--max-connections", "16", "--max-connections-per-address", "1000"}
            << 100 << 16;
    }
    void idleConnectionsDoNotLockOthersOut() {
        QFETCH(QStringList, arguments);
        QFETCH(int, connections);
        QFETCH(int, limit);
        auto backend = started(arguments);
        QVERIFY(backend);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(backend->caFile()));
        // A set, because a socket may first be encrypted and later be closed by the server; it
        // still counts once.
        QSet<QSslSocket*> settled; // encrypted, or closed by the server on the way
        // Destroying a connected socket can emit disconnected(), whose handler inserts into the
        // set. Declared after it, the sockets are destroyed first, while the set still exists.
        std::vector<std::unique_ptr<QSslSocket>> sockets; // gone before `settled`
        for (int i = 0; i < connections; ++i) {
            auto socket = std::make_unique<QSslSocket>();
            QSslSocket* raw = socket.get();
            socket->setSslConfiguration(tls);
            connect(raw, &QSslSocket::encrypted, this, [&settled, raw] { settled.insert(raw); });
            connect(raw, &QSslSocket::disconnected, this, [&settled, raw] { settled.insert(raw); });
            socket->connectToHostEncrypted("127.0.0.1", backend->port());
            sockets.push_back(std::move(socket));
            // Paces the clients in batches of 50. At i = 99 a hundred have been started and 49
            // must have settled, so at most 51 are still under way. At i = 49 the bound is -1 and
            // nothing is waited for.
            if (i % 50 == 49)
                QTRY_VERIFY_WITH_TIMEOUT(settled.size() >= i - 50, 60000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), qsizetype(connections), 120000);
        // Made while the idle connections still crowd the server: a newcomer must get its answer
        // all the same.
        QCOMPARE(backend->get("/me").errorCode(), QString("AUTH_MISSING"));
        // A few descriptors are the server's own.
        QVERIFY2(openDescriptors(backend->processId()) < limit + 32,
                 qPrintable(QString::number(openDescriptors(backend->processId()))));
    }

    // A refresh resent moments after it was answered gets the same pair; later, or after that
    // pair was used, presenting the spent token ends the session.
    void refreshGraceWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("usePairFirst");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("samePair");
        QTest::newRow("resent at once") << QStringList{} << false << 0 << true;
        // Spending the new pair proves that the client received it, so the old token no longer has
        // an excuse, even though the window is still open.
        QTest::newRow("after the new pair was spent") << QStringList{} << true << 0 << false;
        // The wait of 1500 ms outlasts the window of one second.
        QTest::newRow("after the window")
            << QStringList{"--refresh-grace", "1"} << false << 1500 << false;
        // With a window of zero even an immediate resend counts as reuse.
        QTest::newRow("no window") << QStringList{"--refresh-grace", "0"} << false << 0 << false;
    }
    void refreshGraceWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, usePairFirst);
        QFETCH(int, waitMs);
        QFETCH(bool, samePair);
        auto backend = started(arguments);
        QVERIFY(backend);
        const QJsonObject first = backend->login("alice", kPassword);
        auto refresh = [&](const QJsonValue& token) {
            return backend->post("/oauth/zelmora/refresh", {{"refresh_token", token}});
        };
        // Spends the first refresh token; everything after this is about presenting it a second
        // time.
        const auto rotated = refresh(first.value("refresh_token"));
        QCOMPARE(rotated.status, 200);
        // Follows the newest pair, so that the last check uses an access token that would still be
        // valid if the session had not been ended.
        QJsonObject current = rotated.data();
        if (usePairFirst) {
            const auto next = refresh(current.value("refresh_token"));
            QCOMPARE(next.status, 200);
            current = next.data();
        }
        if (waitMs > 0)
            QTest::qWait(waitMs);

        const auto again = refresh(first.value("refresh_token"));
        if (samePair) {
            QCOMPARE(again.status, 200);
            // Compares the whole data object, so the resend must return the pair already issued
            // and not create another.
            QCOMPARE(again.data(), rotated.data());
            QCOMPARE(backend->get("/me", current.value("access_token").toString()).status, 200);
        } else {
            QCOMPARE(again.status, 401);
            QCOMPARE(again.errorCode(), QString("REFRESH_INVALID"));
            // AUTH_INVALID for the newest access token shows that the session itself has ended,
            // not merely that the old refresh token was refused.
            QCOMPARE(backend->get("/me", current.value("access_token").toString()).errorCode(),
                     QString("AUTH_INVALID"));
        }
    }

    // An account keeps its newest sessions; the oldest give way.
    void sessionsPerAccountAreCapped() {
        auto backend = started({"--max-sessions", "2"});
        QVERIFY(backend);
        QStringList tokens;
        // Three sign-ins against a limit of two: the third pushes out the first session, so
        // tokens[0] fails while the other two still work.
        for (int i = 0; i < 3; ++i)
            tokens << backend->login("alice", kPassword).value("access_token").toString();
        QCOMPARE(backend->get("/me", tokens[0]).errorCode(), QString("AUTH_INVALID"));
        QCOMPARE(backend->get("/me", tokens[1]).status, 200);
        QCOMPARE(backend->get("/me", tokens[2]).status, 200);
        // Another account's sessions are its own.
        QCOMPARE(
            backend->get("/me", backend->login("bob", kPassword).value("access_token").toString())
                .status,
            200);
    }

private:
    // Used by malformedRequests() alone; it stays up until the test object is destroyed.
    std::unique_ptr<ReferenceBackend> _shared;
};

// The event loop of the QCoreApplication created here drives the asynchronous sockets and replies
// during the QTRY waits.
QTEST_GUILESS_MAIN(TestBackendLimits)
#include "test_backend_limits.moc"
