#pragma once

#include "app/installed_singleton.h"
#include "bloc/state_holder.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AppGateCubit;
class AuthBloc;
class VpnBloc;

// Hands the presenters their state holders from the service registry (QML never sees it). The three
// that the root shares (the version gate, authentication, the connection) are made at their first
// lookup, once, and closed with the provider; a screen's own are made for its presenter
// (ScreenHolder).
class HolderProvider : public QObject, public InstalledSingleton<HolderProvider> {
    Q_OBJECT
public:
    // Makes a holder of one type and does what that type needs right after creation
    // (check(), AuthStarted, VpnInitialized). Keyed by the holder's class name.
    using Maker = std::function<std::shared_ptr<StateHolder>()>;
    using Makers = QHash<QString, Maker>;
    explicit HolderProvider(Makers makers, QObject* parent = nullptr);
    ~HolderProvider() override;

    AppGateCubit* appGate();
    AuthBloc* auth();
    VpnBloc* vpn();

    // A new holder of `Holder` for one screen; null when it cannot be made.
    template <typename Holder> std::shared_ptr<Holder> make() {
        return std::dynamic_pointer_cast<Holder>(
            make(QString::fromLatin1(Holder::staticMetaObject.className())));
    }
    // A new holder for one screen; null for a type without a maker.
    std::shared_ptr<StateHolder> make(const QString& type);
    // The shared holder of `type` when it has been made, without making it.
    StateHolder* existing(const QString& type) const;

signals:
    // A shared holder was made at its first lookup (the desktop side follows it from then on).
    void sharedMade(const QString& type, StateHolder* holder);

private:
    StateHolder* shared(const QString& type);

    Makers _makers;
    QHash<QString, std::shared_ptr<StateHolder>> _shared;
};
