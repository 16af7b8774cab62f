#pragma once

#include <QString>

#include <optional>

// Sends a UDP datagram to a closed port of `target` every few milliseconds - the answers come
// back through the tunnel once it carries traffic - and returns the seconds from `startedAtNs`
// (a steady-clock reading) until the interface has received its first byte.
std::optional<double> secondsToFirstReceivedByte(const QString& interfaceName,
                                                 const QString& target, qint64 startedAtNs,
                                                 int timeoutMs = 15000);

// iperf3 through whatever route leads to `server`: bits per second received, none on failure.
std::optional<double> iperfBitsPerSecond(const QString& server, int seconds);

qint64 steadyNowNs();
