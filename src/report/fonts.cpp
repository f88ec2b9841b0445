/*
 * Maps the Windows and PostScript font names that templates use, compared case-insensitively after
 * trimming, to Liberation families, and builds report fonts from them; for example, " arial "
 * gives "Liberation Sans", and any other name comes back trimmed but unchanged.
 */
#include "report/fonts.h"

QString ReportFontFamily(const QString &name)
{
    const QString n = name.trimmed();
    if (n.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0
        || n.compare(QLatin1String("Times"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (n.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0
        || n.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (n.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0
        || n.compare(QLatin1String("Courier"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return n;
}

QFont MakeReportFont(const QString &family, double pointSize)
{
    QFont f(ReportFontFamily(family));
    f.setPointSizeF(pointSize);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Preferring outlines without subpixel antialiasing keeps glyph shapes and widths independent
    // of the screen's rendering settings.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias));
    f.setKerning(true);
    return f;
}
