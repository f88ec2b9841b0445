// The system files the installation report reads (mountinfo, os-release,
// meminfo, process status, group file, kernel release), from outside bytes.
// The input holds them one after the other, separated by 0x01 bytes.

#include "fuzzsupport.h"

#include "diagnostics/sysfacts.h"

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
    static const char *const files[] = {"proc/self/mountinfo", "etc/os-release", "proc/meminfo",
                                        "proc/self/status", "etc/group", "proc/sys/kernel/osrelease",
                                        "sys/class/block/sdb/removable"};
    const QString root = FuzzScratchDir() + QStringLiteral("/sysroot");
    const QList<QByteArray> parts = FuzzBytes(data, size).split('\x01');
    for (std::size_t i = 0; i < std::size(files); ++i) {
        const QString path = root + QLatin1Char('/') + QLatin1String(files[i]);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(parts.value(qsizetype(i)));
    }
    for (const char *dir : {"/srv/share/movara", "/media/ann/USB STICK/movara", "/"})
        CollectSystemFacts({root, QString::fromLatin1(dir)});
    MediaTypeOf(root, QString::fromUtf8(parts.value(7)), QString::fromUtf8(parts.value(8)));
    return 0;
}
