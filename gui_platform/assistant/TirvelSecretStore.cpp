// The default secret store: the system keychain through qtkeychain, service "Tirvel".
// qtkeychain's plain-text fallback (a settings file) is never allowed, so a machine without a
// keychain service simply has no store: every call answers false. Each call waits at most
// five seconds; a keychain that does not answer in time is left alone for the rest of the
// session, since qtkeychain runs its jobs one after another and a stuck one holds the rest.

#include "TirvelSecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <functional>

namespace {

const char* const kServiceName = "Tirvel";
constexpr int kCallTimeoutMs = 5000;

class KeychainSecretStore final : public TirvelSecretStore
{
public:
    bool read(const QString& key, QString* value) override
    {
        if (!value)
            return false;
        auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kServiceName));
        job->setKey(key);
        QString text;
        const QKeychain::Error error = run(job, [&text](QKeychain::Job* finished) {
            text = static_cast<QKeychain::ReadPasswordJob*>(finished)->textData();
        });
        if (error != QKeychain::NoError)
            return false;
        *value = text;
        return true;
    }

    bool write(const QString& key, const QString& value) override
    {
        auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kServiceName));
        job->setKey(key);
        job->setTextData(value);
        return run(job, {}) == QKeychain::NoError;
    }

    bool remove(const QString& key) override
    {
        auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kServiceName));
        job->setKey(key);
        const QKeychain::Error error = run(job, {});
        return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    }

private:
    // Starts the job and waits for it in a local event loop of at most kCallTimeoutMs. The job
    // deletes itself once finished; after a timeout nothing here refers to it any more.
    QKeychain::Error run(QKeychain::Job* job, const std::function<void(QKeychain::Job*)>& onDone)
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (m_stalled.load() || !application || QThread::currentThread() != application->thread()) {
            delete job;
            return QKeychain::OtherError;
        }
        job->setAutoDelete(true);
        job->setInsecureFallback(false);

        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        bool done = false;
        QKeychain::Error error = QKeychain::OtherError;
        // The loop is the context of this connection: it dies with the loop, so a job that
        // finishes after the timeout touches none of these locals.
        QObject::connect(job, &QKeychain::Job::finished, &loop,
                         [&](QKeychain::Job* finished) {
                             done = true;
                             error = finished->error();
                             if (error == QKeychain::NoError && onDone)
                                 onDone(finished);
                             loop.quit();
                         });
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        std::atomic<bool>* stalled = &m_stalled;
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [stalled](QKeychain::Job*) { stalled->store(false); });
        timer.start(kCallTimeoutMs);
        job->start();
        if (!done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!done) {
            m_stalled.store(true);
            return QKeychain::OtherError;
        }
        return error;
    }

    std::atomic<bool> m_stalled{false};
};

KeychainSecretStore& keychainStore()
{
    static KeychainSecretStore store;
    return store;
}

std::atomic<TirvelSecretStore*> g_installedStore{nullptr};

} // namespace

TirvelSecretStore::~TirvelSecretStore() = default;

TirvelSecretStore* TirvelSecretStore::instance()
{
    TirvelSecretStore* installed = g_installedStore.load();
    return installed ? installed : &keychainStore();
}

void TirvelSecretStore::setInstance(TirvelSecretStore* store)
{
    g_installedStore.store(store);
}
