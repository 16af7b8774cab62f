#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The root gate's choice of screen from the version gate's state first and the authentication
// state second, and the one-time offer of an optional update once both are known.
//   screen: "splash" | "maintenance" | "emergency" | "forceUpdate" | "welcome" | "home"
//   screenProperties: what that screen is given (message, retrying, storeUrl)
class RootGateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* gate READ gate WRITE setGate NOTIFY gateChanged)
    Q_PROPERTY(QObject* auth READ auth WRITE setAuth NOTIFY authChanged)
    // The root gate on screen; the update dialog opens only while it is still there.
    Q_PROPERTY(QQuickItem* view MEMBER _view NOTIFY viewChanged)
    Q_PROPERTY(QString screen READ screen NOTIFY choiceChanged)
    Q_PROPERTY(QVariantMap screenProperties READ screenProperties NOTIFY choiceChanged)
public:
    explicit RootGateModel(QObject* parent = nullptr);

    QObject* gate() const { return _gate; }
    void setGate(QObject* gate);
    QObject* auth() const { return _auth; }
    void setAuth(QObject* auth);

    QString screen() const { return _screen; }
    QVariantMap screenProperties() const { return _screenProperties; }

    // The choice for one pair of state kinds (and the gate state's fields).
    static std::pair<QString, QVariantMap> choose(const QVariantMap& gateState,
                                                  const QVariantMap& authState);

signals:
    void gateChanged();
    void authChanged();
    void viewChanged();
    void choiceChanged();
    // Open the update dialog now, with this content ({title, body, storeUrl}).
    void updateDue(const QVariantMap& prompt);

private:
    void rebuild();
    void _maybeOfferUpdate();
    void watch(QObject* holder);
    void openAfterFrame(const QVariantMap& prompt);

    QPointer<QObject> _gate;
    QPointer<QObject> _auth;
    QPointer<QQuickItem> _view;
    QString _screen;
    QVariantMap _screenProperties;
};
