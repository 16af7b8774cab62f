#pragma once

#include "platform/secure_store.h"
#include "services/api_client.h"
#include "services/auth_interceptor.h"
#include "services/token_refresher.h"
#include "services/token_storage.h"

#include <functional>
#include <memory>

// The services behind an authorized backend call, wired as the registry wires them, over the
// real Secret Service. The refresher may get settings of its own (a short time-out), and the
// store may be the Secret Service seen through an ObservedStore.
struct SessionChain {
    explicit SessionChain(
        Clock& clock = Clock::system(),
        HttpClientSettings refresherSettings = HttpClientSettings::defaults(),
        std::shared_ptr<SecureStore> store = std::make_shared<KeychainSecureStore>())
        : storage(std::make_shared<TokenStorage>(std::move(store), clock)),
          refresher(std::make_shared<TokenRefresher>(storage, clock, refresherSettings)),
          interceptor(std::make_shared<AuthInterceptor>(refresher, storage, clock)),
          api(std::make_shared<ApiClient>(interceptor)) {}

    std::shared_ptr<TokenStorage> storage;
    std::shared_ptr<TokenRefresher> refresher;
    std::shared_ptr<AuthInterceptor> interceptor;
    std::shared_ptr<ApiClient> api;
};

// The real store, with a hook that runs as each read starts (to start another operation at
// exactly that point).
class ObservedStore final : public SecureStore {
public:
    explicit ObservedStore(std::shared_ptr<SecureStore> inner) : _inner(std::move(inner)) {}

    std::function<void()> beforeRead;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (beforeRead)
            beforeRead();
        return _inner->read(std::move(key));
    }
    QCoro::Task<void> write(QString key, QString value) override {
        return _inner->write(std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString key) override { return _inner->remove(std::move(key)); }

private:
    std::shared_ptr<SecureStore> _inner;
};
