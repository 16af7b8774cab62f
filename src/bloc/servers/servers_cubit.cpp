/*
 * Loads the server catalogue and keeps one server selected. load() runs three requests side by
 * side, waits for them all, then publishes either the earliest failure or the list with the
 * premium flag and the choice made by _pickSelected(). select() publishes a new choice before
 * writing it to the preferences, and pick() runs select() detached. Both need a finished load, as
 * a selection does nothing outside ServersLoaded.
 */
#include "bloc/servers/servers_cubit.h"

#include "utils/async/settled.h"
#include "utils/errors/error_messages.h"
#include "utils/errors/error_text.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcServersCubit, "ServersCubit")

namespace {

// The failure that happened first, of those that happened.
std::exception_ptr earliestFailure(std::initializer_list<std::pair<std::exception_ptr, int>> all) {
    std::exception_ptr earliest;
    int earliestAt = -1;
    for (const auto& [error, finishedAs] : all) {
        // If the catalogue failed with finishedAs 2 and the profile with 1, the loop takes the
        // catalogue's error first and then replaces it. Null errors are skipped, so without a
        // failure the result is null.
        if (error && (!earliest || finishedAs < earliestAt)) {
            earliest = error;
            earliestAt = finishedAs;
        }
    }
    return earliest;
}

} // namespace

ServersCubit::ServersCubit(std::shared_ptr<ServerService> serverService,
                           std::shared_ptr<UserService> userService,
                           std::shared_ptr<ServerPreferences> preferences, Clock& clock,
                           QObject* parent)
    : Cubit(ServersInitial{}, parent), _serverService(std::move(serverService)),
      _userService(std::move(userService)), _preferences(std::move(preferences)), _clock(clock) {}

QCoro::Task<void> ServersCubit::load() {
    if (std::holds_alternative<ServersLoading>(state()))
        co_return;
    emitState(ServersLoading{});

    QPointer self(this);
    // Copies of the shared pointers keep the services alive through the waits, even if the holder
    // goes.
    auto serverService = _serverService;
    auto userService = _userService;
    auto preferences = _preferences;

    Settled<QList<ServerInfo>> servers;
    Settled<UserProfile> profile;
    Settled<std::optional<QString>> savedCode;
    int finishedCount = 0;
    // All three start before the first wait.
    auto catalogueDone = settle(serverService->listServers(), servers, finishedCount);
    auto profileDone = settle(userService->me(), profile, finishedCount);
    auto savedDone = settle(preferences->readSelectedCode(), savedCode, finishedCount);
    // All three are awaited before self is tested: their results land in this frame's locals,
    // which an earlier return would destroy under a task still running.
    co_await catalogueDone;
    co_await profileDone;
    co_await savedDone;
    if (!self)
        co_return;

    if (auto error = earliestFailure({{servers.error, servers.finishedAs},
                                      {profile.error, profile.finishedAs},
                                      {savedCode.error, savedCode.finishedAs}})) {
        qCWarning(lcServersCubit).noquote() << "❌ load failed:" << errorText(error);
        emitState(ServersFailure{ErrorMessages::of(error)});
        co_return;
    }

    // The failure check above must come first: the values are dereferenced from here on.
    const bool isPremium = profile.value->isPremium(_clock);
    const QString saved = savedCode.value->value_or(QString());
    const QList<ServerInfo>& list = *servers.value;
    std::optional<ServerInfo> selected = _pickSelected(list, saved, isPremium);

    QString lines = QStringLiteral("✅ %1 servers | premium=%2 | saved=%3 | selected=%4")
                        .arg(list.size())
                        .arg(isPremium ? QStringLiteral("true") : QStringLiteral("false"),
                             saved.isEmpty() ? QStringLiteral("(none)") : saved,
                             selected ? selected->code : QStringLiteral("null"));
    for (const ServerInfo& server : list) {
        lines += QStringLiteral("\n   %1 %2 %3 | %4 | %5 | %6")
                     .arg(selected == server ? QStringLiteral("▶") : QStringLiteral(" "),
                          server.code, server.name, server.location,
                          server.isFree ? QStringLiteral("free") : QStringLiteral("paid"),
                          server.isFree || isPremium ? QStringLiteral("unlocked")
                                                     : QStringLiteral("LOCKED"));
    }
    qCInfo(lcServersCubit).noquote() << lines;
    // selected is moved out last because the log lines above still read it.
    emitState(ServersLoaded{list, std::move(selected), isPremium});
}

QCoro::Task<void> ServersCubit::select(ServerInfo server) {
    const auto* loaded = std::get_if<ServersLoaded>(&state());
    if (!loaded)
        co_return;
    if (loaded->isLocked(server)) {
        qCInfo(lcServersCubit).noquote() << "🔒 ignoring locked server" << server.code;
        co_return;
    }
    if (loaded->selected == server)
        co_return;

    // loaded points into the current state, so it must not be used after this line.
    emitState(loaded->copyWith(server));
    auto preferences = _preferences;
    co_await preferences->writeSelectedCode(server.code);
}

std::optional<ServerInfo> ServersCubit::_pickSelected(const QList<ServerInfo>& servers,
                                                      const QString& savedCode, bool isPremium) {
    if (servers.isEmpty())
        return std::nullopt;
    const auto unlocked = [isPremium](const ServerInfo& s) { return s.isFree || isPremium; };
    // With a paid server A saved, a free server B in the list and no premium, this loop rejects A
    // as locked and the next one returns B.
    for (const ServerInfo& server : servers)
        if (server.code == savedCode && unlocked(server))
            return server;
    for (const ServerInfo& server : servers)
        if (server.isFree)
            return server;
    // No server is free at this point, so this finds one just for a premium account.
    for (const ServerInfo& server : servers)
        if (unlocked(server))
            return server;
    return servers.first();
}

void ServersCubit::pick(ServerInfo server) {
    // The task is a parameter, not a capture: parameters live in the coroutine's frame, while the
    // lambda object is gone after this statement.
    [](QCoro::Task<void> selecting) -> QCoro::Task<void> {
        try {
            co_await std::move(selecting);
        } catch (...) {
            qCWarning(lcServersCubit).noquote()
                << "⚠️ selection not remembered:" << errorText(std::current_exception());
        }
    }(select(std::move(server)));
}
