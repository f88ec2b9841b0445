#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The Lumora library: the family's shared data folder, accepted only when it
// holds the required files and its date marker is recent enough.
namespace lumora {

inline constexpr char LibraryName[] = "KVO's Lumora";
inline constexpr char ProgramFile[] = "kvo.exe";

// Full list: the library program, then four data files.
QStringList FullFileList();
// Short list, used when the user picks a new folder.
QStringList ShortFileList();
// 1 April 2017.
QDate RequiredDate();

// The library's data date from lmdate.txt in its lm (or sub) subfolder;
// invalid when the marker cannot be read.
QDate ReadDateMarker(const QString &folder);

// Every name after the first (the library program is not needed here) must
// exist in the folder or its sub subfolder, and the marker must not be older
// than the required date.
bool FolderTest(const QString &folder, const QStringList &names, const QDate &required);

// A folder path with a trailing separator.
QString WithTrailingSeparator(const QString &folder);

// The folder to store for a chosen one: a chosen "sub" subfolder stores its
// parent. Always ends with a separator.
QString FolderToStore(const QString &chosen);

// "Cannot find "KVO's Lumora" DVD dated April, 2017 or later. ..."
QString NotFoundQuestion(const QDate &required);
// "KVO's Lumora is located at ... Would you like to change this location?"
QString ChangeLocationQuestion(const QString &folder);

// Finds the library without asking: the known location, the family's
// "Location" value, each mounted volume (KVO/Platform, Program Files/KVO/Platform,
// its root), then the program folder's parent, and last the Lumora folder
// inside the program folder (where the sample database keeps it). Answers the folder (with a
// trailing separator) or an empty string.
class TLocator
{
public:
    explicit TLocator(QString programDir) : programDir_(std::move(programDir)) {}

    QString locate(const QString &known, const QStringList &names, const QDate &required) const;

    // Volume roots to search; tests replace them.
    void setVolumeRoots(const QStringList &roots) { roots_ = roots; rootsSet_ = true; }
    QStringList volumeRoots() const;

private:
    QString programDir_;
    QStringList roots_;
    bool rootsSet_ = false;
};

// Writes the accepted folder as "Location" of the family key.
void StoreLocation(const QString &folder);
QString StoredLocation();

}  // namespace lumora
