#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Opens the registration bot's link in Telegram: the web link first, then Telegram's own
// tg: scheme when no application took the web link. Whether some launch succeeded; never
// throws.
bool openTelegramLink(const QString& link);

// The tg://resolve form of a web link on one of Telegram's two web-link hosts:
// https://t.me/B?p=v becomes tg://resolve?domain=B&p=v. Nothing for any other link.
std::optional<QUrl> toTgScheme(const QUrl& uri);
