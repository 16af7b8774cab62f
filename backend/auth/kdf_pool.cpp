/*
 * Moves password hashing and verification to worker threads and posts each result back to the
 * thread this object lives on. _queued goes up in _start and down in the posted callback, both on
 * that thread, so it needs no lock, but the thread must run an event loop. The hasher is held by
 * reference and has to outlive the pool.
 */
#include "auth/kdf_pool.h"

#include "auth/password_hasher.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKdfPool, "KdfPool")

KdfPool::KdfPool(const PasswordHasher& hasher, int workers, int maxWaiting, QObject* parent)
    : QObject(parent), _hasher(hasher), _maxQueued(workers + maxWaiting) {
    // With 2 workers and 4 waiting places, _maxQueued is 6 and a seventh job is refused.
    _pool.setMaxThreadCount(workers);
}

KdfPool::~KdfPool() {
    // Jobs that have not begun are dropped and their callbacks never run. Running ones must
    // finish, since they use _hasher and this object.
    _pool.clear();
    _pool.waitForDone();
}

bool KdfPool::_start(std::function<void()> work) {
    // On refusal the job is discarded and its callback is not called, so the caller has to answer
    // on false.
    if (_queued >= _maxQueued) {
        qCWarning(lcKdfPool).noquote() << "⚠️ every worker is busy and the queue is full";
        return false;
    }
    ++_queued;
    _pool.start(std::move(work));
    return true;
}

bool KdfPool::verify(const QString& password, const QString& encoded,
                     std::function<void(std::optional<bool>)> done) {
    return _start([this, password, encoded, done = std::move(done)] {
        std::optional<bool> matches;
        try {
            // The comma expression spends the time first and then yields false.
            matches = encoded.isEmpty() ? (_hasher.spendVerificationTime(password), false)
                                        : _hasher.verify(password, encoded);
        } catch (const std::exception& failure) {
            qCCritical(lcKdfPool).noquote() << "❌ verification failed:" << failure.what();
        }
        // The pool outlives every job (its destructor waits), so `this` is still here; the
        // answer is delivered on the owner's thread.
        QMetaObject::invokeMethod(
            this,
            [this, matches, done] {
                // The place is released before the callback runs, so the callback can start
                // another job.
                --_queued;
                done(matches);
            },
            Qt::QueuedConnection);
    });
}

bool KdfPool::hash(const QString& password, std::function<void(QString)> done) {
    return _start([this, password, done = std::move(done)] {
        QString encoded;
        try {
            encoded = _hasher.hash(password);
        } catch (const std::exception& failure) {
            qCCritical(lcKdfPool).noquote() << "❌ hashing failed:" << failure.what();
        }
        QMetaObject::invokeMethod(
            this,
            [this, encoded, done] {
                --_queued;
                done(encoded);
            },
            Qt::QueuedConnection);
    });
}
