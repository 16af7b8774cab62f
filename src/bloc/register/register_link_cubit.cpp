#include "bloc/register/register_link_cubit.h"

#include "services/register_service.h"
#include "utils/errors/error_messages.h"
#include "utils/errors/error_text.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcRegisterLinkCubit, "RegisterLinkCubit")

RegisterLinkCubit::RegisterLinkCubit(std::shared_ptr<RegisterService> service, QObject* parent)
    : Cubit(RegisterLinkInitial{}, parent), _service(std::move(service)) {}

void RegisterLinkCubit::requestLink() {
    // Loading doubles as the guard against a second request. The closed check keeps a closed
    // holder from calling the service, since emitState would drop only the states.
    if (isClosed() || std::holds_alternative<RegisterLinkLoading>(state()))
        return;
    emitState(RegisterLinkLoading{});
    _fetch(); // runs on; the holder is checked again when it resumes
}

QCoro::Task<void> RegisterLinkCubit::_fetch() {
    QPointer self(this);
    // Keeps the service alive until the answer arrives, whatever happens to the cubit.
    const std::shared_ptr<RegisterService> service = _service;
    RegisterLinkState outcome;
    try {
        // Awaited into a named local first: GCC 12 mis-handles a co_await result that directly
        // initialises an aggregate inside an assignment.
        QString link = co_await service->generateRegisterLink();
        outcome = RegisterLinkReady{std::move(link)};
    } catch (...) {
        const auto error = std::current_exception();
        qCWarning(lcRegisterLinkCubit).noquote() << "❌ generate link failed: " + errorText(error);
        outcome = RegisterLinkFailure{ErrorMessages::of(error)};
    }
    // The pointer is null if the cubit was destroyed during the wait; the outcome is then
    // discarded.
    if (!self)
        co_return;
    emitState(std::move(outcome));
}

// Publishes nothing if the initial state has already been published and is still current.
void RegisterLinkCubit::reset() {
    emitState(RegisterLinkInitial{});
}
