#pragma once

#include <QObject>

// The non-template part of every state holder: the change notification its readers follow, and
// close(). Readers hold a holder by its class and read its typed state.
class StateHolder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isClosed() const { return _closed; }
    // Stops publishing; later emissions are dropped. Idempotent.
    void close();

signals:
    void stateChanged();

protected:
    virtual void onClose() {}

private:
    bool _closed = false;
};
