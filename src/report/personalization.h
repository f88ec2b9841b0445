#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

class TUserMessages;

// The personal data report headers print: eleven entries of up to 80
// characters (first name, last name, title, company, address, city, state,
// ZIP, phone, fax, e-mail) and whether the default personalization is in
// effect. Files (.PRF) hold the entries as 81-byte short strings.
class TPersonalization
{
public:
    static constexpr int EntryCount = 11;
    static constexpr int EntryLength = 80;
    static constexpr int FileSize = 891;
    static constexpr int OldFileSize = 810;   // no e-mail entry
    enum Entry { FirstName, LastName, Title, Company, Address, City, State, Zip, Phone, Fax, EMail };

    // Where the name of the last file used is remembered (KVOMVW.LRF record 0).
    std::function<QString()> readRecent;
    std::function<void(const QString &)> writeRecent;

    std::array<QString, EntryCount> entries;
    bool isDefault = true;

    void Clear();
    QByteArray ToBytes() const;

    // Reads a .PRF file into the record. Any error shows "Error reading
    // personal info data (for reports)." and leaves the record as it was.
    // Messages go to messages, here and below.
    bool ReadFile(const QString &fileName, TUserMessages &messages);
    // At program start: the file last used, cleared when it is the default.
    void LoadAtStart(TUserMessages &messages);
    // Load or Default of the dialog: reads the file and remembers it.
    bool Load(const QString &fileName, TUserMessages &messages);
    // Save of the dialog (name as chosen). A backquote forces writing the
    // default file "KVOMV.PRF", which is otherwise refused.
    bool Save(const QString &chosenName, TUserMessages &messages);

    static bool IsDefaultName(const QString &fileName);
    static QString DefaultFile(const QString &programDir);
};
