#pragma once

#include "app/installed_singleton.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class NoticeCenter;

// The links the shell's screens open in other applications. A link that cannot be opened ends
// in the red notice "تعذّر فتح الرابط".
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

    static QUrl forgotPasswordUrl(const QString& accountSite);

private:
    bool reportIfFailed(bool opened);

    NoticeCenter& _notices;
};
