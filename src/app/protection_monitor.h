#pragma once

#include "models/protection_status.h"

#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// The tunnel service's protection report while a connection is up, for the home row, the
// protection screen, the tray and the notifications. It asks when the connection comes up,
// after a wake or a returning network, and every few seconds only while a screen that shows the
// report is on view - never on a timer otherwise. A failed check is reported, nothing more: the
// connection's state is not its business. A service that does not know the report (an older
// one) makes it unsupported until the next connection.
class ProtectionMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{3000};

    // Made at first use, owned by the application object.
    static ProtectionMonitor& instance();
    // Tests shorten the wait between readings.
    void setPollInterval(std::chrono::milliseconds interval) { _poll.setInterval(interval); }

    // Whether a connection is up as the user sees it (the home screen says).
    void setConnected(bool connected);
    bool connected() const { return _connected; }
    // A screen that shows the report holds a watch while it is on view.
    void watch();
    void unwatch();
    // Reads the report now, when connected.
    void refresh();

    bool supported() const { return _supported; }
    const std::optional<ProtectionStatus>& status() const { return _status; }
    // Connected with a report that has a failed check.
    bool failing() const { return _connected && _status && _status->anyFailed(); }

    void runSelfTest();
    bool selfTestRunning() const { return _selfTestRunning; }
    const std::optional<LeakSelfTestResult>& selfTest() const { return _selfTest; }
    // The last self-test could not be made.
    bool selfTestFailed() const { return _selfTestFailed; }

signals:
    void changed();
    void selfTestChanged();
    // A check that was not failed in the connection's previous report (or that is failed in its
    // first) is failed now.
    void checkFailed(const ProtectionCheckResult& check, const ProtectionStatus& status);

private:
    explicit ProtectionMonitor(QObject* parent);
    QCoro::Task<void> read();
    QCoro::Task<void> test();
    void take(std::optional<ProtectionStatus> status);
    void updatePolling();

    bool _connected = false;
    bool _supported = true;
    int _watchers = 0;
    bool _reading = false;
    bool _readAgain = false;
    quint64 _connection = 0; // answers for an earlier connection are dropped
    std::optional<ProtectionStatus> _status;
    bool _selfTestRunning = false;
    bool _selfTestFailed = false;
    std::optional<LeakSelfTestResult> _selfTest;
    QTimer _poll;
};
