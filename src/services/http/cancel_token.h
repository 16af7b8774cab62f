#pragma once

#include <QObject>

// Cancels the requests that carry it; they fail with HttpFailure::Kind::Cancelled.
class CancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel();
    bool isCancelled() const { return _cancelled; }

signals:
    void cancelled();

private:
    bool _cancelled = false;
};
