#pragma once

#include "bloc/cubit.h"
#include "bloc/servers/servers_state.h"
#include "services/server_preferences.h"
#include "services/server_service.h"
#include "services/user_service.h"

#include <QCoro/QCoroTask>

#include <memory>

// The catalogue the home and server list screens show, with the account's premium flag and the
// selected server (remembered across restarts).
class ServersCubit : public Cubit<ServersState> {
    Q_OBJECT
public:
    ServersCubit(std::shared_ptr<ServerService> serverService,
                 std::shared_ptr<UserService> userService,
                 std::shared_ptr<ServerPreferences> preferences, Clock& clock = Clock::system(),
                 QObject* parent = nullptr);

    // Catalogue, profile and saved selection at once; ends in ServersLoaded or ServersFailure.
    // A load while one is running is dropped. Never fails.
    QCoro::Task<void> load();
    // Selects an unlocked server and remembers it; acts only in ServersLoaded. A failure to
    // remember it reaches the caller after the new state is published.
    QCoro::Task<void> select(ServerInfo server);

    // The saved server when it is unlocked, else the first free one, else the first unlocked
    // one, else the first one (locked); none for an empty catalogue.
    static std::optional<ServerInfo> _pickSelected(const QList<ServerInfo>& servers,
                                                   const QString& savedCode, bool isPremium);

    // select() on its own, for a tap: a failure to remember the choice is logged.
    void pick(ServerInfo server);

private:
    std::shared_ptr<ServerService> _serverService;
    std::shared_ptr<UserService> _userService;
    std::shared_ptr<ServerPreferences> _preferences;
    Clock& _clock;
};
