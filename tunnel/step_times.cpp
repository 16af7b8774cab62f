/*
 * Times the steps of a task from a StepTimes object's construction to its destruction, and lets a
 * test halt the whole process at a chosen step through files in a folder both can reach.
 */
#include "step_times.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

Q_LOGGING_CATEGORY(lcTunnelSteps, "TunnelSteps", QtInfoMsg)

namespace {

void holdIfAsked(const QString& step) {
    static const QString folder = qEnvironmentVariable("ZELMORA_TUNNELD_HOLD_DIR");
    if (folder.isEmpty())
        return;
    QFile wanted(folder + QStringLiteral("/step"));
    if (!wanted.open(QIODevice::ReadOnly))
        return;
    const QRegularExpression pattern(QString::fromUtf8(wanted.readAll()).trimmed());
    wanted.close();
    // The request is removed before the stop, so one request halts one step; if it cannot be
    // removed, the service runs on.
    if (!pattern.isValid() || !pattern.match(step).hasMatch() || !wanted.remove())
        return;
    QFile held(folder + QStringLiteral("/held.new"));
    // Renamed once complete, so that a test does not find `held` without its pid.
    if (held.open(QIODevice::WriteOnly)) {
        held.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        held.close();
        held.rename(folder + QStringLiteral("/held"));
    }
    std::raise(SIGSTOP);
}

} // namespace

StepTimes::StepTimes(const char* what) : _what(what) {
    _sinceStart.start();
}

StepTimes::~StepTimes() {
    qCDebug(lcTunnelSteps, "⏱️ %s: %.2f ms in all", _what,
            double(_sinceStart.nsecsElapsed()) / 1e6);
}

void StepTimes::mark(const char* step) {
    // Comes before the logging check, so holding also works with the log off.
    holdIfAsked(QLatin1String(_what) + QStringLiteral(": ") + QLatin1String(step));
    if (!lcTunnelSteps().isDebugEnabled())
        return;
    const qint64 now = _sinceStart.nsecsElapsed();
    qCDebug(lcTunnelSteps, "⏱️ %s: %s %.2f ms (at %.2f ms)", _what, step,
            double(now - _lastNs) / 1e6, double(now) / 1e6);
    _lastNs = now;
}
