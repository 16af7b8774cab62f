#include "platform/secure_store.h"

#include "utils/signal_awaiter.h"

#include <qt6keychain/keychain.h>

#include <memory>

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
// so a job that finishes at once cannot be missed.
QCoro::Task<void> run(QKeychain::Job* job) {
    QMetaObject::invokeMethod(
        job, [job] { job->start(); }, Qt::QueuedConnection);
    co_await signalOnce(job, &QKeychain::Job::finished);
}

QString describe(const QKeychain::Job& job) {
    const QString text = job.errorString();
    return QStringLiteral("Secret Service: ") +
           (text.isEmpty() ? QStringLiteral("error %1").arg(int(job.error())) : text);
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(_service, key);
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecureStoreError(describe(*job));
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw SecureStoreError(describe(*job));
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(_service, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecureStoreError(describe(*job));
}
