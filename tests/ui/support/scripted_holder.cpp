#include "scripted_holder.h"

ScriptedHolder::ScriptedHolder(QString type, QVariantMap initial, QObject* parent)
    : StateHolder(parent), _type(std::move(type)), _state(std::move(initial)) {}

void ScriptedHolder::publish(const QVariantMap& next) {
    if (isClosed() || (_published && next == _state))
        return;
    _state = next;
    _published = true;
    emit stateChanged();
}

void ScriptedHolder::publish(const QString& kind, QVariantMap fields) {
    fields.insert(QStringLiteral("kind"), kind);
    publish(fields);
}

void ScriptedHolder::updatePromptShown() {
    calls << QStringLiteral("updatePromptShown");
    if (_state.value("kind").toString() != u"AppGateOpen" || !_state.value("hasUpdate").toBool())
        return;
    QVariantMap next = _state;
    next.insert(QStringLiteral("promptShown"), true);
    publish(next);
}

void ScriptedHolder::requestRetry() {
    calls << QStringLiteral("requestRetry");
    const QString kind = _state.value("kind").toString();
    if ((kind != u"AppGateMaintenance" && kind != u"AppGateEmergency") ||
        _state.value("retrying").toBool())
        return;
    QVariantMap next = _state;
    next.insert(QStringLiteral("retrying"), true);
    publish(next);
}

void ScriptedHolder::submitForm(const QString& username, const QString& password) {
    calls << QStringLiteral("submit:%1:%2").arg(username, password);
    if (_state.value("kind").toString() == u"LoginSubmitting")
        return;
    publish(QStringLiteral("LoginSubmitting"));
}

void ScriptedHolder::loggedInWith(QObject* login) {
    calls << QStringLiteral("loggedInWith");
    auto* holder = qobject_cast<StateHolder*>(login);
    if (holder && holder->projection().value("kind").toString() == u"LoginSuccess")
        publish(QStringLiteral("AuthAuthenticated"));
}
