/*
 * Talks to the tunnel service over a local socket, one compact JSON object per line. Each public
 * call becomes a request with its own id; it connects if needed, subscribes again if the
 * connection is new, writes the line and suspends until the answer with that id, a deadline or the
 * loss of the connection completes its reply. Lines without an id are events, passed on as
 * signals, or a refusal of the whole connection. Once initialize() has been called, a lost
 * connection starts a timer that retries until the subscription stands again.
 */
#include "platform/linux_tunnel_plugin.h"

#include "tunnel_wire.h"
#include "utils/errors/tunnel_error_messages.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>

#include <coroutine>

Q_LOGGING_CATEGORY(lcLinuxTunnelPlugin, "LinuxTunnelPlugin")

using namespace std::chrono_literals;
namespace Field = TunnelWire::Field;
namespace Op = TunnelWire::Op;

namespace {
// Covers the connection alone. A request's own deadline starts only when its line is written, so a
// call can take longer than the timeout it passes.
constexpr auto connectTimeout = 5s;
constexpr auto shortTimeout = 15s;
constexpr auto startTimeout = 60s;
constexpr auto reconnectInterval = 1s;
} // namespace

// One awaited outcome: an answer, or a failure (English text and failure code). Completes once;
// the waiting coroutine is resumed from the event loop, never from inside the plug-in's own
// handlers.
struct TunnelServiceReply {
    // Whether this is set tells success from failure, not what it holds: a successful connection
    // attempt completes with an empty object.
    std::optional<QJsonObject> answer;
    QString failure;
    QString failureCode;
    bool done = false;
    std::coroutine_handle<> waiter;
    std::unique_ptr<QTimer> deadline;

    void complete(std::optional<QJsonObject> result, const QString& error = {},
                  const QString& code = TunnelErrorMessages::unreachable) {
        // The first outcome wins. An answer, the deadline and a closing socket can each try to
        // complete the same reply, and later ones change nothing.
        if (done)
            return;
        done = true;
        answer = std::move(result);
        failure = error;
        failureCode = code;
        deadline.reset();
        // With no waiter yet, nothing is queued; the awaiter then finds the reply done and does
        // not suspend at all.
        if (const auto handle = std::exchange(waiter, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    void expireAfter(std::chrono::milliseconds timeout, const QString& message) {
        deadline = std::make_unique<QTimer>();
        deadline->setSingleShot(true);
        // The reply owns the timer, so destroying the reply also removes this callback and its raw
        // pointer.
        QObject::connect(deadline.get(), &QTimer::timeout, [this, message] {
            // complete() drops the timer that is calling us: let it finish first.
            QTimer* firing = deadline.release();
            firing->deleteLater();
            complete(std::nullopt, message, TunnelErrorMessages::noAnswer);
        });
        deadline->start(timeout);
    }
};

namespace {

// Shares ownership of the reply, which therefore outlives its removal from the pending table while
// a coroutine still waits for it.
struct ReplyAwaiter {
    std::shared_ptr<TunnelServiceReply> reply;
    bool await_ready() const noexcept { return reply->done; }
    void await_suspend(std::coroutine_handle<> handle) { reply->waiter = handle; }
    void await_resume() const noexcept {}
};

ReplyAwaiter awaitReply(std::shared_ptr<TunnelServiceReply> reply) {
    return {std::move(reply)};
}

// The failure for the user (its code's sentence), with the English detail logged here only.
TunnelPluginError failure(const QString& code, const QString& detail) {
    qCWarning(lcLinuxTunnelPlugin).noquote() << "❌" << detail << "(" + code + ")";
    return TunnelPluginError(code, detail);
}

TunnelPluginError closed() {
    return failure(TunnelErrorMessages::internal, QStringLiteral("the tunnel plug-in was closed"));
}

} // namespace

LinuxTunnelPlugin::LinuxTunnelPlugin(QString path, QObject* parent)
    : TunnelPlugin(parent), _socketPath(std::move(path)), _socket(new QLocalSocket(this)) {
    connect(_socket, &QLocalSocket::readyRead, this, &LinuxTunnelPlugin::_onReadyRead);
    connect(_socket, &QLocalSocket::disconnected, this, &LinuxTunnelPlugin::_onDisconnected);
    connect(_socket, &QLocalSocket::connected, this, [this] {
        if (_connecting)
            _connecting->complete(QJsonObject{});
    });
    // Only errors before the connection stands end the attempt; the loss of an established one is
    // handled by _onDisconnected().
    connect(_socket, &QLocalSocket::errorOccurred, this, [this] {
        if (_connecting && _socket->state() != QLocalSocket::ConnectedState)
            _connecting->complete(std::nullopt, _socket->errorString());
    });
    _reconnectTimer.setInterval(reconnectInterval);
    connect(&_reconnectTimer, &QTimer::timeout, this, [this] { _reconnect(); });
}

LinuxTunnelPlugin::~LinuxTunnelPlugin() {
    // Comes first, so that closing the socket cannot call handlers of an object being destroyed.
    _socket->disconnect(this);
    if (_connecting)
        _connecting->complete(std::nullopt, QStringLiteral("the tunnel plug-in was closed"));
    // Completes the requests still waiting, which would otherwise stay suspended for good. They
    // resume from the event loop, after this object is gone.
    _failAll(QStringLiteral("the tunnel plug-in was closed"));
}

QCoro::Task<void> LinuxTunnelPlugin::_ensureConnected() {
    if (_socket->state() == QLocalSocket::ConnectedState)
        co_return;
    QPointer<LinuxTunnelPlugin> self(this);
    // A finished attempt is not reused. The new one forgets an earlier refusal and gets a fresh
    // line reader, so that half a line from the old connection is not joined to the first bytes of
    // the new one.
    if (!_connecting || _connecting->done) {
        _refusal.clear();
        _reader = TunnelWire::LineReader();
        _connecting = std::make_shared<TunnelServiceReply>();
        _connecting->expireAfter(connectTimeout, QStringLiteral("connection timed out"));
        auto attempt = _connecting;
        // Drops what an earlier attempt left behind, such as a connect still under way when its
        // deadline passed.
        _socket->abort();
        _socket->connectToServer(_socketPath);
        // A local socket can connect or fail within connectToServer() itself, so the state is
        // checked here as well. If a signal has already completed the attempt, this has no effect.
        if (_socket->state() == QLocalSocket::ConnectedState)
            attempt->complete(QJsonObject{});
        else if (_socket->state() == QLocalSocket::UnconnectedState)
            attempt->complete(std::nullopt, _socket->errorString());
    }
    const auto attempt = _connecting;
    co_await awaitReply(attempt);
    if (!attempt->answer)
        throw failure(TunnelErrorMessages::unreachable,
                      QStringLiteral("the tunnel service is not reachable at %1 (%2); is "
                                     "zelmora-tunneld running?")
                          .arg(_socketPath, attempt->failure));
    if (!self)
        throw closed();
    qCInfo(lcLinuxTunnelPlugin).noquote() << "✅ connected to the tunnel service at" << _socketPath;
}

QCoro::Task<QJsonObject> LinuxTunnelPlugin::_request(QString op, QJsonObject body,
                                                     std::chrono::milliseconds timeout) {
    // The plug-in may be destroyed during any co_await; after each one, members are touched only
    // once this pointer has been checked.
    QPointer<LinuxTunnelPlugin> self(this);
    co_await _ensureConnected();
    if (!self)
        throw closed();
    // The service may have refused the connection as soon as it was made; the request then fails
    // with that reason instead of waiting for its deadline.
    if (!_refusal.isEmpty())
        throw failure(_refusalCode, _refusal);
    const bool subscribing = op == Op::initialize;
    // A fresh connection after the service came back, or a first initialisation that failed:
    // subscribe before anything else, or this connection would never carry stage and traffic
    // reports. A start or a stop settles the stage itself and reports it; before anything else
    // the tunnel is reported as the service sees it now.
    if (!subscribing && _registration && !_subscribed) {
        // Calls back into _request() with the initialize operation, which skips this branch, so
        // the recursion ends after one level.
        co_await _resubscribe(op != Op::start && op != Op::stop);
        if (!self)
            throw closed();
    }
    const qint64 id = _nextId++;
    body.insert(Field::id, id);
    body.insert(Field::op, op);
    auto reply = std::make_shared<TunnelServiceReply>();
    reply->expireAfter(timeout,
                       QStringLiteral("the tunnel service did not answer \"%1\" in time").arg(op));
    _pending.insert(id, reply);
    // Compact JSON escapes line breaks inside texts, so the added newline is the only one and
    // marks the end of the message.
    _socket->write(QJsonDocument(body).toJson(QJsonDocument::Compact) + '\n');
    _socket->flush();
    co_await awaitReply(reply);
    // Matters after a timeout, when the entry is still in the table. A late answer then finds no
    // reply and is dropped.
    if (self)
        _pending.remove(id);
    if (!reply->answer)
        throw failure(reply->failureCode, reply->failure);
    // An answer without a true "ok" member counts as refused. The service's own code is passed on
    // if it sent one; otherwise the failure is reported as internal.
    if (!reply->answer->value(Field::ok).toBool()) {
        QString error = reply->answer->value(Field::error).toString();
        if (error.isEmpty())
            error = QStringLiteral("the tunnel service refused \"%1\"").arg(op);
        const QString code = reply->answer->value(Field::code).toString();
        throw failure(code.isEmpty() ? TunnelErrorMessages::internal : code,
                      QStringLiteral("%1: %2").arg(op, error));
    }
    // Set only after a positive answer, so a failed initialisation leaves the next request to
    // subscribe again.
    if (subscribing && self)
        _subscribed = true;
    co_return *reply->answer;
}

QJsonObject LinuxTunnelPlugin::_initializeBody(const Registration& registration) {
    return {{Field::interfaceName, registration.interfaceName}};
}

QCoro::Task<void> LinuxTunnelPlugin::initialize(QString interfaceName, QString /*appGroup*/,
                                                QString /*displayName*/) {
    // Kept even when this first initialisation fails (the service not started yet): the next
    // request initialises again before it goes out.
    _registration = Registration{interfaceName};
    _subscribed = false;
    co_await _request(Op::initialize, _initializeBody(*_registration), shortTimeout);
}

// The extension identifier names the tunnel's process on Apple platforms; here the service is it.
QCoro::Task<void> LinuxTunnelPlugin::startVpn(QString serverAddress, QString wgQuickConfig,
                                              QString /*providerBundleIdentifier*/,
                                              QStringList dnsServers) {
    QJsonObject body;
    body.insert(Field::serverAddress, serverAddress);
    body.insert(Field::config, wgQuickConfig);
    // Asked at each start, so a changed setting takes effect with the next one; with no function
    // set, the local network stays allowed.
    body.insert(Field::allowLan, _allowLan ? _allowLan() : true);
    if (!dnsServers.isEmpty())
        body.insert(Field::dns, QJsonArray::fromStringList(dnsServers));
    co_await _request(Op::start, std::move(body), startTimeout);
}

QCoro::Task<void> LinuxTunnelPlugin::stopVpn() {
    co_await _request(Op::stop, {}, startTimeout);
}

QCoro::Task<QString> LinuxTunnelPlugin::currentStage() {
    const QJsonObject answer = co_await _request(Op::stage, {}, shortTimeout);
    // An answer without a stage gives the empty text, which vpnStageFromString() reads as
    // disconnected.
    co_return answer.value(Field::stage).toString();
}

QCoro::Task<void> LinuxTunnelPlugin::recheck() {
    co_await _request(Op::recheck, {}, shortTimeout);
}

QCoro::Task<QJsonObject> LinuxTunnelPlugin::protectionReport() {
    const QJsonObject answer = co_await _request(Op::report, {}, shortTimeout);
    // A missing or mistyped report gives an empty object, which ProtectionStatus::fromJson() reads
    // as state None without checks.
    co_return answer.value(Field::report).toObject();
}

QCoro::Task<QJsonObject> LinuxTunnelPlugin::leakSelfTest() {
    const QJsonObject answer = co_await _request(Op::selfTest, {}, shortTimeout);
    co_return answer.value(Field::selfTest).toObject();
}

void LinuxTunnelPlugin::_onReadyRead() {
    QPointer<LinuxTunnelPlugin> self(this);
    const QList<TunnelWire::LineReader::Line> lines = _reader.feed(_socket->readAll());
    for (const TunnelWire::LineReader::Line& line : lines) {
        // A receiver of the signals sent for the previous line may have deleted the plug-in.
        if (!self)
            return;
        if (line.tooLong) {
            qCWarning(lcLinuxTunnelPlugin) << "❌ the tunnel service sent an overlong line";
            // The remaining lines of this batch are dropped too; requests still waiting fail
            // through _onDisconnected().
            _socket->abort();
            return;
        }
        _onLine(line.text);
    }
}

// The order of the tests decides: events first, then answers by id, then a refusal. Text that is
// not a JSON object parses to an empty one, matches none of them and ends at the warning.
void LinuxTunnelPlugin::_onLine(const QByteArray& line) {
    const QJsonObject message = QJsonDocument::fromJson(line).object();
    const QString event = message.value(Field::event).toString();
    if (event == TunnelWire::Event::stage) {
        emit stageReported(message.value(Field::stage).toString());
        return;
    }
    if (event == TunnelWire::Event::traffic) {
        QVariantMap report = message.toVariantMap();
        report.remove(Field::event);
        emit trafficReported(report);
        return;
    }
    const QJsonValue id = message.value(Field::id);
    if (id.isDouble()) {
        // toInteger, not a cast: an id of 1e300 from a broken service must not be undefined.
        if (const auto reply = _pending.take(id.toInteger(-1)))
            reply->complete(message);
        return;
    }
    // Only an explicit false counts as a refusal; a line that lacks the member is treated as
    // malformed.
    if (message.value(Field::ok) == QJsonValue(false)) {
        // An answer to no request: the service refused this connection as a whole.
        _refusal = QStringLiteral("the tunnel service refused the connection: ") +
                   message.value(Field::error).toString();
        // Text and code must both be stored before _failAll(), which picks the failure code from
        // them.
        _refusalCode = message.value(Field::code).toString();
        if (_refusalCode.isEmpty())
            _refusalCode = TunnelErrorMessages::accessDenied;
        qCWarning(lcLinuxTunnelPlugin).noquote() << "❌" << _refusal;
        _failAll(_refusal);
        return;
    }
    qCWarning(lcLinuxTunnelPlugin) << "⚠️ ignoring a malformed line from the tunnel service";
}

void LinuxTunnelPlugin::_failAll(const QString& message) {
    const auto pending = std::exchange(_pending, {});
    for (const auto& reply : pending)
        reply->complete(std::nullopt, message,
                        _refusal.isEmpty() ? TunnelErrorMessages::unreachable : _refusalCode);
}

void LinuxTunnelPlugin::_onDisconnected() {
    _subscribed = false;
    const QString reason =
        _refusal.isEmpty() ? QStringLiteral("the tunnel service closed the connection") : _refusal;
    _failAll(reason);
    // After a refusal no timer is started; the next request makes a new attempt and clears the
    // refusal. Without a registration there is no subscription to restore.
    if (!_registration || !_refusal.isEmpty())
        return;
    qCWarning(lcLinuxTunnelPlugin) << "⚠️ lost the tunnel service; reconnecting";
    QPointer<LinuxTunnelPlugin> self(this);
    emit streamError(QStringLiteral("stage"), reason);
    // Each signal may lead a receiver to delete the plug-in, hence the check before each further
    // step.
    if (self)
        emit serviceAvailabilityChanged(false);
    if (self)
        _reconnectTimer.start();
}

QCoro::Task<void> LinuxTunnelPlugin::_resubscribe(bool reportStage) {
    QPointer<LinuxTunnelPlugin> self(this);
    co_await _request(Op::initialize, _initializeBody(*_registration), shortTimeout);
    if (!self)
        co_return;
    // The subscription stands again, so the retries end here, whether the timer or a user's
    // request brought the service back.
    _reconnectTimer.stop();
    emit serviceAvailabilityChanged(true);
    if (!self || !reportStage)
        co_return;
    const QString stage = co_await currentStage();
    if (!self)
        co_return;
    qCInfo(lcLinuxTunnelPlugin).noquote() << "✅ tunnel service back; stage" << stage;
    // The tunnel may have changed while the service was away: report it as it is now.
    emit stageReported(stage);
}

QCoro::Task<void> LinuxTunnelPlugin::_reconnect() {
    // An attempt can outlast the one-second interval, with up to 5 s to connect and 15 s for the
    // answer; ticks in between must not start a second one.
    if (_reconnecting || _subscribed) {
        if (_subscribed)
            _reconnectTimer.stop();
        co_return;
    }
    _reconnecting = true;
    QPointer<LinuxTunnelPlugin> self(this);
    try {
        co_await _resubscribe(true);
    } catch (const TunnelPluginError& error) {
        // The failure ends here and the timer keeps running, so the next tick tries again.
        if (self)
            qCDebug(lcLinuxTunnelPlugin).noquote()
                << "   still no tunnel service:" << error.detail();
    }
    if (self)
        _reconnecting = false;
}
