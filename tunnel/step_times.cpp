#include "step_times.h"

Q_LOGGING_CATEGORY(lcTunnelSteps, "TunnelSteps", QtInfoMsg)

StepTimes::StepTimes(const char* what) : _what(what) {
    _sinceStart.start();
}

StepTimes::~StepTimes() {
    qCDebug(lcTunnelSteps, "⏱️ %s: %.2f ms in all", _what,
            double(_sinceStart.nsecsElapsed()) / 1e6);
}

void StepTimes::mark(const char* step) {
    if (!lcTunnelSteps().isDebugEnabled())
        return;
    const qint64 now = _sinceStart.nsecsElapsed();
    qCDebug(lcTunnelSteps, "⏱️ %s: %s %.2f ms (at %.2f ms)", _what, step,
            double(now - _lastNs) / 1e6, double(now) / 1e6);
    _lastNs = now;
}
