/*
 * Fetches the profile through the shared API client, parses and logs it; errors pass on to the
 * caller.
 */
#include "services/user_service.h"

#include "constants.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUserService, "UserService")

UserService::UserService(std::shared_ptr<ApiClient> apiClient) : _apiClient(std::move(apiClient)) {}

QCoro::Task<UserProfile> UserService::me() {
    // The local copy keeps the client alive if the service is destroyed during the request.
    auto apiClient = _apiClient;
    const ApiResponse response = co_await apiClient->get(ApiConstants::me);
    const UserProfile profile = UserProfile::fromJson(response.dataAsMap());
    qCInfo(lcUserService).noquote() << "✅ profile loaded:" << profile.toString();
    co_return profile;
}
