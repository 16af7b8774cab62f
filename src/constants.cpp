#include "constants.h"

#include <QRegularExpression>
#include <QUrl>

namespace ApiConstants {

QString keyFor(const QString& code) {
    // A segment of only dots ("." or "..") would be resolved away as a relative step, so its
    // dots are encoded as well; elsewhere a dot is an ordinary character.
    static const QRegularExpression onlyDots(QStringLiteral("^\\.+$"));
    const QByteArray forced =
        onlyDots.match(code).hasMatch() ? QByteArrayLiteral(".") : QByteArray();
    const QByteArray segment = QUrl::toPercentEncoding(code, QByteArray(), forced);
    return QStringLiteral("/me/keys/") + QString::fromLatin1(segment) +
           QStringLiteral("/wireguard");
}

} // namespace ApiConstants
