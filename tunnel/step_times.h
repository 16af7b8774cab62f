#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTunnelSteps)

// How long each step of a bring-up, a tear-down or a request took, logged under "TunnelSteps"
// (off by default; QT_LOGGING_RULES="TunnelSteps.debug=true" shows them).
//
// The steps are also where crash tests stop the service: with ZELMORA_TUNNELD_HOLD_DIR set, a
// step whose "<what>: <step>" matches the regular expression in the folder's file `step` takes
// the file away, writes the service's pid to `held` and stops the service (SIGSTOP) right after
// the step, for the test to kill it there or let it go on (SIGCONT).
class StepTimes {
public:
    explicit StepTimes(const char* what);
    ~StepTimes();
    StepTimes(const StepTimes&) = delete;
    StepTimes& operator=(const StepTimes&) = delete;

    // Logs the time since the step before (or the start) under `step`.
    void mark(const char* step);

private:
    const char* _what;
    QElapsedTimer _sinceStart;
    qint64 _lastNs = 0;
};
