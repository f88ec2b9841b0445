#pragma once

#include <QFont>
#include <QString>

// Templates name Windows fonts; these resolve to the metric-compatible
// Liberation fonts so text widths and line breaks match on every machine.
QString ReportFontFamily(const QString &name);

// A report font: outline metrics without hinting, so widths scale with the
// device resolution instead of depending on the rasteriser.
QFont MakeReportFont(const QString &family, double pointSize);
