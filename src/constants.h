#pragma once

#include <QString>

// Backend endpoint paths, relative to the API base address.
namespace ApiConstants {
inline const QString login = QStringLiteral("/oauth/zelmora/login");
inline const QString logout = QStringLiteral("/oauth/zelmora/logout");
inline const QString refresh = QStringLiteral("/oauth/zelmora/refresh");
inline const QString generateRegisterLink = QStringLiteral("/oauth/zelmora/generate-register-link");
inline const QString registerAccount = QStringLiteral("/oauth/zelmora/register");
inline const QString me = QStringLiteral("/me");
inline const QString myServers = QStringLiteral("/me/servers");
inline const QString myKeys = QStringLiteral("/me/keys");
inline const QString mobileConfig = QStringLiteral("/mobile/config");

// "/me/keys/<code>/wireguard", the code percent-encoded as one path segment so that a code from
// the backend holding "/", "?" or ".." cannot change which path is requested. A code that can
// never be a segment ("", ".", "..") throws FormatException("Invalid server code").
QString keyFor(const QString& code);
} // namespace ApiConstants
