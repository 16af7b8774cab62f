#pragma once

#include "bloc/cubit.h"
#include "bloc/register/register_link_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class RegisterService;

// The registration introduction screen's holder: fetches the Telegram bot link.
class RegisterLinkCubit : public Cubit<RegisterLinkState> {
    Q_OBJECT
public:
    explicit RegisterLinkCubit(std::shared_ptr<RegisterService> service, QObject* parent = nullptr);

    // Fetches the bot link and publishes the outcome; ignored while a request is in flight.
    void requestLink();
    // Back to RegisterLinkInitial once the screen has handled a result.
    void reset();

private:
    QCoro::Task<void> _fetch();

    std::shared_ptr<RegisterService> _service;
};
