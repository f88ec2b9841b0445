#include "online/proxysecret.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {
const QString kService = QStringLiteral("KVO Platform");

// The keychain answers asynchronously; settings are read once at start and
// written after OK, so waiting here keeps the callers simple.
template <class Job>
QKeychain::Error runJob(Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}
}  // namespace

std::optional<QString> TKeychainStore::read(const QString &key)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    switch (runJob(job)) {
    case QKeychain::NoError:
        return job.textData();
    case QKeychain::EntryNotFound:
        return QString();
    default:
        return std::nullopt;
    }
}

bool TKeychainStore::write(const QString &key, const QString &secret)
{
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job) == QKeychain::NoError;
}

bool TKeychainStore::remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    const QKeychain::Error e = runJob(job);
    return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
}
