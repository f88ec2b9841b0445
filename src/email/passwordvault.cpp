/*
 * Keeps SMTP passwords in one of two places: TSystemVault stores them in the desktop keychain
 * through QtKeychain under one fixed service name, and TSessionPasswords keeps them in a
 * process-wide hash that lasts until the program exits. Each keychain call blocks its caller until
 * the asynchronous job finishes. VaultKey builds the key for both stores, so a given server and
 * user always find the same entry.
 */
#include "email/passwordvault.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QHash>

namespace {

const QString &serviceName()
{
    static const QString name = QStringLiteral("KVO SMTP accounts");
    return name;
}

// Runs a keychain job to its end; the jobs report asynchronously.
bool runJob(QKeychain::Job &job)
{
    // The job lives on the caller's stack, so it must not delete itself once finished.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    // Connected before start, so a finish reported at once still ends the loop.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

class TSystemVault : public TPasswordVault
{
public:
    std::optional<QString> read(const QString &key) override
    {
        QKeychain::ReadPasswordJob job(serviceName());
        job.setKey(key);
        if (!runJob(job))
            return std::nullopt;
        return job.textData();
    }
    bool write(const QString &key, const QString &password) override
    {
        QKeychain::WritePasswordJob job(serviceName());
        job.setKey(key);
        job.setTextData(password);
        return runJob(job);
    }
    void remove(const QString &key) override
    {
        QKeychain::DeletePasswordJob job(serviceName());
        job.setKey(key);
        runJob(job);
    }
};

QHash<QString, QString> &sessionMap()
{
    static QHash<QString, QString> map;
    return map;
}

}  // namespace

QString VaultKey(const QString &server, const QString &user)
{
    return QStringLiteral("smtp://") + user.trimmed().toLower() + QLatin1Char('@') + server.trimmed().toLower();
}

std::unique_ptr<TPasswordVault> MakeSystemVault()
{
    return std::make_unique<TSystemVault>();
}

std::optional<QString> TSessionPasswords::get(const QString &key)
{
    const auto it = sessionMap().constFind(key);
    if (it == sessionMap().constEnd())
        return std::nullopt;
    return *it;
}

void TSessionPasswords::put(const QString &key, const QString &password)
{
    sessionMap().insert(key, password);
}

void TSessionPasswords::forget(const QString &key)
{
    sessionMap().remove(key);
}
