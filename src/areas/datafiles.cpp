/*
 * Helpers shared by the data-file loaders: finding a file's path without regard to case, reading a
 * whole file or raising EInOutError, and converting between a QDate and a floating day count
 * counted from kDayZeroJulianDay.
 */
#include "areas/datafiles.h"

#include "base/errors.h"
#include "base/progdir.h"

#include <QDate>
#include <QFile>

#include <cmath>

QString DataFilePath(const QString &dir, const QString &name)
{
    return FindPathCaseInsensitive(dir, name);
}

QByteArray ReadDataFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(f.errorString() + QStringLiteral(": ") + path);
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(f.errorString() + QStringLiteral(": ") + path);
    return bytes;
}

double DateToDays(const QDate &date)
{
    // An invalid date gives 0, so 0 also means no date.
    return date.isValid() ? double(date.toJulianDay() - kDayZeroJulianDay) : 0.0;
}

QDate DaysToDate(double days)
{
    // Values that are not finite or lie beyond 3,000,000 days either way give an invalid QDate.
    // floor drops the fraction, so 1.75 gives day 1 and -0.5 gives day -1.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return QDate();
    return QDate::fromJulianDay(kDayZeroJulianDay + qint64(std::floor(days)));
}
