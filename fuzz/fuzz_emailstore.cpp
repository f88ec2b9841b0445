// The SMTP account store "info.ema" (both record layouts) from outside bytes.

#include "fuzzsupport.h"

#include "email/accountstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    TStoreSearch search;
    search.saveFolder = FuzzScratchDir() + QStringLiteral("/LM/");
    search.platformKeyReadable = false;
    QFile f(search.saveFolder + QStringLiteral("info.ema"));
    // The first open fails if the scratch folder does not exist yet, so the folder is created and
    // the open is tried once more.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QDir().mkpath(search.saveFolder);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
    }
    f.write(bytes);
    f.close();

    TAccountStore store(search);
    store.Load();
    // Each whole RecordSize chunk must give exactly one account, and a trailing partial record is
    // ignored. For example, 2.5 records of bytes give 2 accounts. A trap stops the run so the
    // fuzzer keeps the input.
    if (store.accounts.size() != qsizetype(size / accountstore::RecordSize))
        __builtin_trap();
    for (const TEmailAccount &a : store.accounts) {
        // Loaded fields must respect the store's length limits: 100 characters for each text field
        // and 50 for the password.
        if (a.displayName.size() > 100 || a.email.size() > 100 || a.server.size() > 100 || a.userName.size() > 100
            || a.password.size() > 50)
            __builtin_trap();
    }
    // What was read writes back whole records, without passwords.
    if (accountstore::SerializeStore(store.accounts).size() != store.accounts.size() * accountstore::RecordSize)
        __builtin_trap();
    // The same bytes are also parsed as the older record layout, under the same
    // one-account-per-whole-record rule.
    const QList<TEmailAccount> old = accountstore::ParseStore(bytes, accountstore::OldRecordSize);
    if (old.size() != qsizetype(size / accountstore::OldRecordSize))
        __builtin_trap();
    return 0;
}
