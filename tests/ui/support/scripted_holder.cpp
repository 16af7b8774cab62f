#include "scripted_holder.h"

#include "holder_samples.h"

namespace {

// `next` over the real holder's plainest projection of the same kind: keys a test leaves out
// (the holder's own flags among them) read as the real holder would publish them.
QVariantMap completed(const QString& type, const QVariantMap& next) {
    // The samples are the base, not the current state, so fields of an earlier state do not carry
    // over. Actions that keep fields therefore start from a copy of _state.
    QVariantMap full = HolderSamples::projectionOf(type, kindOf(next));
    for (auto it = next.cbegin(); it != next.cend(); ++it)
        full.insert(it.key(), it.value());
    return full;
}

} // namespace

// The parameter is moved from, so completed() reads the member _type; this relies on _type being
// declared before _state.
ScriptedHolder::ScriptedHolder(QString type, QVariantMap initial, QObject* parent)
    : StateHolder(parent), _type(std::move(type)), _state(completed(_type, initial)) {}

void ScriptedHolder::publish(const QVariantMap& next) {
    const QVariantMap full = completed(_type, next);
    // The first publication goes out even when it equals the initial state. Later ones are
    // compared after completion, so spelling out a default key does not count as a change.
    if (isClosed() || (_published && full == _state))
        return;
    _state = full;
    _published = true;
    emit stateChanged();
}

void ScriptedHolder::publish(const QString& kind, QVariantMap fields) {
    fields.insert(kindKey, kind);
    publish(fields);
}

void ScriptedHolder::requestConnect(const QVariantMap& server) {
    calls << QStringLiteral("requestConnect:%1").arg(server.value("code").toString());
}

void ScriptedHolder::requestDisconnect() {
    calls << QStringLiteral("requestDisconnect");
}
