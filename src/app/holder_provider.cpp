#include "app/holder_provider.h"

#include "bloc/app_gate/app_gate_cubit.h"
#include "bloc/auth/auth_bloc.h"
#include "bloc/vpn/vpn_bloc.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcHolderProvider, "HolderProvider")

HolderProvider::HolderProvider(Makers makers, QObject* parent)
    : QObject(parent), _makers(std::move(makers)) {}

HolderProvider::~HolderProvider() {
    for (const auto& holder : std::as_const(_shared))
        holder->close();
}

AppGateCubit* HolderProvider::appGate() {
    return qobject_cast<AppGateCubit*>(shared(QStringLiteral("AppGateCubit")));
}

AuthBloc* HolderProvider::auth() {
    return qobject_cast<AuthBloc*>(shared(QStringLiteral("AuthBloc")));
}

VpnBloc* HolderProvider::vpn() {
    return qobject_cast<VpnBloc*>(shared(QStringLiteral("VpnBloc")));
}

std::shared_ptr<StateHolder> HolderProvider::make(const QString& type) {
    const auto maker = _makers.constFind(type);
    if (maker == _makers.constEnd()) {
        qCWarning(lcHolderProvider) << "❌ no state holder registered as" << type;
        return nullptr;
    }
    std::shared_ptr<StateHolder> holder;
    try {
        holder = (*maker)();
    } catch (const std::exception& e) {
        // A holder whose services are not wired is a programming error; the view stays empty
        // rather than the application ending.
        qCCritical(lcHolderProvider) << "❌ could not make" << type << ":" << e.what();
        return nullptr;
    }
    if (holder)
        QQmlEngine::setObjectOwnership(holder.get(), QQmlEngine::CppOwnership);
    return holder;
}

StateHolder* HolderProvider::shared(const QString& type) {
    auto found = _shared.constFind(type);
    if (found != _shared.constEnd())
        return found->get();
    std::shared_ptr<StateHolder> holder = make(type);
    if (!holder)
        return nullptr;
    qCInfo(lcHolderProvider).noquote() << "▶️" << type << "created";
    _shared.insert(type, holder);
    emit sharedMade(type, holder.get());
    return holder.get();
}

StateHolder* HolderProvider::existing(const QString& type) const {
    const auto found = _shared.constFind(type);
    return found == _shared.constEnd() ? nullptr : found->get();
}
