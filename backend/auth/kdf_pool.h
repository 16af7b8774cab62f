#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

class PasswordHasher;

// Runs password key derivation on a few worker threads, so that a sign-in never holds up the
// other requests. At most `workers` derivations run at once; at most `maxWaiting` more wait for
// a worker, beyond that a job is refused at once. Results come back on this object's thread,
// where the database lives.
class KdfPool : public QObject {
    Q_OBJECT

public:
    KdfPool(const PasswordHasher& hasher, int workers, int maxWaiting, QObject* parent = nullptr);
    ~KdfPool() override;

    // Whether another job would be taken now.
    bool hasRoom() const { return _queued < _maxQueued; }
    // Whether `password` matches `encoded` (an empty `encoded` costs the same and never
    // matches); none when the derivation itself failed. False when the queue is full.
    bool verify(const QString& password, const QString& encoded,
                std::function<void(std::optional<bool>)> done);
    // A new hash of `password`; empty when the derivation failed. False when the queue is full.
    bool hash(const QString& password, std::function<void(QString)> done);

private:
    bool _start(std::function<void()> work);

    const PasswordHasher& _hasher;
    QThreadPool _pool;
    int _maxQueued;
    int _queued = 0; // jobs started and not yet returned; touched on this object's thread only
};
