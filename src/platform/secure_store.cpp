#include "platform/secure_store.h"

#include <QLoggingCategory>

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

Q_LOGGING_CATEGORY(lcKeychainSecureStore, "KeychainSecureStore")

namespace {

// Jobs are deleted later, never inside their own finished() emission.
struct DeleteLater {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};
template <typename JobType> using JobPtr = std::unique_ptr<JobType, DeleteLater>;

template <typename JobType> JobPtr<JobType> makeJob(const QString& service, const QString& key) {
    JobPtr<JobType> job(new JobType(service));
    job->setAutoDelete(false);
    // A missing Secret Service must fail the operation, never move secrets to a plain file.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job from the event loop, after the caller is already waiting for finished(),
// so a job that finishes at once cannot be missed. False when it did not finish within
// `limit`: the job is then left to delete itself whenever it ends (deleting a job whose call
// is still out would leave the Secret Service's answer nowhere to go).
template <typename JobType>
QCoro::Task<bool> run(JobPtr<JobType>& job, std::chrono::milliseconds limit) {
    QKeychain::Job* raw = job.get();
    QMetaObject::invokeMethod(
        raw, [raw] { raw->start(); }, Qt::QueuedConnection);
    const auto finished = co_await qCoro(raw, &QKeychain::Job::finished, limit);
    if (finished)
        co_return true;
    job.release()->setAutoDelete(true);
    co_return false;
}

SecureStoreError noAnswer(const char* operation, std::chrono::milliseconds limit) {
    const QString text = QStringLiteral("Secret Service: no answer to %1 within %2 s "
                                        "(a locked keyring waiting to be unlocked?)")
                             .arg(QLatin1String(operation))
                             .arg(double(limit.count()) / 1000.0);
    qCWarning(lcKeychainSecureStore).noquote() << "⚠️" << text;
    return SecureStoreError(text);
}

QString describe(const QKeychain::Job& job) {
    const QString text = job.errorString();
    return QStringLiteral("Secret Service: ") +
           (text.isEmpty() ? QStringLiteral("error %1").arg(int(job.error())) : text);
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds callLimit)
    : _service(std::move(service)), _callLimit(callLimit) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    const std::chrono::milliseconds limit = _callLimit;
    auto job = makeJob<QKeychain::ReadPasswordJob>(_service, key);
    if (!co_await run(job, limit))
        throw noAnswer("a read", limit);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecureStoreError(describe(*job));
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    const std::chrono::milliseconds limit = _callLimit;
    auto job = makeJob<QKeychain::WritePasswordJob>(_service, key);
    job->setTextData(value);
    if (!co_await run(job, limit))
        throw noAnswer("a write", limit);
    if (job->error() != QKeychain::NoError)
        throw SecureStoreError(describe(*job));
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    const std::chrono::milliseconds limit = _callLimit;
    auto job = makeJob<QKeychain::DeletePasswordJob>(_service, key);
    if (!co_await run(job, limit))
        throw noAnswer("a delete", limit);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecureStoreError(describe(*job));
}
