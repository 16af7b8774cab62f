#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>

#include <chrono>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSingleInstance, "SingleInstance")

using namespace std::chrono_literals;

namespace {

// A sender gets this long to deliver its link before it is dropped.
constexpr auto receiveLimit = 5s;
// A launch that finds the lock taken tries this long to reach the instance, which may still be
// between taking the lock and listening.
constexpr auto connectLimit = 3s;

// The user's runtime folder, or /tmp/<name>-<uid> made private to the user. A folder that
// exists but belongs to someone else, or that others can enter, is not used; in the shared
// temporary folder neither is a symbolic link, which anyone could have put there to send the
// socket, and the mode change below, to a folder of their choosing.
QString privateFolder(const QString& name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder = runtime;
    const bool shared = folder.isEmpty() || !QFileInfo(folder).isDir();
    if (shared)
        folder = QDir::tempPath() + QStringLiteral("/%1-%2").arg(name).arg(::getuid());
    struct stat info {};
    const QByteArray path = QFile::encodeName(folder);
    if (::lstat(path.constData(), &info) != 0)
        ::mkdir(path.constData(), 0700);
    const int found = shared ? ::lstat(path.constData(), &info) : ::stat(path.constData(), &info);
    if (found != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return QString();
    if ((info.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return QString();
    return folder;
}

// Strict UTF-8 or nothing.
std::optional<QString> decodeLink(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

SingleInstance::SingleInstance(QString name, Clock& clock, QObject* parent)
    : QObject(parent), _name(std::move(name)), _clock(clock) {
    _folder = privateFolder(_name);
    if (!_folder.isEmpty())
        _socketPath = _folder + QStringLiteral("/%1.socket").arg(_name);
}

SingleInstance::~SingleInstance() {
    if (_server)
        _server->close();
}

SingleInstance::Role SingleInstance::start(const QString& link) {
    if (_folder.isEmpty()) {
        // Without a private folder there is no safe place for the socket; run on alone.
        qCWarning(lcSingleInstance).noquote() << "⚠️ no private runtime folder; running alone";
        return Role::First;
    }
    _lock = std::make_unique<QLockFile>(_folder + QStringLiteral("/%1.lock").arg(_name));
    // Held for the life of the process; a holder that died leaves a stale lock that is taken over.
    _lock->setStaleLockTime(0);
    if (!_lock->tryLock(0)) {
        _lock.reset();
        return forward(link) ? Role::Forwarded : Role::Failed;
    }

    QLocalServer::removeServer(_socketPath); // left by an instance that died
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_socketPath)) {
        qCWarning(lcSingleInstance).noquote()
            << "⚠️ cannot listen for other launches:" << _server->errorString();
        return Role::First;
    }
    connect(_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    qCInfo(lcSingleInstance).noquote() << "▶️ listening for other launches";
    return Role::First;
}

bool SingleInstance::forward(const QString& link) {
    const QByteArray payload = link.toUtf8();
    if (payload.size() > maxLinkBytes) {
        qCWarning(lcSingleInstance).noquote() << "⚠️ link too long to hand over; dropped";
        return false;
    }
    QLocalSocket socket;
    const auto deadline = std::chrono::steady_clock::now() + connectLimit;
    while (true) {
        socket.connectToServer(_socketPath);
        if (socket.waitForConnected(500))
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            qCWarning(lcSingleInstance).noquote()
                << "❌ another instance runs but does not answer:" << socket.errorString();
            return false;
        }
        QThread::msleep(100);
    }
    socket.write(payload);
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(1000)) {
    }
    const bool written = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    if (!written) {
        qCWarning(lcSingleInstance).noquote() << "❌ could not hand over the link";
        return false;
    }
    qCInfo(lcSingleInstance).noquote() << "✅ handed over to the running instance";
    return true;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        socket->setParent(this);
        receive(socket);
    }
}

void SingleInstance::receive(QLocalSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    auto overflow = std::make_shared<bool>(false);
    std::shared_ptr<Timer> limit = _clock.createTimer();
    connect(limit.get(), &Timer::timeout, socket, [socket] {
        qCWarning(lcSingleInstance).noquote()
            << "⚠️ a launch took too long to hand over; dropped";
        socket->abort();
        socket->deleteLater();
    });
    limit->start(std::chrono::duration_cast<std::chrono::milliseconds>(receiveLimit));

    connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, overflow] {
        if (*overflow)
            return;
        buffer->append(socket->readAll());
        if (buffer->size() > maxLinkBytes) {
            qCWarning(lcSingleInstance).noquote()
                << "⚠️ link from another launch too long; dropped";
            *overflow = true;
            buffer->clear();
            socket->abort();
            socket->deleteLater();
        }
    });
    // The timer lives as long as this connection, that is until the socket is deleted.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer, overflow, limit] {
        const bool timedOut = !limit->isActive();
        socket->deleteLater();
        if (*overflow || timedOut)
            return;
        buffer->append(socket->readAll());
        if (buffer->size() > maxLinkBytes)
            return;
        const auto link = decodeLink(*buffer);
        if (!link) {
            qCWarning(lcSingleInstance).noquote()
                << "⚠️ link from another launch is not UTF-8; dropped";
            return;
        }
        qCInfo(lcSingleInstance).noquote()
            << (link->isEmpty() ? "🔔 another launch asked for the window"
                                : "🔔 another launch handed over a link");
        emit activated(*link);
    });
}

QString SingleInstance::linkFromArguments(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments.at(i).startsWith(u'-'))
            return arguments.at(i);
    }
    return QString();
}
