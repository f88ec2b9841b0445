/*
 * Reads the update manifest the server sends: exactly kProductCount blocks of seven lines each. A
 * block gives a product's description and name, the app's date-time and version, the update URL,
 * the update's date-time and version, the size and the installer file name. Date-time text is
 * parsed by trying the locale's short date formats and a US form, each combined with several time
 * forms. The fields of each block fill one TUpdateInfo, whose installer name must be a plain file
 * name and is mapped to a temporary path in the updater's folder.
 */
#include "updater/manifest.h"

#include <QDir>

namespace {
QString fourDigitYear(QString format)
{
    // "M/d/yy" becomes "M/d/yyyy"; a format that already has "yyyy" is left as it is.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QStringList dateTimeFormats(const QLocale &locale)
{
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    // The server has always written US dates; they are read when the
    // computer's own format does not fit.
    QStringList dates = {fourDigitYear(shortDate), shortDate, QStringLiteral("M/d/yyyy")};
    QStringList times = {QStringLiteral("h:mm:ss AP"), QStringLiteral("h:mm AP"),
                         locale.timeFormat(QLocale::ShortFormat)};
    QStringList formats;
    for (const QString &d : dates)
        for (const QString &t : times)
            formats.append(d + QLatin1Char(' ') + t);
    // When the locale already uses the US form, each repeated combination is tried only once.
    formats.removeDuplicates();
    return formats;
}

// Splits "date time AM version" after the first "M ".
bool splitLine(const QString &line, const QLocale &locale, QDateTime &dt, QString &version)
{
    // "M " finds the end of AM or PM: the date-time part keeps that "M", and the version is the
    // text after the following space.
    const int at = line.indexOf(QLatin1String("M "));
    if (at < 0)
        return false;
    dt = ParseManifestDateTime(line.left(at + 1), locale);
    version = line.mid(at + 2).trimmed();
    return dt.isValid();
}

// An installer name from the server becomes a file in our folder: it must
// be a plain name, never a path.
bool plainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

QString tempName(const QString &downloadName)
{
    const int dot = downloadName.lastIndexOf(QLatin1Char('.'));
    // "setup.exe" becomes "setup.~exe"; a name with no dot, or with a dot only in front such as
    // ".hidden", gets ".~exe" appended whole.
    return (dot > 0 ? downloadName.left(dot) : downloadName) + QLatin1String(".~exe");
}
}  // namespace

QDateTime ParseManifestDateTime(const QString &text, const QLocale &locale)
{
    const QString t = text.simplified();
    for (const QString &format : dateTimeFormats(locale)) {
        QDateTime dt = locale.toDateTime(t, format);
        if (dt.isValid()) {
            // A two-digit year read as 1921 becomes 2021.
            if (dt.date().year() < 1950)  // a two-digit year
                dt = dt.addYears(100);
            return dt;
        }
    }
    return {};
}

QString FormatManifestDateTime(const QDateTime &dt, const QLocale &locale)
{
    return locale.toString(dt, dateTimeFormats(locale).first());
}

bool ReadManifest(const QByteArray &text, const QString &updaterFolder, const QLocale &locale,
                  TUpdateInfos &infos, QString *error)
{
    infos = TUpdateInfos();
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    // A final line break would otherwise leave an empty last element and upset the line count.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the line break ending the last line
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Any other line count is not treated as an error: infos stay empty and the call answers true.
    if (lines.size() != kProductCount * 7)
        return true;

    const QDir folder(updaterFolder);
    for (int i = 0; i < kProductCount; ++i) {
        const QStringList block = lines.mid(i * 7, 7);
        TUpdateInfo info;
        info.AppDesc = block[0].trimmed();
        info.AppName = block[1].trimmed();
        info.UpdURL = block[3].trimmed();
        info.DownloadName = block[6].trimmed();
        bool ok = splitLine(block[2], locale, info.AppDateTime, info.AppVer)
               && splitLine(block[4], locale, info.UpdDateTime, info.UpdVer);
        if (!ok) {
            if (error)
                *error = QStringLiteral("unreadable date in block %1").arg(i + 1);
            return false;
        }
        // toInt fails on text that is not a number, and negative sizes are refused as well.
        info.UpdSize = block[5].trimmed().toInt(&ok);
        if (!ok || info.UpdSize < 0) {
            if (error)
                *error = QStringLiteral("unreadable size in block %1").arg(i + 1);
            return false;
        }
        if (!plainFileName(info.DownloadName)) {
            if (error)
                *error = QStringLiteral("unusable installer name in block %1").arg(i + 1);
            return false;
        }
        info.folder = FeatureFromAppName(info.AppName);
        info.UpdName = folder.filePath(tempName(info.DownloadName));
        // Block i fills slot i, so the blocks must come in product order.
        infos[i] = info;
    }
    return true;
}
