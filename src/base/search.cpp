/*
 * Halving search over an index range driven by a caller's compare callback, and a case-insensitive
 * text lookup built on it. The lookup walks back from a match to the first entry of a run of equal
 * keys, because the search may land anywhere inside the run.
 */
#include "base/search.h"

int BinarySearch(int low, int high, const std::function<int(int)> &compare, bool closest)
{
    int probed = -1;
    while (low <= high) {
        // low + (high - low) / 2 avoids the overflow that low + high could reach.
        const int mid = low + (high - low) / 2;
        probed = mid;
        const int c = compare(mid);
        if (c < 0)
            low = mid + 1;
        else if (c > 0)
            high = mid - 1;
        else
            return mid;
    }
    return closest ? probed : -1;
}

int PrefixSearch(const QString &text, int low, int high, bool exact,
                 const std::function<QString(int)> &item)
{
    const QString key = text.toUpper();
    auto keyOf = [&](int i) {
        const QString s = item(i).toUpper();
        return exact ? s : s.left(key.size());
    };
    const int first = low;
    int found = BinarySearch(low, high, [&](int i) { return keyOf(i).compare(key); }, false);
    if (found < 0)
        return -1;
    while (found > first && keyOf(found - 1) == key)
        --found;
    return found;
}
