#include "app/root_gate_model.h"

#include "bloc/app_gate/app_gate_contract.h"
#include "bloc/auth/auth_contract.h"
#include "bloc/state_holder.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcRootGate, "RootGate")

namespace {

namespace Gate = AppGateContract;
namespace Auth = AuthContract;

const char* const defaultMaintenanceBody =
    QT_TRANSLATE_NOOP("RootGateModel", "نُجري بعض أعمال الصيانة حالياً، يرجى المحاولة بعد قليل.");

// What the update dialog shows; the gate already words the offer for the offered build.
QVariantMap updatePrompt(const QVariantMap& gateState) {
    return {
        {QStringLiteral("title"), RootGateModel::tr("تحديث جديد متاح")},
        {QStringLiteral("body"), gateState.value(Gate::Key::updateMessage)},
        {QStringLiteral("storeUrl"), gateState.value(Gate::Key::storeUrl)},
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
    const QString gate = kindOf(gateState);
    const bool retrying = gateState.value(Gate::Key::retrying).toBool();
    if (gate == Gate::Kind::maintenance) {
        QString message = gateState.value(Gate::Key::message).toString();
        if (message.trimmed().isEmpty())
            message = tr(defaultMaintenanceBody);
        return {QStringLiteral("maintenance"),
                {{QStringLiteral("message"), message}, {QStringLiteral("retrying"), retrying}}};
    }
    if (gate == Gate::Kind::emergency)
        return {QStringLiteral("emergency"), {{QStringLiteral("retrying"), retrying}}};
    if (gate == Gate::Kind::forceUpdate)
        return {QStringLiteral("forceUpdate"),
                {{QStringLiteral("storeUrl"), gateState.value(Gate::Key::storeUrl)}}};
    if (gate != Gate::Kind::open)
        return {QStringLiteral("splash"), {}};

    const QString auth = kindOf(authState);
    if (auth == Auth::Kind::unauthenticated)
        return {QStringLiteral("welcome"),
                {{QStringLiteral("message"), authState.value(Auth::Key::message)}}};
    if (auth == Auth::Kind::authenticated || auth == Auth::Kind::loggingOut)
        return {QStringLiteral("home"), {}};
    return {QStringLiteral("splash"), {}};
}

void RootGateModel::rebuild() {
    auto [screen, properties] = choose(holderState(_gate), holderState(_auth));
    if (screen == _screen && properties == _screenProperties)
        return;
    if (screen != _screen)
        qCInfo(lcRootGate).noquote() << "▶️ showing" << screen;
    _screen = screen;
    _screenProperties = properties;
    emit choiceChanged();
}

void RootGateModel::_maybeOfferUpdate() {
    const QVariantMap gateState = holderState(_gate);
    if (kindOf(gateState) != Gate::Kind::open)
        return;
    if (!gateState.value(Gate::Key::hasUpdate).toBool() ||
        gateState.value(Gate::Key::promptShown).toBool())
        return;
    // The offer waits until the session question is settled, so it never covers the splash.
    if (holderKind(_auth) == Auth::Kind::unknown)
        return;
    // Marked first, so that whichever listener sees the next state finds the offer made.
    QMetaObject::invokeMethod(_gate, Gate::Command::updatePromptShown);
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
