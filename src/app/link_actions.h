#pragma once

#include "app/installed_singleton.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class NoticeCenter;

// The one way the views open a link in another application: the password-reset page, the store,
// the support mail and the Telegram registration bot. A link that cannot be opened ends in a
// red notice ("تعذّر فتح الرابط", or for the bot the hint to install Telegram). Each opener
// answers whether some application took the link.
class LinkActions : public QObject, public InstalledSingleton<LinkActions> {
    Q_OBJECT
    QML_NAMED_ELEMENT(Links)
    QML_SINGLETON
public:
    explicit LinkActions(NoticeCenter& notices, QObject* parent = nullptr);

    // The account web site's password-reset page, in the system browser.
    Q_INVOKABLE bool openForgotPassword();
    // The store listing of a newer build.
    Q_INVOKABLE bool openStore(const QString& storeUrl);
    // A new mail to the build's support address.
    Q_INVOKABLE bool openSupportMail();
    // The registration bot's link in Telegram (the web link, else Telegram's own scheme).
    bool openRegistrationBot(const QString& link);

    static QUrl forgotPasswordUrl(const QString& accountSite);
    // "mailto:<address>?subject=<percent-encoded UTF-8 of the subject>"
    static QUrl supportMailUrl(const QString& address);

private:
    // `failureText` is the Arabic source of the notice; it is translated when shown.
    bool reportIfFailed(bool opened, const char* failureText);

    NoticeCenter& _notices;
};
