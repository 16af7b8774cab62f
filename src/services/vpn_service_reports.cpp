#include "services/vpn_service.h"

#include <algorithm>
#include <cmath>
#include <limits>

// What VpnService reads from outside: the plug-in's traffic reports, and the configuration text
// it shows in the log with the secrets hidden. Kept apart from the service so the readers can be
// built and fuzzed on their own.

namespace {

bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Nearest integer, halves away from zero; NaN and infinities are 0, huge values saturate.
qint64 roundedCount(double value) {
    if (!std::isfinite(value))
        return 0;
    constexpr double limit = 9.2e18;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return std::llround(value);
}

qint64 counterFrom(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0;
    if (isNumber(value)) {
        if (value.metaType().id() == QMetaType::LongLong || value.metaType().id() == QMetaType::Int)
            return value.toLongLong();
        return roundedCount(value.toDouble());
    }
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.toDouble(&ok);
    return ok ? roundedCount(real) : 0;
}

// Far longer than any tunnel runs, and small enough that the duration in milliseconds cannot
// overflow: a report of 1e300 seconds or 9223372036854775807:0:0 is clamped, not undefined.
constexpr double durationLimit = 1e12;

std::chrono::seconds clampedSeconds(double seconds) {
    if (!std::isfinite(seconds))
        return std::chrono::seconds(0);
    return std::chrono::seconds(
        static_cast<qint64>(std::clamp(std::trunc(seconds), -durationLimit, durationLimit)));
}

std::chrono::seconds durationFrom(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::chrono::seconds(0);
    const QString text = value.toString().trimmed();
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() == 3) {
        const double hours = double(parts[0].trimmed().toLongLong());
        const double minutes = double(parts[1].trimmed().toLongLong());
        const double seconds = double(parts[2].trimmed().toLongLong());
        return clampedSeconds(hours * 3600 + minutes * 60 + seconds);
    }
    if (isNumber(value))
        return clampedSeconds(value.toDouble());
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return clampedSeconds(double(whole));
    const double real = text.toDouble(&ok);
    return ok ? clampedSeconds(real) : std::chrono::seconds(0);
}

// Length of the secret key name a configuration line starts with, in any letter case; 0 when
// the line holds no private or pre-shared key.
qsizetype secretKeyNameLength(const QString& trimmed) {
    for (const auto name : {QLatin1String("PrivateKey"), QLatin1String("PresharedKey")})
        if (trimmed.startsWith(name, Qt::CaseInsensitive))
            return name.size();
    return 0;
}

} // namespace

QString VpnService::previewConfig(const QString& text) {
    static const QString indent(5, QLatin1Char(' '));
    QStringList out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        const qsizetype secretName = secretKeyNameLength(trimmed);
        const bool secret = secretName > 0;
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        // Base64 keys end in "=": in a line that lacks its own "=" ("PrivateKey abc...="), the
        // first "=" is the key's padding and the text before it is the key, not a name.
        const bool named = equals >= 1 && trimmed.left(equals).trimmed().size() == secretName;
        if (!secret)
            out.append(indent + line);
        else if (named)
            out.append(indent + trimmed.left(equals).trimmed() + QStringLiteral(" = <hidden>"));
        else if (trimmed.size() == secretName)
            out.append(indent + line);
        else // a malformed key line may still carry the key: keep only its name
            out.append(indent + trimmed.left(secretName) + QStringLiteral(" <hidden>"));
    }
    return out.join(QLatin1Char('\n'));
}

VpnTrafficStats VpnService::statsFromMap(const QVariantMap& report) {
    VpnTrafficStats stats;
    stats.totalDownload = counterFrom(report.value(QStringLiteral("totalDownload")));
    stats.totalUpload = counterFrom(report.value(QStringLiteral("totalUpload")));
    stats.downloadSpeed = counterFrom(report.value(QStringLiteral("downloadSpeed")));
    stats.uploadSpeed = counterFrom(report.value(QStringLiteral("uploadSpeed")));
    stats.duration = durationFrom(report.value(QStringLiteral("duration")));
    return stats;
}
