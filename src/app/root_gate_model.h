#pragma once

#include "bloc/app_gate/app_gate_state.h"
#include "bloc/auth/auth_state.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class AppGateCubit;
class AuthBloc;

// The root gate's choice of screen from the version gate's state first and the authentication
// state second, what that screen is given, and the one-time offer of an optional update once
// both are known. It follows the root's version gate and authentication holders. There is one
// root gate, so there is one of these per engine: the gate screens read it as a singleton.
class RootGateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The root gate on screen; the update dialog opens only while it is still there.
    Q_PROPERTY(QQuickItem* view MEMBER _view NOTIFY viewChanged)
    Q_PROPERTY(Screen screen READ screen NOTIFY choiceChanged)
    // What the chosen screen is given: the maintenance or welcome text, whether a retry runs,
    // the store link of a forced update.
    Q_PROPERTY(QString message READ message NOTIFY choiceChanged)
    Q_PROPERTY(bool retrying READ retrying NOTIFY choiceChanged)
    Q_PROPERTY(QString storeUrl READ storeUrl NOTIFY choiceChanged)
    // What the optional-update dialog shows when updateDue asks for it.
    Q_PROPERTY(QString offerTitle READ offerTitle NOTIFY offerChanged)
    Q_PROPERTY(QString offerBody READ offerBody NOTIFY offerChanged)
    Q_PROPERTY(QString offerStoreUrl READ offerStoreUrl NOTIFY offerChanged)
public:
    enum Screen { Splash, Maintenance, Emergency, ForceUpdate, Welcome, Home };
    Q_ENUM(Screen)

    struct Choice {
        Screen screen = Splash;
        QString message{};
        bool retrying = false;
        QString storeUrl{};
        bool operator==(const Choice&) const = default;
    };

    // Follows the root's holders when the application has installed them.
    explicit RootGateModel(QObject* parent = nullptr);

    void setHolders(AppGateCubit* gate, AuthBloc* auth);

    Screen screen() const { return _choice.screen; }
    QString message() const { return _choice.message; }
    bool retrying() const { return _choice.retrying; }
    QString storeUrl() const { return _choice.storeUrl; }
    QString offerTitle() const { return _offer.title; }
    QString offerBody() const { return _offer.body; }
    QString offerStoreUrl() const { return _offer.storeUrl; }

    // The choice for the two states; an absent state is not known yet.
    static Choice choose(const AppGateState* gate, const AuthState* auth);

    // The gate screens' retry: the version gate evaluates again unless a retry runs.
    Q_INVOKABLE void retry();

signals:
    void viewChanged();
    void choiceChanged();
    void offerChanged();
    // Open the update dialog now, with the offer's content.
    void updateDue();

private:
    void rebuild();
    void _maybeOfferUpdate();
    void openAfterFrame();

    QPointer<AppGateCubit> _gate;
    QPointer<AuthBloc> _auth;
    QPointer<QQuickItem> _view;
    Choice _choice{};
    struct Offer {
        QString title;
        QString body;
        QString storeUrl;
    } _offer;
};
