#pragma once

#include "bloc/servers/servers_cubit.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The server list screen's content from the catalogue state: servers grouped by their exact
// location in catalogue order, the free-tier hint, each tile's look, and what a tap does.
//   groups: [{flag, title, servers: [{code, name, description, locked, selected, muted,
//             icon ("lock"|"check"|"rack"), badge, badgeFree}]}]
class ServerListPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading" | "list" | "failure"
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(bool showFreeTierHint READ showFreeTierHint NOTIFY changed)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
public:
    static QString lockedNoticeText();
    static QString emptyCatalogueText();

    explicit ServerListPresenter(QObject* parent = nullptr);

    static QVariantList groupsOf(const ServersState& servers);

    // The catalogue it reads and drives (the active home screen's unless set here).
    void setServers(ServersCubit* servers);

    QString view() const;
    QString failureMessage() const;
    bool showFreeTierHint() const;
    QVariantList groups() const;

    // A tile was tapped. A locked server only gets the gold notice (answer false); any other
    // becomes the selection (answer true: the screen closes).
    Q_INVOKABLE bool pick(const QString& code);
    // Pull-to-refresh and the retry action.
    Q_INVOKABLE void reload();

signals:
    void changed();

private:
    const ServersLoaded* catalogue() const;

    QPointer<ServersCubit> _servers;
};
