#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One SMTP account as the family's shared store "info.ema" keeps it. The
// password field of the record is always written empty: passwords live in
// the system keychain (see passwordvault.h).
struct TEmailAccount
{
    QString displayName;
    QString email;
    QString server;
    QString userName;
    QString password;  // only a password read from an older store, until moved
    bool isDefault = false;
    bool authRequired = false;

    bool operator==(const TEmailAccount &) const = default;
};

namespace accountstore {
inline constexpr int RecordSize = 457;
inline constexpr int OldRecordSize = 456;  // no authentication byte
inline constexpr int TextCapacity = 100;
inline constexpr int PasswordCapacity = 50;

// One record's bytes, unscrambled, to an account. A length byte beyond its
// field's capacity gives that field empty; flags other than 0 and 1 read 0.
TEmailAccount DecodeRecord(const QByteArray &plain);
// The record's bytes, unscrambled (texts cut to their capacity, code page
// Latin-1; unused bytes zero).
QByteArray EncodeRecord(const TEmailAccount &account, bool withPassword = false);

// Scrambles or unscrambles one record in place (the generator restarts at
// every record).
void ScrambleRecord(QByteArray &record);

// Whole records of a store's bytes; a partial last record is ignored.
QList<TEmailAccount> ParseStore(const QByteArray &bytes, int recordSize);
QByteArray SerializeStore(const QList<TEmailAccount> &accounts);
}  // namespace accountstore

// Where the store is looked for, in order (see FindAccountStore).
struct TStoreSearch
{
    QString saveFolder;    // the per-user backup folder's "LM"
    QString programDir;    // the program data folder
    QString exeBaseName;   // "kvomvwin"
    bool platformKeyReadable = true;
    QString libraryFolder;  // the Lumora library ("Location"), may be empty
    // Family products' install folders by settings value name, in order.
    QList<QPair<QString, QString>> productFolders;
};
TStoreSearch DefaultStoreSearch(const QString &programDir);

struct TFoundStore
{
    QString path;           // empty: none found
    int recordSize = accountstore::RecordSize;
    bool deleteAfterSave = false;  // the oldest layout, replaced by the saved store
};
TFoundStore FindAccountStore(const TStoreSearch &search);

// The accounts and where they came from. Load raises EInOutError naming the
// file when an existing store cannot be read; Save writes "info.ema" in the
// save folder atomically (raising EInOutError on failure) and then removes
// an oldest-layout store that was read.
class TAccountStore
{
public:
    explicit TAccountStore(TStoreSearch search) : search_(std::move(search)) {}

    void Load();
    void Save();

    QList<TEmailAccount> accounts;
    QString AcctDataFileName;  // the file that was read, empty when none

    QString SavePath() const;

private:
    TStoreSearch search_;
    TFoundStore found_;
};
