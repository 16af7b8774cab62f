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

void ScriptedHolder::reload() {
    calls << QStringLiteral("reload");
    publish(_type == u"ProfileCubit" ? QStringLiteral("ProfileLoading")
                                     : QStringLiteral("ServersLoading"));
}

void ScriptedHolder::selectCode(const QString& code) {
    calls << QStringLiteral("selectCode:%1").arg(code);
    if (_state.value("kind").toString() != u"ServersLoaded")
        return;
    QVariantMap next = _state;
    QVariantList servers;
    for (const QVariant& entry : _state.value("servers").toList()) {
        QVariantMap server = entry.toMap();
        const bool chosen = server.value("code").toString() == code;
        server.insert(QStringLiteral("isSelected"), chosen);
        if (chosen) {
            next.insert(QStringLiteral("selected"), server);
            next.insert(QStringLiteral("hasSelection"), true);
        }
        servers << server;
    }
    next.insert(QStringLiteral("servers"), servers);
    publish(next);
}

void ScriptedHolder::requestConnect(const QVariantMap& server) {
    calls << QStringLiteral("requestConnect:%1").arg(server.value("code").toString());
}

void ScriptedHolder::requestDisconnect() {
    calls << QStringLiteral("requestDisconnect");
}

void ScriptedHolder::requestLogout() {
    calls << QStringLiteral("requestLogout");
}

void ScriptedHolder::requestLink() {
    calls << QStringLiteral("requestLink");
    if (_state.value("kind").toString() != u"RegisterLinkLoading")
        publish(QStringLiteral("RegisterLinkLoading"));
}

void ScriptedHolder::reset() {
    calls << QStringLiteral("reset");
    publish(QStringLiteral("RegisterLinkInitial"));
}

void ScriptedHolder::submit(const RegistrationData& data) {
    QStringList fields;
    fields << QStringLiteral("register") << data.firstName << data.lastName << data.password
           << data.phone << data.registrationKey << data.username;
    calls << fields.join(u'|');
    if (_state.value("kind").toString() != u"RegisterSubmitting")
        publish(QStringLiteral("RegisterSubmitting"));
}
