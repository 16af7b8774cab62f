#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>

// Counters of one traffic report, with the texts the home screen shows.
struct VpnTrafficStats {
    qint64 totalDownload = 0;
    qint64 totalUpload = 0;
    qint64 downloadSpeed = 0;
    qint64 uploadSpeed = 0;
    std::chrono::milliseconds duration{0};

    QString formattedDownload() const { return formatBytes(totalDownload); }
    QString formattedUpload() const { return formatBytes(totalUpload); }
    // "HH:MM:SS"; hours are not wrapped at 24 and may have more than two digits.
    QString formattedDuration() const;

    VpnTrafficStats copyWith(std::chrono::milliseconds newDuration) const;

    // "0 B", "5.0 B", "1.5 KB", "10 KB" ... up to "TB".
    static QString formatBytes(qint64 bytes);

    bool operator==(const VpnTrafficStats&) const = default;
};
