#pragma once

#include "models/user_profile.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <memory>

// The signed-in user's profile from the backend.
class UserService {
public:
    explicit UserService(std::shared_ptr<ApiClient> apiClient);
    virtual ~UserService() = default;

    // Fails with the ApiException family, or with a FormatException when the data is not an
    // object.
    QCoro::Task<UserProfile> me();

private:
    std::shared_ptr<ApiClient> _apiClient;
};
