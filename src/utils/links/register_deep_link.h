#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The link the registration bot sends back into the application, read from a route name such
// as "zelmora://app/register?key=K&first_name=<base64>&last_name=<base64>". It is only ever
// read: nothing in it is run or opened.
class RegisterDeepLink {
public:
    RegisterDeepLink(QString key, QString firstName, QString lastName);

    // The one-time registration key: never empty, trimmed. A secret: keep it out of logs.
    const QString& key() const { return _key; }
    const QString& firstName() const { return _firstName; }
    const QString& lastName() const { return _lastName; }

    // For diagnostics; carries the key's length, never the key.
    QString toString() const;

    bool operator==(const RegisterDeepLink&) const = default;

    // Whether the route's first path segment is exactly "register", with or without a key.
    static bool isRegisterRoute(const QString& name);
    // The registration route with a non-empty key, else nothing. Never fails.
    static std::optional<RegisterDeepLink> tryParse(const QString& name);
    // One name parameter: URL-safe Base64 (padding optional, "+" and "/" accepted too) of
    // UTF-8 text; anything that does not decode cleanly comes back unchanged.
    static QString decodeBase64UrlSafe(const QString& text);

private:
    static std::optional<QUrl> _parseUri(const QString& name);

    QString _key;
    QString _firstName;
    QString _lastName;
};
