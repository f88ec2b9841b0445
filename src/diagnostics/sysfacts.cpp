/*
 * Gathers facts about the computer for the installation report by reading the system's own text
 * files below a root folder, so a test can point it at a fake tree. CollectSystemFacts drives the
 * helpers in turn: the operating system from os-release and the kernel files, the machine name
 * turned into a system type, memory from meminfo, the program folder's mount from mountinfo for
 * its file system and media type, disk space, account privileges from the process status and the
 * group file, and the BIOS. Each reader gives an empty text when its file cannot be read, so a
 * missing fact leaves its field empty instead of failing.
 */
#include "diagnostics/sysfacts.h"

#include "base/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStringList>

#include <cmath>
#include <sys/utsname.h>

namespace {
QString under(const QString &root, const QString &path)
{
    // cleanPath removes the doubled slash when root is "/": "/" + "/" + "proc/meminfo" becomes
    // "/proc/meminfo".
    return QDir::cleanPath(root + QLatin1Char('/') + path);
}

// A small text file of the system; empty when it cannot be read. Files of
// /proc and /sys report no size, so they are read to their end.
QString readText(const QString &root, const QString &path, qint64 limit = 1 << 20)
{
    QFile f(under(root, path));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Reading up to the limit works even when the file reports a size of zero.
    return QString::fromUtf8(f.read(limit));
}

QString firstLine(const QString &root, const QString &path)
{
    // Only the text before the first newline is kept, and at most 4096 bytes are read for it.
    return readText(root, path, 4096).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// KEY=value lines of os-release, quotes removed.
QHash<QString, QString> osRelease(const QString &root)
{
    // usr/lib/os-release is tried when etc/os-release is missing or empty.
    QString text = readText(root, QStringLiteral("etc/os-release"));
    if (text.isEmpty())
        text = readText(root, QStringLiteral("usr/lib/os-release"));
    QHash<QString, QString> values;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines with no "=" and lines that begin with it, as well as comment lines.
        if (eq <= 0 || line.startsWith(QLatin1Char('#')))
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Only a matching pair is removed: "\"Ubuntu 22.04\"" becomes Ubuntu 22.04, while a lone
        // quote or a mismatched pair stays as it is.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // A key that appears twice keeps its later value.
        values.insert(line.left(eq).trimmed(), value);
    }
    return values;
}

QString machineName(const QString &root)
{
    // Newer kernels publish the machine name under /proc as well.
    const QString arch = firstLine(root, QStringLiteral("proc/sys/kernel/arch"));
    // Under a test root uname would describe the real machine, so only the root's file counts
    // there; on "/" uname fills in when the file is missing.
    if (!arch.isEmpty() || root != QLatin1String("/"))
        return arch;
    utsname u{};
    return ::uname(&u) == 0 ? QString::fromLocal8Bit(u.machine) : QString();
}

// A note when the program does not run on the machine's own system.
QStringList environmentNotes(const QString &root, const QString &kernelRelease)
{
    QStringList notes;
    const QString cgroup = readText(root, QStringLiteral("proc/1/cgroup"));
    static const QRegularExpression containerWords(QStringLiteral("docker|lxc|kubepods|containerd|libpod"));
    if (QFileInfo::exists(under(root, QStringLiteral(".dockerenv")))
        || QFileInfo::exists(under(root, QStringLiteral("run/.containerenv")))
        || containerWords.match(cgroup).hasMatch())
        notes << QStringLiteral("Container");
    // "microsoft" matches in any case, "WSL" only in capitals.
    if (kernelRelease.contains(QLatin1String("microsoft"), Qt::CaseInsensitive)
        || kernelRelease.contains(QLatin1String("WSL")))
        notes << QStringLiteral("Compatibility Layer (Windows Subsystem for Linux)");
    return notes;
}

QString operatingSystem(const QString &root)
{
    const auto release = osRelease(root);
    QString name = release.value(QStringLiteral("PRETTY_NAME"));
    if (name.isEmpty())
        name = (release.value(QStringLiteral("NAME")) + QLatin1Char(' ') + release.value(QStringLiteral("VERSION"))).trimmed();
    const QString kernelRelease = firstLine(root, QStringLiteral("proc/sys/kernel/osrelease"));
    const QString kernel = (firstLine(root, QStringLiteral("proc/sys/kernel/ostype")) + QLatin1Char(' ') + kernelRelease).trimmed();
    QStringList parts;
    if (!name.isEmpty())
        parts << name;
    if (!kernel.isEmpty())
        parts << kernel;
    parts << environmentNotes(root, kernelRelease);
    // For example "Ubuntu 22.04 LTS, Linux 5.15.0, Container"; empty parts are left out.
    return parts.join(QStringLiteral(", "));
}

// "MemTotal:  16318128 kB" -> bytes; -1 when missing.
qint64 meminfoBytes(const QString &meminfo, const QString &field)
{
    // MultilineOption lets ^ match at each line start; at most 15 digits keeps the product with
    // 1024 inside qint64. "MemTotal:  16318128 kB" gives 16318128 * 1024 = 16,709,763,072 bytes.
    static const QRegularExpression line(QStringLiteral("^(\\w+):\\s*(\\d{1,15})\\s*kB"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(meminfo); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == field)
            return m.captured(2).toLongLong() * 1024;
    }
    return -1;
}

QString memory(const QString &root)
{
    const QString meminfo = readText(root, QStringLiteral("proc/meminfo"));
    const qint64 total = meminfoBytes(meminfo, QStringLiteral("MemTotal"));
    const qint64 available = meminfoBytes(meminfo, QStringLiteral("MemAvailable"));
    // With no total there is no memory text at all; the available figure is added only when
    // present.
    if (total < 0)
        return QString();
    // 16,709,763,072 bytes is divided three times to about 15.56 and rounds to "16 GB".
    QString text = QStringLiteral("Total: ") + FormatMemorySize(quint64(total));
    if (available >= 0)
        text += QStringLiteral(",  Available: ") + FormatMemorySize(quint64(available));
    return text;
}

// mountinfo escapes blanks and the like as \ooo.
QString unescapeMount(const QString &s)
{
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        // "\040" is read as octal 32, so "/mnt/my\040disk" becomes "/mnt/my disk"; a backslash
        // without three valid octal digits is kept as it is.
        if (s[i] == QLatin1Char('\\') && i + 3 < s.size()) {
            bool ok = false;
            const int code = s.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += QChar(code);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

struct TMount
{
    QString point;
    QString fsType;
    QString source;
};

// The mount holding path: the longest mount point it lies under (a later
// line over the same point wins, as it hides the earlier one).
bool mountOf(const QString &root, const QString &path, TMount &found)
{
    const QString info = readText(root, QStringLiteral("proc/self/mountinfo"), 16 << 20);
    int bestLength = -1;
    for (const QString &line : info.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        const int dash = f.indexOf(QStringLiteral("-"));
        // Field 4 is the mount point; after the "-" separator come the file system type and then
        // the mount source.
        if (f.size() < 5 || dash < 5 || dash + 2 >= f.size())
            continue;
        const QString point = unescapeMount(f[4]);
        const bool holds = point == QLatin1String("/") || path == point
                           || path.startsWith(point.endsWith(QLatin1Char('/')) ? point : point + QLatin1Char('/'));
        // Using < rather than <= lets a later line of equal length, the same point mounted again,
        // replace the earlier one. For "/home/u/app" with "/" and "/home" mounted, "/home" wins.
        if (!holds || point.size() < bestLength)
            continue;
        bestLength = point.size();
        found = {point, f[dash + 1], unescapeMount(f[dash + 2])};
    }
    // False when no line matched, including when mountinfo could not be read.
    return bestLength >= 0;
}

// The path with links resolved when it exists (a program folder reached
// through a link lies on the link target's file system).
QString realPath(const QString &path)
{
    // canonicalFilePath is empty for a path that does not exist; the cleaned original path is used
    // then.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? path : canonical);
}

// Group names from /etc/group by id.
QHash<uint, QString> groupNames(const QString &root)
{
    QHash<uint, QString> names;
    for (const QString &line : readText(root, QStringLiteral("etc/group")).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char(':'));
        bool ok = false;
        // The third field is the numeric group id; lines with fewer fields or a non-numeric id are
        // skipped.
        const uint gid = f.size() >= 3 ? f[2].toUInt(&ok) : 0;
        if (ok)
            names.insert(gid, f[0]);
    }
    return names;
}

void accounts(const QString &root, TSystemFacts &facts)
{
    const QString status = readText(root, QStringLiteral("proc/self/status"));
    QStringList uids, gids, groups;
    for (const QString &line : status.split(QLatin1Char('\n'))) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // The values after the first colon: "Uid:\t1000\t1000\t1000\t1000" gives four ids, the
        // second being the effective one.
        const QStringList values = line.section(QLatin1Char(':'), 1).split(blanks, Qt::SkipEmptyParts);
        if (line.startsWith(QLatin1String("Uid:")))
            uids = values;
        else if (line.startsWith(QLatin1String("Gid:")))
            gids = values;
        else if (line.startsWith(QLatin1String("Groups:")))
            groups = values;
    }
    facts.runningAsAdmin = uids.size() >= 2 && uids[1] == QLatin1String("0");
    // The superuser's own account is the administrator account.
    facts.adminAccount = !uids.isEmpty() && uids[0] == QLatin1String("0");
    const auto names = groupNames(root);
    // The effective group counts along with the supplementary groups.
    if (gids.size() >= 2)
        groups << gids[1];
    for (const QString &g : groups) {
        // An id missing from the group file yields an empty name and matches nothing.
        const QString name = names.value(g.toUInt());
        if (name == QLatin1String("sudo") || name == QLatin1String("wheel") || name == QLatin1String("admin"))
            facts.adminAccount = true;
    }
}

QString bios(const QString &root)
{
    const QString version = firstLine(root, QStringLiteral("sys/class/dmi/id/bios_version"));
    const QString date = firstLine(root, QStringLiteral("sys/class/dmi/id/bios_date"));
    if (version.isEmpty() && date.isEmpty())
        return QString();
    // With only one of the two known the text is "version, " or ", date".
    return version + QStringLiteral(", ") + date;
}
}  // namespace

QString FormatMemorySize(quint64 bytes)
{
    static const char *const units[] = {" bytes", " KB", " MB", " GB", " TB"};
    long double value = static_cast<long double>(bytes);
    int divisions = 0;
    // The strict > keeps exactly 1024 bytes as "1,024 bytes", and the cap of four divisions makes
    // TB the largest unit. 1536 bytes becomes 1.5, rounded to "2 KB".
    while (value > 1024.0L && divisions < 4) {
        value /= 1024.0L;
        ++divisions;
    }
    return FormatInteger(static_cast<qint64>(std::nearbyint(value)), 0, true) + QString::fromLatin1(units[divisions]);
}

QString FormatMegabytes(quint64 bytes)
{
    // Integer division drops the remainder: 1,572,864 bytes give "1".
    return FormatInteger(static_cast<qint64>(bytes / (1024 * 1024)), 0, true);
}

QString SystemTypeOf(const QString &machine)
{
    // Both patterns must match the whole name; an empty or unlisted name gives "unknown".
    static const QRegularExpression bits64(QStringLiteral("^(x86_64|amd64|aarch64|arm64|ppc64.*|s390x|riscv64|mips64.*|loongarch64|sparc64|alpha|ia64)$"));
    static const QRegularExpression bits32(QStringLiteral("^(i[3-6]86|x86|arm.*|ppc|mips.*|s390|riscv32|sparc|m68k|sh.*)$"));
    if (bits64.match(machine).hasMatch())
        return QStringLiteral("64-bit Operating System");
    if (bits32.match(machine).hasMatch())
        return QStringLiteral("32-bit Operating System");
    return QStringLiteral("unknown");
}

QString MediaTypeOf(const QString &root, const QString &fsType, const QString &device)
{
    static const QRegularExpression network(
        QStringLiteral("^(nfs4?|cifs|smb3?|smbfs|ncpfs|afs|ceph|coda|9p|lustre|glusterfs|gfs2|ocfs2|davfs|sshfs|"
                       "fuse\\.(sshfs|glusterfs|davfs2?|rclone|s3fs|cephfs|smbnetfs|curlftpfs|gvfsd-fuse))$"));
    // Network types are checked first, then optical file systems, and only then the device itself.
    if (network.match(fsType).hasMatch())
        return QString::fromLatin1(media::Network);
    if (fsType == QLatin1String("iso9660") || fsType == QLatin1String("udf"))
        return QString::fromLatin1(media::Optical);
    if (device.startsWith(QLatin1String("/dev/"))) {
        const QString name = device.mid(5);
        if (name.startsWith(QLatin1String("sr")))
            return QString::fromLatin1(media::Optical);
        // A partition has no removable flag of its own: ask its disk too.
        static const QRegularExpression partition(QStringLiteral("^(.*\\d)p\\d+$|^(\\D+)\\d+$"));
        QStringList candidates{name};
        const auto m = partition.match(name);
        if (m.hasMatch())
            candidates << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
        for (const QString &c : candidates) {
            // A missing removable file reads as empty, so such a device falls through to the fixed
            // medium text.
            if (firstLine(root, QStringLiteral("sys/class/block/") + c + QStringLiteral("/removable")) == QLatin1String("1"))
                return QString::fromLatin1(media::Removable);
        }
    }
    return QString::fromLatin1(media::Fixed);
}

TSystemFacts CollectSystemFacts(const TSystemSource &source)
{
    // An empty root is treated as the running system.
    const QString root = source.root.isEmpty() ? QStringLiteral("/") : source.root;
    TSystemFacts facts;
    facts.os = operatingSystem(root);
    facts.systemType = SystemTypeOf(machineName(root));
    facts.ram = memory(root);

    // Links are resolved first because mountinfo lists real mount points.
    const QString folder = realPath(source.programDir);
    TMount mount;
    if (mountOf(root, folder, mount)) {
        facts.fileSystem = mount.fsType;
        facts.locationType = MediaTypeOf(root, mount.fsType, mount.source);
    } else {
        // fileSystem stays empty when no mount holds the folder.
        facts.locationType = QString::fromLatin1(media::Fixed);
    }
    // QStorageInfo looks at programDir on the running system, not under root; diskSpace stays
    // empty when it is not valid and ready. 1,073,741,824 total bytes show as "1,024 MB".
    const QStorageInfo storage(source.programDir);
    if (storage.isValid() && storage.isReady())
        facts.diskSpace = QStringLiteral("Total: ") + FormatMegabytes(quint64(storage.bytesTotal())) + QStringLiteral(" MB")
                          + QStringLiteral(", Available: ") + FormatMegabytes(quint64(storage.bytesAvailable()))
                          + QStringLiteral(" MB");
    accounts(root, facts);
    facts.bios = bios(root);
    return facts;
}
