#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TTwoCityModel;

// One clipboard cell: a tab after the text, or the text padded to width.
using TClipField = std::function<QString(const QString &text, int width)>;

// The Table page's clipboard lines: inputs, the cost table and the areas
// considered. tabs says which kind of cell fs makes.
void TwoCityTableClipboard(const TTwoCityModel &model, const TClipField &fs, bool tabs, QStringList &ts);
