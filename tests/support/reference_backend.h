#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The real zelmora-backend as a test fixture: a process on a loopback port with its own
// database, serving HTTPS with a certificate from a throw-away CA (make-test-ca), and a
// blocking HTTPS caller that trusts exactly that CA.
//
// The binary comes from $ZELMORA_BACKEND_BIN, make-test-ca from $ZELMORA_TEST_SUPPORT_DIR.
// With ZELMORA_TEST_POSTGRESQL=1 the database is a fresh one on a private PostgreSQL server
// (TestPostgresql) instead of an SQLite file.
class ReferenceBackend {
public:
    struct Reply {
        int status = 0;       // HTTP status, 0 when no answer came
        QString networkError; // empty when an HTTP answer arrived
        QByteArray contentType;
        QList<QPair<QByteArray, QByteArray>> headers; // as received
        QByteArray body;
        QJsonObject envelope; // the decoded body when it is a JSON object

        QString errorCode() const;
        QJsonObject data() const;
        QJsonArray dataList() const;
        QJsonObject fieldErrors() const;
        QByteArray header(QByteArrayView name) const;
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // `arguments` are added to the command line; `seed` is passed with --seed on stdin.
    explicit ReferenceBackend(QStringList arguments = {}, QJsonObject seed = {});
    ~ReferenceBackend();
    ReferenceBackend(const ReferenceBackend&) = delete;
    ReferenceBackend& operator=(const ReferenceBackend&) = delete;

    // Starts the process and waits until it listens; false with `error` filled otherwise.
    // After stop() it starts again on the same database (with a fresh certificate and port).
    bool start(QString& error);
    void stop();
    // Replace the added command-line arguments and the seed for the next start() (an empty
    // seed seeds nothing).
    void setArguments(QStringList arguments) { _arguments = std::move(arguments); }
    void setSeed(QJsonObject seed) { _seed = std::move(seed); }

    quint16 port() const { return _port; }
    // The backend's process id while it runs (for tests that freeze or kill it), else 0.
    qint64 processId() const { return _process.processId(); }
    QString caFile() const;
    QString workDir() const { return _dir.path(); }
    // Everything the process wrote to stdout and stderr so far.
    QString output();

    // `path` is relative to /api/v1 unless it starts with "//" (then relative to the root,
    // e.g. "//dev/bot/register-link"); it may carry a query.
    Reply call(const QByteArray& method, const QString& path, const QByteArray& body = {},
               const Headers& headers = {});
    Reply get(const QString& path, const QString& accessToken = {});
    Reply post(const QString& path, const QJsonObject& body, const QString& accessToken = {},
               const Headers& headers = {});
    Reply put(const QString& path, const QString& accessToken = {});

    // Signs in and gives the token object (data of the login reply); empty on failure.
    QJsonObject login(const QString& username, const QString& password);

private:
    QUrl _url(const QString& path) const;
    void _drain();

    QStringList _arguments;
    QJsonObject _seed;
    QTemporaryDir _dir;
    QProcess _process;
    QByteArray _output;
    quint16 _port = 0;
    QString _database; // the --database value, kept across restarts
    QNetworkAccessManager _network;
    QSslConfiguration _ssl;
};
