#pragma once

#include "utils/async/clock.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target needs: the input in the forms the readers receive it, a clock that
// never moves, and a check that stops the run when a reader breaks a promise of its own.
namespace Fuzz {

QByteArray bytes(const std::uint8_t* data, std::size_t size);
// The input as UTF-8 text (invalid sequences replaced, as the readers' callers do).
QString text(const std::uint8_t* data, std::size_t size);
// The input as a JSON response body, decoded the way the HTTP client decodes one.
QJsonValue responseBody(const std::uint8_t* data, std::size_t size);

// Ends the run as a finding (libFuzzer keeps the input) with `what` on stderr.
void require(bool condition, const char* what);

// Always 2024-05-01T12:00:00Z; hands out no timers.
class FixedClock : public Clock {
public:
    QDateTime now() const override;
    std::unique_ptr<Timer> createTimer() override { return nullptr; }
};

} // namespace Fuzz
