#include "constants.h"

#include "utils/errors/format_exception.h"

#include <QUrl>

namespace ApiConstants {

QString keyFor(const QString& code) {
    // An empty code or one of "." / ".." cannot be one path segment: URL handling collapses or
    // resolves it (even percent-encoded dots are decoded), and the request would go elsewhere.
    if (code.isEmpty() || code == QLatin1String(".") || code == QLatin1String(".."))
        throw FormatException(QStringLiteral("Invalid server code"));
    return QStringLiteral("/me/keys/") + QString::fromLatin1(QUrl::toPercentEncoding(code)) +
           QStringLiteral("/wireguard");
}

} // namespace ApiConstants
