#pragma once

#include "app/info_rows_model.h"
#include "app/screen_holder.h"
#include "bloc/profile/profile_cubit.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the profile screen shows from the profile: the header (avatar initial, name, badge) and
// the subscription rows with their conditions and dates. The sign-out row is a SignOutAction.
class ProfilePresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(View view READ view NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(bool premium READ premium NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(InfoRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString settingsLabel READ settingsLabel CONSTANT)
public:
    // Which of the screen's three bodies shows: the spinner, the account or the failure.
    enum View { Loading, Loaded, Failure };
    Q_ENUM(View)

    explicit ProfilePresenter(QObject* parent = nullptr);

    // Year/month/day of the date-time as it was read, never moved to local time.
    static QString formatDate(const QDateTime& date);
    // Whether two end dates are the same: the same instant, both UTC or both local.
    static bool sameDate(const QDateTime& a, const QDateTime& b);
    static QList<InfoRowsModel::Row> rowsOf(const UserProfile& profile, bool premium);
    static QString initialOf(const QString& username);

    // The holder it reads and drives (the screen's own, loading on arrival, unless set here).
    void setProfile(ProfileCubit* profile);
    ProfileCubit* profile() const { return _profile; }

    View view() const;
    QString failureMessage() const;
    QString initial() const { return initialOf(username()); }
    QString username() const;
    bool premium() const;
    QString badgeText() const;
    InfoRowsModel* rows() { return &_rows; }
    QString settingsLabel() const;

    Q_INVOKABLE void reload();

signals:
    void changed();

private:
    const UserProfile* loaded() const;
    void readProfile();

    ScreenHolder<ProfileCubit> _own;
    QPointer<ProfileCubit> _profile;
    InfoRowsModel _rows;
};
