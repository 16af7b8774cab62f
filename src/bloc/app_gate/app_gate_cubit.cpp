/*
 * Turns the backend's version configuration, or the failure to fetch it, into the state that opens
 * or blocks the application. check() runs the first evaluation and retry() repeats it from a
 * blocking state; both take the result of _evaluate() and publish it themselves, so _evaluate()
 * changes no state. A failed fetch goes through serverDown(), which tells a dead backend from a
 * bad network. The holder can be destroyed during a wait, hence the QPointer checks before
 * publishing.
 */
#include "bloc/app_gate/app_gate_cubit.h"

#include "build_settings.h"
#include "utils/errors/api_exception.h"
#include "utils/errors/error_text.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAppGateCubit, "AppGateCubit")

namespace {

// Only a backend that answers with a server error, or refuses connections while the device has
// a network, counts as down; slow or absent networks do not.
QCoro::Task<bool> serverDown(std::shared_ptr<AppVersionService> service,
                             std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ServerException& e) {
        // A 503 counts as down and blocks; a 404 does not, so the gate opens.
        co_return e.code() >= 500;
    } catch (const NetworkException& e) {
        // A refused connection falls through to the network question below, which has to be
        // awaited there because co_await is not allowed inside a catch handler.
        if (!e.isConnectionRefused())
            co_return false;
    } catch (...) {
        co_return false;
    }
    try {
        co_return co_await service->isOnline();
    } catch (...) {
        // A network state that cannot be read is not proof that the server is down.
        co_return false;
    }
}

} // namespace

AppGateCubit::AppGateCubit(std::shared_ptr<AppVersionService> versionService,
                           std::optional<QString> platform, QObject* parent)
    : Cubit(AppGateChecking{}, parent), _versionService(std::move(versionService)),
      _platform(std::move(platform)) {}

std::optional<QString> AppGateCubit::platformOfThisBuild() {
    const QString name = QString::fromUtf8(BuildSettings::platformName).trimmed();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

QCoro::Task<void> AppGateCubit::check() {
    // The state stays AppGateChecking until the first result arrives, so the flag is what turns
    // away a second call made during the wait.
    if (!std::holds_alternative<AppGateChecking>(state()) || _checkStarted)
        co_return;
    _checkStarted = true;
    QPointer self(this);
    AppGateState result = co_await _evaluate();
    if (self)
        emitState(std::move(result));
}

QCoro::Task<void> AppGateCubit::retry() {
    if (const auto* maintenance = std::get_if<AppGateMaintenance>(&state());
        maintenance && !maintenance->retrying) {
        // The message is carried over so that the text survives the retry; the raised flag makes a
        // further retry() return until a result replaces this state.
        emitState(AppGateMaintenance{maintenance->message, true});
    } else if (const auto* emergency = std::get_if<AppGateEmergency>(&state());
               emergency && !emergency->retrying) {
        emitState(AppGateEmergency{true});
    } else {
        co_return;
    }
    QPointer self(this);
    AppGateState result = co_await _evaluate();
    if (self)
        emitState(std::move(result));
}

void AppGateCubit::updatePromptShown() {
    const auto* open = std::get_if<AppGateOpen>(&state());
    // A repeated call builds an equal state, which emitState() drops.
    if (open && open->update)
        emitState(AppGateOpen{open->update, true});
}

QString AppGateCubit::updateMessageOf(const AppVersionConfig& update) {
    if (!update.latestVersionName)
        return tr("يتوفّر إصدار أحدث من التطبيق. حدّث الآن للحصول على آخر التحسينات.");
    return tr("الإصدار %1 متاح الآن. حدّث التطبيق للحصول على آخر التحسينات.")
        .arg(*update.latestVersionName);
}

QCoro::Task<AppGateState> AppGateCubit::_evaluate() {
    if (!_platform)
        co_return AppGateOpen{};
    // Nothing of `this` is touched after the first wait: the holder may be gone by then.
    auto service = _versionService;
    const QString platform = *_platform;

    std::exception_ptr failure;
    try {
        const AppVersionConfig config = co_await service->fetchConfig(platform);
        // The order of the checks decides: maintenance wins over everything else, and an inactive
        // configuration opens the gate before any build numbers are compared.
        if (config.maintenanceEnabled)
            co_return AppGateMaintenance{config.maintenanceMessage, false};
        if (!config.isActive)
            co_return AppGateOpen{};
        const std::optional<qint64> current = service->currentBuild();
        if (!current)
            co_return AppGateOpen{};
        qCInfo(lcAppGateCubit).noquote() << QStringLiteral("build %1 vs min %2 / latest %3")
                                                .arg(*current)
                                                .arg(config.minBuild)
                                                .arg(config.latestBuild);
        // With a minimum of 40 and a latest of 50, build 39 must update, build 45 opens with an
        // offer and build 50 opens without one.
        if (*current < config.minBuild)
            co_return AppGateForceUpdate{config.storeUrl};
        if (*current < config.latestBuild)
            co_return AppGateOpen{config, false};
        co_return AppGateOpen{};
    } catch (...) {
        // Kept for use after the handler, where serverDown() can be awaited.
        failure = std::current_exception();
    }
    const bool down = co_await serverDown(service, failure);
    qCWarning(lcAppGateCubit).noquote()
        << QStringLiteral("⚠️ check failed (%1): %2")
               .arg(down ? QStringLiteral("emergency") : QStringLiteral("opening"),
                    errorText(failure));
    co_return down ? AppGateState(AppGateEmergency{false}) : AppGateState(AppGateOpen{});
}
