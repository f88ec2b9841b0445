#include "shell/core/updatecheck.h"

#include "base/fileutil.h"
#include "shell/core/platformkeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace updates {

QDate ParseShortDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QLocale loc = QLocale::system();
    QDate d = loc.toDate(t, QLocale::ShortFormat);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("M/d/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid() && d.year() < 1950 && !t.contains(QString::number(d.year())))
        d = d.addYears(100);
    return d;
}

bool IsCheckDue(const QString &disableUpdates, const QString &ventrixUpdate, const QDate &today)
{
    const bool disabled = disableUpdates.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const bool enabled = disableUpdates.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    if (disabled)
        return false;
    if (ventrixUpdate.isEmpty() && enabled)
        return true;
    const QDate next = ParseShortDate(ventrixUpdate);
    if (!next.isValid())
        return false;
    return today > next;
}

QString StoredDisableUpdates()
{
    auto s = PlatformSettings();
    return ReadStringValue(*s, keys::DisableUpdates, QStringLiteral("false"));
}

bool UpdateCheckDue(const QDate &today)
{
    auto s = PlatformSettings();
    if (s->status() != QSettings::NoError)
        return true;
    return IsCheckDue(ReadStringValue(*s, keys::DisableUpdates, QStringLiteral("false")),
                      ReadStringValue(*s, keys::VentrixUpdate), today);
}

QString ToggleCaption(const QString &disableUpdates)
{
    return disableUpdates == QLatin1String("false") ? QString::fromLatin1(DisableCaption)
                                                    : QString::fromLatin1(EnableCaption);
}

namespace {
// lm/KVOUpdate (or KVOUpdate.exe), any case, inside a writable library folder.
QString updaterIn(const QString &location)
{
    if (location.isEmpty())
        return {};
    QDir dir(location);
    if (!dir.exists() || !FolderWritable(dir.path()))
        return {};
    for (const QString &d : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (d.compare(QLatin1String("lm"), Qt::CaseInsensitive) != 0)
            continue;
        QDir sub(dir.filePath(d));
        for (const QString &f : sub.entryList(QDir::Files)) {
            if (f.compare(QLatin1String("KVOUpdate"), Qt::CaseInsensitive) == 0
                || f.compare(QLatin1String("KVOUpdate.exe"), Qt::CaseInsensitive) == 0)
                return sub.filePath(f);
        }
    }
    return {};
}

QString findInstalledUpdater(const QString &programDir)
{
    QString location = ReadStringValue(*PlatformSettings(), keys::Location);
    if (location.isEmpty())
        location = ReadStringValue(*MachinePlatformSettings(), keys::Location);
    QString found = updaterIn(location);
    if (found.isEmpty())
        found = updaterIn(QDir(programDir).filePath(QStringLiteral("..")));
    return found;
}
}  // namespace

QString LocateUpdater(const QString &programDir)
{
    const QString found = findInstalledUpdater(programDir);
    if (found.isEmpty())
        return {};
    const QString copy = QDir(QDir::tempPath()).filePath(QStringLiteral("KVOUpdate"));
    if (QFileInfo(copy) != QFileInfo(found)) {
        QFile::remove(copy);
        if (!QFile::copy(found, copy))
            return {};
    }
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    return copy;
}

QString ToggleDisableUpdates(const QString &programDir)
{
    if (findInstalledUpdater(programDir).isEmpty())
        return {};
    auto s = PlatformSettings();
    const bool nowDisabled = ReadStringValue(*s, keys::DisableUpdates, QStringLiteral("false")) == QLatin1String("false");
    s->setValue(keys::DisableUpdates, nowDisabled ? QStringLiteral("true") : QStringLiteral("false"));
    s->sync();
    return ToggleCaption(nowDisabled ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace updates
