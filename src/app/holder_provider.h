#pragma once

#include "app/installed_singleton.h"
#include "bloc/state_holder.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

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
    // (check(), AuthStarted, VpnInitialized).
    template <typename Holder> using Maker = std::function<std::shared_ptr<Holder>()>;

    // The makers by the type they make, one a type.
    class Makers {
    public:
        // Replaces the type's maker if it had one.
        template <typename Holder> Makers& add(Maker<Holder> maker) {
            static_assert(std::is_base_of_v<StateHolder, Holder>);
            _makers.insert_or_assign(
                typeid(Holder),
                [maker = std::move(maker)]() -> std::shared_ptr<StateHolder> { return maker(); });
            return *this;
        }
        // The type's maker; empty for a type without one.
        template <typename Holder> Maker<Holder> of() const {
            const auto found = _makers.find(typeid(Holder));
            if (found == _makers.end())
                return {};
            return [make = found->second] { return std::static_pointer_cast<Holder>(make()); };
        }

    private:
        friend class HolderProvider;
        std::unordered_map<std::type_index, Maker<StateHolder>> _makers;
    };

    explicit HolderProvider(Makers makers, QObject* parent = nullptr);
    ~HolderProvider() override;

    AppGateCubit* appGate();
    AuthBloc* auth();
    VpnBloc* vpn();

    // A new holder of `Holder` for one screen; null for a type without a maker or when it cannot
    // be made.
    template <typename Holder> std::shared_ptr<Holder> make() {
        // What the type's maker made is of the type: Makers::add keys it so.
        return std::static_pointer_cast<Holder>(
            make(typeid(Holder), Holder::staticMetaObject.className()));
    }
    // The shared holder of `Holder` when it has been made, without making it.
    template <typename Holder> Holder* existing() const {
        const auto found = _shared.find(typeid(Holder));
        return found == _shared.end() ? nullptr : static_cast<Holder*>(found->second.get());
    }

signals:
    // A shared holder was made at its first lookup (the desktop side follows it from then on).
    void authMade(AuthBloc* auth);
    void vpnMade(VpnBloc* vpn);

private:
    std::shared_ptr<StateHolder> make(std::type_index type, const char* className);
    // `made` is the signal that tells of its making, if any.
    template <typename Holder> Holder* shared(void (HolderProvider::*made)(Holder*) = nullptr);

    Makers _makers;
    std::unordered_map<std::type_index, std::shared_ptr<StateHolder>> _shared;
};
