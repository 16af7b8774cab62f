#include "app/root_gate_model.h"

#include "bloc/state_holder.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcRootGate, "RootGate")

namespace {

const QString kKind = QStringLiteral("kind");
const QString kDefaultMaintenanceBody =
    QStringLiteral("نُجري بعض أعمال الصيانة حالياً، يرجى المحاولة بعد قليل.");

QVariantMap stateOf(const QObject* holder) {
    return holder ? holder->property("state").toMap() : QVariantMap{};
}

// What the update dialog shows; the gate already words the offer for the offered build.
QVariantMap updatePrompt(const QVariantMap& gateState) {
    return {
        {QStringLiteral("title"), QStringLiteral("تحديث جديد متاح")},
        {QStringLiteral("body"), gateState.value(QStringLiteral("updateMessage"))},
        {QStringLiteral("storeUrl"), gateState.value(QStringLiteral("storeUrl"))},
    };
}

} // namespace

RootGateModel::RootGateModel(QObject* parent) : QObject(parent) {
    rebuild();
}

void RootGateModel::setGate(QObject* gate) {
    if (gate == _gate)
        return;
    if (_gate)
        disconnect(_gate, nullptr, this, nullptr);
    _gate = gate;
    watch(gate);
    emit gateChanged();
    rebuild();
}

void RootGateModel::setAuth(QObject* auth) {
    if (auth == _auth)
        return;
    if (_auth)
        disconnect(_auth, nullptr, this, nullptr);
    _auth = auth;
    watch(auth);
    emit authChanged();
    rebuild();
}

// Listeners hear the states that arrive after they start, not the one current at that moment.
void RootGateModel::watch(QObject* holder) {
    auto* stateHolder = qobject_cast<StateHolder*>(holder);
    if (!stateHolder)
        return;
    connect(stateHolder, &StateHolder::stateChanged, this, [this] {
        rebuild();
        _maybeOfferUpdate();
    });
}

std::pair<QString, QVariantMap> RootGateModel::choose(const QVariantMap& gateState,
                                                      const QVariantMap& authState) {
    const QString gate = gateState.value(kKind).toString();
    const bool retrying = gateState.value(QStringLiteral("retrying")).toBool();
    if (gate == u"AppGateMaintenance") {
        QString message = gateState.value(QStringLiteral("message")).toString();
        if (message.trimmed().isEmpty())
            message = kDefaultMaintenanceBody;
        return {QStringLiteral("maintenance"),
                {{QStringLiteral("message"), message}, {QStringLiteral("retrying"), retrying}}};
    }
    if (gate == u"AppGateEmergency")
        return {QStringLiteral("emergency"), {{QStringLiteral("retrying"), retrying}}};
    if (gate == u"AppGateForceUpdate")
        return {QStringLiteral("forceUpdate"),
                {{QStringLiteral("storeUrl"), gateState.value(QStringLiteral("storeUrl"))}}};
    if (gate != u"AppGateOpen")
        return {QStringLiteral("splash"), {}};

    const QString auth = authState.value(kKind).toString();
    if (auth == u"AuthUnauthenticated")
        return {QStringLiteral("welcome"),
                {{QStringLiteral("message"), authState.value(QStringLiteral("message"))}}};
    if (auth == u"AuthAuthenticated" || auth == u"AuthLoggingOut")
        return {QStringLiteral("home"), {}};
    return {QStringLiteral("splash"), {}};
}

void RootGateModel::rebuild() {
    auto [screen, properties] = choose(stateOf(_gate), stateOf(_auth));
    if (screen == _screen && properties == _screenProperties)
        return;
    if (screen != _screen)
        qCInfo(lcRootGate).noquote() << "▶️ showing" << screen;
    _screen = screen;
    _screenProperties = properties;
    emit choiceChanged();
}

void RootGateModel::_maybeOfferUpdate() {
    const QVariantMap gateState = stateOf(_gate);
    if (gateState.value(kKind).toString() != u"AppGateOpen")
        return;
    if (!gateState.value(QStringLiteral("hasUpdate")).toBool() ||
        gateState.value(QStringLiteral("promptShown")).toBool())
        return;
    // The offer waits until the session question is settled, so it never covers the splash.
    if (stateOf(_auth).value(kKind).toString() == u"AuthUnknown")
        return;
    // Marked first, so that whichever listener sees the next state finds the offer made.
    QMetaObject::invokeMethod(_gate, "updatePromptShown");
    qCInfo(lcRootGate) << "ℹ️ offering the update";
    const QVariantMap prompt = updatePrompt(gateState);
    openAfterFrame(prompt);
}

void RootGateModel::openAfterFrame(const QVariantMap& prompt) {
    QQuickWindow* window = _view ? _view->window() : nullptr;
    if (!window) {
        qCInfo(lcRootGate) << "⚠️ root gate not on screen; update dialog skipped";
        return;
    }
    // frameSwapped comes from the render thread: hop back to this one, once.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto fired = std::make_shared<bool>(false);
    *connection = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, connection, fired, prompt] {
            disconnect(*connection);
            if (std::exchange(*fired, true))
                return;
            if (!_view || !_view->window()) {
                qCInfo(lcRootGate) << "⚠️ root gate gone before the frame ended; no dialog";
                return;
            }
            emit updateDue(prompt);
        },
        Qt::QueuedConnection);
    window->update();
}
