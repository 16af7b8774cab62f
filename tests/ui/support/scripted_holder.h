#pragma once

#include "bloc/state_holder.h"

#include <QStringList>
#include <QVariantMap>

// A state holder whose projection the test publishes directly: it stands in for the holders the
// views bind to, so a view can be put in any state (maintenance, a login in flight, …). A
// published state is completed with the keys the real holder's projection of that kind carries.
// Its actions follow the real holders' documented reactions and are recorded in `calls`; the
// holder contract check keeps their names and parameters equal to the real holders' ones.
class ScriptedHolder : public StateHolder {
    Q_OBJECT
public:
    ScriptedHolder(QString type, QVariantMap initial, QObject* parent = nullptr);

    QVariantMap projection() const override { return _state; }
    const QString& type() const { return _type; }

    // Publishes `next` unless closed; equal states are dropped after the first publication.
    void publish(const QVariantMap& next);
    void publish(const QString& kind, QVariantMap fields = {});

    QStringList calls;

    // VpnBloc
    Q_INVOKABLE void requestConnect(const QVariantMap& server);
    Q_INVOKABLE void requestDisconnect();

private:
    QString _type;
    QVariantMap _state;
    bool _published = false;
};
