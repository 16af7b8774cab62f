#pragma once

#include "platform/secure_store.h"
#include "services/api_client.h"
#include "services/auth_interceptor.h"
#include "services/token_refresher.h"
#include "services/token_storage.h"

#include <memory>

// The services behind an authorized backend call, wired as the registry wires them, over the
// real Secret Service. The refresher may get settings of its own (a short time-out).
struct SessionChain {
    explicit SessionChain(Clock& clock = Clock::system(),
                          HttpClientSettings refresherSettings = HttpClientSettings::defaults())
        : storage(std::make_shared<TokenStorage>(std::make_shared<KeychainSecureStore>(), clock)),
          refresher(std::make_shared<TokenRefresher>(storage, clock, refresherSettings)),
          interceptor(std::make_shared<AuthInterceptor>(refresher, storage, clock)),
          api(std::make_shared<ApiClient>(interceptor)) {}

    std::shared_ptr<TokenStorage> storage;
    std::shared_ptr<TokenRefresher> refresher;
    std::shared_ptr<AuthInterceptor> interceptor;
    std::shared_ptr<ApiClient> api;
};
