#pragma once

#include <QString>
#include <QtGlobal>

// Facts about the computer for the installation report. Every fact is read
// from the system's own files below one root folder ("/" on the running
// system), so a test hands in a folder that looks like /proc, /sys and /etc.
struct TSystemSource
{
    QString root = QStringLiteral("/");
    // The folder whose file system is described (the program folder).
    QString programDir;
};

struct TSystemFacts
{
    QString os;          // distribution, kernel and notes
    QString systemType;  // "64-bit Operating System", "32-bit Operating System" or "unknown"
    QString ram;         // "Total: 8 GB,  Available: 3 GB"
    QString locationType;
    QString diskSpace;   // "Total: 1,024 MB, Available: 512 MB"
    QString fileSystem;  // the file system type of the program folder ("ext4", "nfs4")
    bool adminAccount = false;    // root, or a member of sudo, wheel or admin
    bool runningAsAdmin = false;  // effective user id 0
    QString bios;        // "version, date", empty when unknown
};

TSystemFacts CollectSystemFacts(const TSystemSource &source);

// Memory sizes: divided by 1024 until at most 1024, rounded, with ","
// separators and " KB", " MB", " GB" or " TB" by the number of divisions.
QString FormatMemorySize(quint64 bytes);
// Disk sizes: whole megabytes with "," separators.
QString FormatMegabytes(quint64 bytes);

// The media texts of the report.
namespace media {
inline constexpr char Network[] = "Remote/Network Drive";
inline constexpr char Removable[] = "USB or other removable device";
inline constexpr char Optical[] = "DVD or CD Drive";
inline constexpr char Fixed[] = "Local hard drive or other fixed medium";
}  // namespace media

// The media text for a file system type and the device it is mounted from,
// looking the device up under root/sys/class/block.
QString MediaTypeOf(const QString &root, const QString &fsType, const QString &device);

// "64-bit Operating System" and so on for a machine name as uname gives it.
QString SystemTypeOf(const QString &machine);
