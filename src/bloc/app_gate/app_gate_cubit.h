#pragma once

#include "bloc/app_gate/app_gate_state.h"
#include "bloc/cubit.h"
#include "services/app_version_service.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

// Decides from the remote configuration whether this copy may be used: open (perhaps with an
// update offer), maintenance, emergency or forced update. Fails open: only a backend shown to
// be down blocks.
class AppGateCubit : public Cubit<AppGateState> {
    Q_OBJECT
public:
    // `platform` is the name sent to the backend; none (the desktop build) opens the gate
    // without asking.
    explicit AppGateCubit(std::shared_ptr<AppVersionService> versionService,
                          std::optional<QString> platform = platformOfThisBuild(),
                          QObject* parent = nullptr);

    // The first evaluation; later calls do nothing.
    QCoro::Task<void> check();
    // Re-evaluates from maintenance or emergency when no retry is running; otherwise nothing.
    QCoro::Task<void> retry();
    // Records that the update offer was shown.
    void updatePromptShown();

    QCoro::Task<AppGateState> _evaluate();

    // The build's platform name; none when the build names none.
    static std::optional<QString> platformOfThisBuild();

    // The offer of a newer build in words.
    static QString updateMessageOf(const AppVersionConfig& update);

private:
    std::shared_ptr<AppVersionService> _versionService;
    std::optional<QString> _platform;
    bool _checkStarted = false;
};
