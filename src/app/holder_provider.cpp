/*
 * Looks up and builds state holders by type. A shared lookup first asks existing(), then runs the
 * registered maker through make(), stores the result in _shared and announces it with a signal. A
 * failed make stores nothing, so the next lookup tries again.
 */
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
    // The holders are closed while _shared still owns them; the map drops its references after
    // this body.
    for (const auto& [type, holder] : _shared)
        holder->close();
}

AppGateCubit* HolderProvider::appGate() {
    return shared<AppGateCubit>();
}

AuthBloc* HolderProvider::auth() {
    return shared(&HolderProvider::authMade);
}

VpnBloc* HolderProvider::vpn() {
    return shared(&HolderProvider::vpnMade);
}

std::shared_ptr<StateHolder> HolderProvider::make(std::type_index type, const char* className) {
    const QString name = QString::fromLatin1(className);
    const auto maker = _makers._makers.find(type);
    if (maker == _makers._makers.end()) {
        qCWarning(lcHolderProvider) << "❌ no state holder registered as" << name;
        return nullptr;
    }
    std::shared_ptr<StateHolder> holder;
    try {
        holder = maker->second();
    } catch (const std::exception& e) {
        // A holder whose services are not wired is a programming error; the view stays empty
        // rather than the application ending.
        qCCritical(lcHolderProvider) << "❌ could not make" << name << ":" << e.what();
        return nullptr;
    }
    // A parentless QObject that reaches QML through a call could be claimed by its garbage
    // collector and deleted under the shared_ptr.
    if (holder)
        QQmlEngine::setObjectOwnership(holder.get(), QQmlEngine::CppOwnership);
    return holder;
}

template <typename Holder> Holder* HolderProvider::shared(void (HolderProvider::*made)(Holder*)) {
    if (Holder* holder = existing<Holder>())
        return holder;
    std::shared_ptr<Holder> holder = make<Holder>();
    if (!holder)
        return nullptr;
    qCInfo(lcHolderProvider).noquote()
        << "▶️" << Holder::staticMetaObject.className() << "created";
    // Stored before the signal goes out, so a slot that asks for the same holder gets this one
    // instead of making a second.
    _shared.emplace(typeid(Holder), holder);
    if (made)
        emit(this->*made)(holder.get());
    return holder.get();
}
