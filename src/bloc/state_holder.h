#pragma once

#include <QObject>
#include <QVariantMap>

// The non-template part of every state holder: the change notification QML and C++ listen to,
// the projection QML binds to, and close().
class StateHolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ projection NOTIFY stateChanged)
public:
    using QObject::QObject;

    // The current state as QML sees it: {"kind": "<StateName>", ...fields already formatted}.
    virtual QVariantMap projection() const { return {}; }

    bool isClosed() const { return _closed; }
    // Stops publishing; later emissions are dropped. Idempotent.
    Q_INVOKABLE void close();

signals:
    void stateChanged();

protected:
    virtual void onClose() {}

private:
    bool _closed = false;
};

// The one way to read a holder held as a plain object (a view's property, a scripted stand-in):
// its projection, empty when it is not a state holder, and the projection's kind.
QVariantMap holderState(const QObject* holder);
QString holderKind(const QObject* holder);
QString kindOf(const QVariantMap& projection);
