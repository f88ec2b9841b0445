#pragma once

#include <QString>

#include <functional>

// Halving search over the indexes low..high. compare(i) tells how entry i
// sorts against what is sought: negative continues above i, positive below,
// zero answers i. When nothing matches the answer is the last index probed
// with closest set (-1 when the range was empty), else -1.
int BinarySearch(int low, int high, const std::function<int(int)> &compare, bool closest);

// Search of text in items low..high sorted in upper case. Both sides are
// upper-cased; without exact each item is cut to the length of text first,
// so "SAN" finds the first item starting with "San". Answers the first item
// of a run of equal items, or -1.
int PrefixSearch(const QString &text, int low, int high, bool exact,
                 const std::function<QString(int)> &item);
