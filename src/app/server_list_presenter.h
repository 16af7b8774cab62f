#pragma once

#include "app/server_list_model.h"
#include "bloc/servers/servers_cubit.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The server list screen's content from the catalogue state: servers grouped by their exact
// location in catalogue order (a model of groups, each with a model of its tiles), the free-tier
// hint, each tile's look, and what a tap does.
class ServerListPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(View view READ view NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(bool showFreeTierHint READ showFreeTierHint NOTIFY changed)
    Q_PROPERTY(ServerGroupModel* groups READ groups CONSTANT)
public:
    enum View { Loading, List, Failure };
    Q_ENUM(View)

    static QString lockedNoticeText();
    static QString emptyCatalogueText();

    explicit ServerListPresenter(QObject* parent = nullptr);

    static QList<ServerGroupModel::Group> groupsOf(const ServersState& servers);

    // The catalogue it reads and drives (the active home screen's unless set here).
    void setServers(ServersCubit* servers);

    View view() const;
    QString failureMessage() const;
    bool showFreeTierHint() const;
    ServerGroupModel* groups() { return &_groups; }

    // A tile was picked. A locked server only gets the gold notice (answer false); any other
    // becomes the selection (answer true, and `picked`: the screen closes).
    bool pick(const QString& code);
    // Pull-to-refresh and the retry action.
    Q_INVOKABLE void reload();

signals:
    void changed();
    void picked();

private:
    const ServersLoaded* catalogue() const;

    void readServers();

    QPointer<ServersCubit> _servers;
    ServerGroupModel _groups;
};
