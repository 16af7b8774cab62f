/*
 * Reads the tunnel service's protection report and runs its leak self-test as coroutines, and
 * keeps the latest answer of each. Readings are asked for by a connection change, a new watcher,
 * the poll timer or a finished self-test, and all go through refresh(), which lets one run at a
 * time. Each coroutine notes the connection number before it waits and discards its answer if the
 * number has moved on.
 */
#include "app/protection_monitor.h"

#include "platform/tunnel_plugin.h"
#include "utils/errors/tunnel_error_messages.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

Q_LOGGING_CATEGORY(lcProtectionMonitor, "ProtectionMonitor")

ProtectionMonitor& ProtectionMonitor::instance() {
    // The pointer turns null when the application object deletes the monitor, so a dangling one is
    // not returned.
    static QPointer<ProtectionMonitor> monitor;
    if (!monitor)
        monitor = new ProtectionMonitor(QCoreApplication::instance());
    return *monitor;
}

ProtectionMonitor::ProtectionMonitor(QObject* parent) : QObject(parent) {
    _poll.setInterval(pollInterval);
    connect(&_poll, &QTimer::timeout, this, &ProtectionMonitor::refresh);
}

void ProtectionMonitor::setConnected(bool connected) {
    if (connected == _connected)
        return;
    _connected = connected;
    // Counts both coming up and going down. A reading begun at 4 that outlives a drop and a
    // reconnect finds 6, so its answer is dropped although a connection is up again.
    ++_connection;
    _supported = true;
    _status.reset();
    _selfTest.reset();
    _selfTestFailed = false;
    updatePolling();
    emit changed();
    emit selfTestChanged();
    refresh();
}

void ProtectionMonitor::watch() {
    ++_watchers;
    updatePolling();
    refresh();
}

void ProtectionMonitor::unwatch() {
    // Stops at zero, so an extra unwatch() cannot swallow a later watch().
    _watchers = std::max(0, _watchers - 1);
    updatePolling();
}

// Starting a running timer restarts its interval, so a new watcher puts off the next tick; the
// refresh() in watch() fills that gap.
void ProtectionMonitor::updatePolling() {
    if (_watchers > 0 && _connected && _supported)
        _poll.start();
    else
        _poll.stop();
}

void ProtectionMonitor::refresh() {
    if (!_connected || !_supported)
        return;
    // However many requests arrive during a reading, they leave one flag and so cause one further
    // reading.
    if (_reading) {
        _readAgain = true;
        return;
    }
    read();
}

QCoro::Task<void> ProtectionMonitor::read() {
    // The monitor may be destroyed while the coroutine waits, so no member may be touched after
    // the wait until this pointer has been checked.
    QPointer<ProtectionMonitor> self(this);
    _reading = true;
    const quint64 connection = _connection;
    std::optional<ProtectionStatus> status;
    bool unsupported = false;
    try {
        const QJsonObject report = co_await TunnelPlugin::defaultInstance()->protectionReport();
        status = ProtectionStatus::fromJson(report);
    } catch (const TunnelPluginError& error) {
        // Only this code ends the polling for the connection; after another error the status is
        // empty and the next tick tries again.
        unsupported = error.code() == TunnelErrorMessages::badRequest;
        qCWarning(lcProtectionMonitor).noquote()
            << (unsupported ? "⚠️ the tunnel service has no protection report:"
                            : "⚠️ no protection report:")
            << error.detail();
    }
    if (!self)
        co_return;
    _reading = false;
    if (connection == _connection && _connected) {
        if (unsupported) {
            _supported = false;
            updatePolling();
        }
        take(std::move(status));
    }
    // When the connection changed during the reading, this fetches the new connection's first
    // report, since the refresh() in setConnected() could only set the flag.
    if (std::exchange(_readAgain, false))
        refresh();
}

void ProtectionMonitor::take(std::optional<ProtectionStatus> status) {
    // Collected before _status is replaced. With A failed before and A and B failed now, only B is
    // announced.
    QSet<QString> failedBefore;
    if (_status)
        for (const ProtectionCheckResult& check : _status->checks)
            if (check.result == ProtectionCheckResult::Result::Failed)
                failedBefore.insert(check.check);
    const bool same = status == _status;
    _status = std::move(status);
    if (!same)
        emit changed();
    if (!_status)
        return;
    // A slot of checkFailed may lead to _status being reset, so the loop walks a copy.
    const ProtectionStatus now = *_status;
    for (const ProtectionCheckResult& check : now.checks)
        if (check.result == ProtectionCheckResult::Result::Failed &&
            !failedBefore.contains(check.check)) {
            qCWarning(lcProtectionMonitor).noquote()
                << "❌ protection check failed:" << check.check
                << check.facts.value(QStringLiteral("reason")).toString();
            emit checkFailed(check, now);
        }
}

void ProtectionMonitor::runSelfTest() {
    // A test begun on an earlier connection still counts as running until its answer arrives.
    if (_selfTestRunning || !_connected || !_supported)
        return;
    test();
}

QCoro::Task<void> ProtectionMonitor::test() {
    QPointer<ProtectionMonitor> self(this);
    _selfTestRunning = true;
    _selfTestFailed = false;
    emit selfTestChanged();
    const quint64 connection = _connection;
    std::optional<LeakSelfTestResult> result;
    try {
        result =
            LeakSelfTestResult::fromJson(co_await TunnelPlugin::defaultInstance()->leakSelfTest());
    } catch (const TunnelPluginError& error) {
        qCWarning(lcProtectionMonitor).noquote()
            << "⚠️ the leak self-test failed:" << error.detail();
    }
    if (!self)
        co_return;
    _selfTestRunning = false;
    if (connection == _connection) {
        _selfTest = result;
        // No result here means that the call threw.
        _selfTestFailed = !result;
        if (result && result->anyLeak())
            qCWarning(lcProtectionMonitor) << "❌ the leak self-test found a leak";
    }
    emit selfTestChanged();
    // What the probes found may show in the report too.
    refresh();
}
