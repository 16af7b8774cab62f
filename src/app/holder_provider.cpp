#include "app/holder_provider.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcHolderProvider, "HolderProvider")

HolderProvider::HolderProvider(Makers makers, SignIn signIn, QObject* parent)
    : QObject(parent), _makers(std::move(makers)), _signIn(std::move(signIn)) {}

HolderProvider::~HolderProvider() {
    for (const auto& holder : std::as_const(_shared))
        holder->close();
}

std::shared_ptr<StateHolder> HolderProvider::make(const QString& type) {
    const auto maker = _makers.constFind(type);
    if (maker == _makers.constEnd()) {
        qCWarning(lcHolderProvider) << "❌ no state holder registered as" << type;
        return nullptr;
    }
    std::shared_ptr<StateHolder> holder = (*maker)();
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
    return holder.get();
}

void HolderProvider::signInFrom(QObject* login) {
    auto* loginHolder = qobject_cast<StateHolder*>(login);
    auto* auth = qobject_cast<StateHolder*>(authBloc());
    if (!loginHolder || !auth || !_signIn) {
        qCWarning(lcHolderProvider) << "❌ sign-in without a login or authentication holder";
        return;
    }
    _signIn(*loginHolder, *auth);
}
