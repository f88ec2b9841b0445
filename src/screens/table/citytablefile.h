#pragma once

#include "base/messages.h"

#include <QByteArray>
#include <QString>

#include <optional>

class TCityTable;

// The table file (.mvt) of a city table: its layout, reading and writing,
// the file commands of the table screens and the table's file name.
//
// The layout: an 11-byte id, the base area's name, five earnings levels of
// 20 bytes, then one name for each row up to the last one (an empty name
// for an empty row). Names are Pascal strings of 61 bytes, 51 in the older
// layout, which is still read.
class TCityTableFile
{
public:
    static constexpr int NameBytes = 61;      // current layout
    static constexpr int OldNameBytes = 51;   // older layout
    static constexpr int HeaderBytes = 11;

    // The file of table; the file dialogs and the status bar are the
    // table's host's.
    explicit TCityTableFile(TCityTable &table) : t_(table) {}
    TCityTableFile(const TCityTableFile &) = delete;
    TCityTableFile &operator=(const TCityTableFile &) = delete;

    // The bytes of the table's file in the current layout.
    static QByteArray Encode(const TCityTable &table);

    // The whole path of the file and its name as the report prints it
    // (empty: no file yet).
    const QString &FileDirName() const { return fFileDirName; }
    const QString &CTFileName() const { return fCTFileName; }
    void SetFileDirName(const QString &path) { fFileDirName = path; }
    // "File: <name>" in the host's status bar.
    void SetFileName();

    // Writes the table atomically (the previous file of that name stays
    // untouched on failure, after the error box) and leaves it unmodified.
    bool SaveToDisk(const QString &pfName);
    // Reads a table file into the table. A file that is not a table file, or
    // whose size or contents do not fit its layout, is refused (with its
    // error box when badIdMes) and leaves the table as it was.
    bool LoadFromDisk(const QString &pfName, bool badIdMes);
    // The File menu's Save and Open, through the host's file dialogs.
    bool UserSaveToDisk();
    bool UserLoadFromDisk();
    // Asks to save a modified table; nullopt when not modified.
    std::optional<TUserMessages::Answer> CheckModified();

    // The settings hooks: the last table file at start; at exit the save
    // question and the file name (false when the user cancelled the exit).
    void LoadSettings();
    bool SaveSettings();

private:
    // The table is now that file's: its path, its name and the status bar.
    void TakeFileName(const QString &path);

    TCityTable &t_;
    QString fCTFileName;
    QString fFileDirName;
};
