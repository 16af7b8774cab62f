/*
 * Combines the version gate's state and the authentication state into one screen choice, and
 * offers an optional update when both allow it. Each state change from either holder first
 * rebuilds the choice and then considers the offer. An offer is stored, marked as shown on the
 * gate, and announced through `updateDue` only after the window has presented a frame.
 */
#include "app/root_gate_model.h"

#include "app/holder_provider.h"
#include "bloc/app_gate/app_gate_cubit.h"
#include "bloc/auth/auth_bloc.h"

#include <QLoggingCategory>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcRootGate, "RootGate")

namespace {

const char* const defaultMaintenanceBody =
    QT_TRANSLATE_NOOP("RootGateModel", "نُجري بعض أعمال الصيانة حالياً، يرجى المحاولة بعد قليل.");

} // namespace

RootGateModel::RootGateModel(QObject* parent) : QObject(parent) {
    // Without an installed provider nothing is followed, and the choice keeps its default, the
    // splash.
    if (HolderProvider* holders = HolderProvider::installed()) {
        // The session holder comes first: the application root has normally made it already.
        AuthBloc* auth = holders->auth();
        setHolders(holders->appGate(), auth);
    }
}

void RootGateModel::setHolders(AppGateCubit* gate, AuthBloc* auth) {
    // Disconnects the previous holders first, so that setting the same one twice does not make
    // each change run the handler twice.
    for (QObject* old : {static_cast<QObject*>(_gate.data()), static_cast<QObject*>(_auth.data())})
        if (old)
            disconnect(old, nullptr, this, nullptr);
    _gate = gate;
    _auth = auth;
    // Listeners hear the states that arrive after they start, not the one current at that
    // moment.
    const auto onState = [this] {
        // The choice is updated before the offer is considered, so the screen under the dialog is
        // already the new one.
        rebuild();
        _maybeOfferUpdate();
    };
    if (gate)
        connect(gate, &AppGateCubit::stateChanged, this, onState);
    if (auth)
        connect(auth, &AuthBloc::stateChanged, this, onState);
    rebuild();
}

// The gate outranks the session: a signed-in user still sees Maintenance while the gate reports
// it. `auth` matters only once the gate is open.
RootGateModel::Choice RootGateModel::choose(const AppGateState* gate, const AuthState* auth) {
    if (!gate)
        return {.screen = Splash};
    if (const auto* maintenance = std::get_if<AppGateMaintenance>(gate)) {
        QString message = maintenance->message.value_or(QString());
        // A message of spaces alone counts as absent and gets the default text; otherwise the
        // message is passed on untrimmed.
        if (message.trimmed().isEmpty())
            message = tr(defaultMaintenanceBody);
        return {.screen = Maintenance, .message = message, .retrying = maintenance->retrying};
    }
    if (const auto* emergency = std::get_if<AppGateEmergency>(gate))
        return {.screen = Emergency, .retrying = emergency->retrying};
    if (const auto* forceUpdate = std::get_if<AppGateForceUpdate>(gate))
        return {.screen = ForceUpdate, .storeUrl = forceUpdate->storeUrl.value_or(QString())};
    if (!std::holds_alternative<AppGateOpen>(*gate) || !auth)
        return {.screen = Splash};
    if (const auto* signedOut = std::get_if<AuthUnauthenticated>(auth))
        return {.screen = Welcome, .message = signedOut->message.value_or(QString())};
    // Logging out keeps Home on screen until the session reports its next state.
    if (std::holds_alternative<AuthAuthenticated>(*auth) ||
        std::holds_alternative<AuthLoggingOut>(*auth))
        return {.screen = Home};
    return {.screen = Splash};
}

void RootGateModel::retry() {
    if (_gate)
        _gate->retry();
}

void RootGateModel::rebuild() {
    const Choice choice =
        choose(_gate ? &_gate->state() : nullptr, _auth ? &_auth->state() : nullptr);
    // Compares all the fields, so a changed `retrying` alone still notifies, while an identical
    // choice emits nothing. Only a new screen is logged.
    if (choice == _choice)
        return;
    if (choice.screen != _choice.screen)
        qCInfo(lcRootGate) << "▶️ showing" << choice.screen;
    _choice = choice;
    emit choiceChanged();
}

void RootGateModel::_maybeOfferUpdate() {
    if (!_gate)
        return;
    const auto* open = std::get_if<AppGateOpen>(&_gate->state());
    // `promptShown` is what keeps later state changes from repeating the offer.
    if (!open || !open->update || open->promptShown)
        return;
    // The offer waits until the session question is settled, so it never covers the splash.
    if (!_auth || std::holds_alternative<AuthUnknown>(_auth->state()))
        return;
    // The gate words the offer for the offered build.
    _offer = {tr("تحديث جديد متاح"), AppGateCubit::updateMessageOf(*open->update),
              open->update->storeUrl.value_or(QString())};
    // The offer holds its own copies of the texts, so it outlives the state that `open` points
    // into, which the next call on the gate may replace.
    emit offerChanged();
    // Marked first, so that whichever listener sees the next state finds the offer made.
    _gate->updatePromptShown();
    qCInfo(lcRootGate) << "ℹ️ offering the update";
    openAfterFrame();
}

void RootGateModel::openAfterFrame() {
    QQuickWindow* window = _view ? _view->window() : nullptr;
    if (!window) {
        qCInfo(lcRootGate) << "⚠️ root gate not on screen; update dialog skipped";
        return;
    }
    // frameSwapped comes from the render thread: hop back to this one, once.
    auto connection = std::make_shared<QMetaObject::Connection>();
    // Further frames may already be queued when the first one is handled, and disconnecting does
    // not reliably recall them. The shared flag lets only the first through.
    auto fired = std::make_shared<bool>(false);
    *connection = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, connection, fired] {
            disconnect(*connection);
            if (std::exchange(*fired, true))
                return;
            // The view may have been destroyed or taken off its window while the call was queued,
            // so it is checked again.
            if (!_view || !_view->window()) {
                qCInfo(lcRootGate) << "⚠️ root gate gone before the frame ended; no dialog";
                return;
            }
            emit updateDue();
        },
        Qt::QueuedConnection);
    // Qt Quick draws on demand; without this request an idle window might not swap a frame, and
    // the dialog would keep waiting.
    window->update();
}
