/*
 * Turns raw traffic counters and a duration into short display texts.
 */
#include "models/vpn_traffic_stats.h"

#include <algorithm>
#include <array>

QString VpnTrafficStats::formattedDuration() const {
    // A clock set back can make the elapsed time negative; show zero rather than "-1:-3:-20".
    const qint64 total =
        std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    const auto twoDigits = [](qint64 value) {
        return QString::number(value).rightJustified(2, QLatin1Char('0'));
    };
    // 3725 seconds give 1 hour, 125 / 60 = 2 minutes and 5 seconds: "01:02:05". Padding never
    // cuts, so 360000 seconds give "100:00:00".
    return twoDigits(total / 3600) + QLatin1Char(':') + twoDigits(total % 3600 / 60) +
           QLatin1Char(':') + twoDigits(total % 60);
}

VpnTrafficStats VpnTrafficStats::copyWith(std::chrono::milliseconds newDuration) const {
    VpnTrafficStats copy = *this;
    copy.duration = newDuration;
    return copy;
}

QString VpnTrafficStats::formatBytes(qint64 bytes) {
    // Negative counts end here as well as zero.
    if (bytes < 1)
        return QStringLiteral("0 B");
    static const std::array<const char*, 5> units{"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // 1536 is divided once and gives "1.5 KB". The unit bound keeps the index inside the array:
    // 2048 TB stays "2048 TB".
    while (value >= 1024 && unit < units.size() - 1) {
        value /= 1024;
        ++unit;
    }
    // One decimal is kept below ten only, so 10240 bytes read "10 KB".
    return QString::number(value, 'f', value < 10 ? 1 : 0) + QLatin1Char(' ') +
           QLatin1String(units[unit]);
}
