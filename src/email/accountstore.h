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

// Whole records of a store's bytes; a partial last record is not read.
// damaged (when given) receives the 1-based numbers of records that are cut
// short or have a text length beyond its field.
QList<TEmailAccount> ParseStore(const QByteArray &bytes, int recordSize, QList<int> *damaged = nullptr);
QByteArray SerializeStore(const QList<TEmailAccount> &accounts);

// A store's bytes with the password of the given records (0-based) emptied;
// every other byte, a partial last record too, stays as it was.
QByteArray BlankPasswords(const QByteArray &bytes, int recordSize, const QList<int> &records);

// The same account in two lists: every field but the password and the
// default flag.
bool SameAccount(const TEmailAccount &a, const TEmailAccount &b);

// What to write when the store on disk (current) may have changed since
// this window read it (loaded): the window's own changes (mine against
// loaded: accounts added, removed or edited, the default chosen) applied to
// current, so that another window's changes are not lost.
QList<TEmailAccount> MergeAccounts(const QList<TEmailAccount> &current, const QList<TEmailAccount> &loaded,
                                   const QList<TEmailAccount> &mine);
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
    bool ownOlderName = false;     // "<exe>1.ema" or "<exe>.ema" in the program data folder
};
TFoundStore FindAccountStore(const TStoreSearch &search);

// The accounts and where they came from. Load raises EInOutError naming the
// file when an existing store cannot be read, and describes damaged records
// in damage. Save, under a lock beside "info.ema" in the save folder, reads
// the store again, applies this window's changes to it and writes it
// atomically, readable by the user only (EInOutError on failure; a store
// never loaded writes its accounts as they are); then the
// store that was read loses the passwords moved to the keychain: an older
// store of this program's own name is removed, any other rewritten with
// those passwords blank.
class TAccountStore
{
public:
    explicit TAccountStore(TStoreSearch search) : search_(std::move(search)) {}

    void Load();
    void Save();

    QList<TEmailAccount> accounts;
    QString AcctDataFileName;  // the file that was read, empty when none
    // Which records of the file read were damaged, for the user; empty when
    // none were.
    QString damage;
    // Records (0-based) of the file read whose password now lives in the
    // keychain.
    QList<int> passwordsMoved;

    QString SavePath() const;
    // Where the bytes of a damaged store go before it is written over.
    QString DamagedCopyPath() const { return SavePath() + QStringLiteral(".damaged"); }
    // How long Save waits for another program's save to finish.
    int lockWaitMs = 10000;

private:
    void ForgetMovedPasswords();

    TStoreSearch search_;
    TFoundStore found_;
    QList<TEmailAccount> loaded_;  // as read or last saved, to tell this window's changes
    QList<TEmailAccount> asRead_;  // the records of the file read, without passwords
    bool loadedOnce_ = false;     // never loaded: Save writes the accounts as they are
    int passwordRecords_ = 0;      // records read with a password
};
