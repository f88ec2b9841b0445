/*
 * Qt item models for the area dialogs. The first is a list that holds no data and pulls its row
 * count and row texts from callbacks. The second is a three-column browse grid that lays a flat
 * entry list out row by row. The third is the case-insensitively sorted list of selected areas.
 * The grid and selection models keep their own entry lists. The callback list must be refreshed
 * whenever its source changes size.
 */
#include "areas/ui/areamodels.h"

#include <algorithm>

TAreaListModel::TAreaListModel(TCount count, TText text, QObject *parent)
    : QAbstractListModel(parent), count_(std::move(count)), text_(std::move(text))
{
}

int TAreaListModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows; the count callback is asked again on every call.
    return parent.isValid() ? 0 : count_();
}

QVariant TAreaListModel::data(const QModelIndex &index, int role) const
{
    // Rows at or past the current count give no data, which covers a source that shrank before
    // refresh was called.
    if (!index.isValid() || index.row() >= count_())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return text_(index.row());
    return {};
}

void TAreaListModel::refresh()
{
    // An empty reset is enough: after it, views ask rowCount and data again.
    beginResetModel();
    endResetModel();
}

void TBrowseGridModel::setEntries(const TBrowseSelection &entries)
{
    beginResetModel();
    entries_ = entries;
    endResetModel();
}

const TBrowseEntry *TBrowseGridModel::entryAt(int row, int column) const
{
    // Entries fill the grid row by row, so cell (2,1) is entry 2*3+1 = 7. Negative rows or
    // columns, columns past the last one and cells past the last entry all give nullptr.
    const qsizetype i = qsizetype(row) * Columns + column;
    return row >= 0 && column >= 0 && column < Columns && i < entries_.size() ? &entries_.at(i) : nullptr;
}

int TBrowseGridModel::rowCount(const QModelIndex &parent) const
{
    // One empty row below the areas, as the grid always had.
    return parent.isValid() ? 0 : usedRows() + 1;
}

int TBrowseGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant TBrowseGridModel::data(const QModelIndex &index, int role) const
{
    const TBrowseEntry *e = entryAt(index.row(), index.column());
    if (!e)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return e->text;
    // UserRole hands views the entry's obj, while the display and tooltip roles give its text.
    if (role == Qt::UserRole)
        return e->obj;
    return {};
}

int TSelectionListModel::insertSorted(const TBrowseEntry &entry)
{
    // Case-insensitive order. upper_bound puts a new entry after any entries that already compare
    // equal to it.
    auto less = [](const TBrowseEntry &a, const TBrowseEntry &b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    };
    const auto it = std::upper_bound(entries_.begin(), entries_.end(), entry, less);
    const int row = int(it - entries_.begin());
    // Only the two neighbours at the insertion point are checked, and the check is for exactly
    // equal text. So "Paris" beside "PARIS" is no duplicate, and both stay.
    const bool duplicate = (row > 0 && entries_.at(row - 1).text == entry.text)
        || (row < entries_.size() && entries_.at(row).text == entry.text);
    if (duplicate)
        return -1;
    beginInsertRows(QModelIndex(), row, row);
    entries_.insert(row, entry);
    endInsertRows();
    return row;
}

void TSelectionListModel::removeRowsAt(QList<int> rows)
{
    // Removing from the highest row down keeps the lower row numbers valid. Repeated rows are
    // dropped so that no row is removed twice.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows) {
        // Rows out of range are skipped silently.
        if (r < 0 || r >= entries_.size())
            continue;
        beginRemoveRows(QModelIndex(), r, r);
        entries_.removeAt(r);
        endRemoveRows();
    }
}

void TSelectionListModel::clear()
{
    beginResetModel();
    entries_.clear();
    endResetModel();
}

int TSelectionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant TSelectionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    if (role == Qt::DisplayRole)
        return entries_.at(index.row()).text;
    if (role == Qt::UserRole)
        return entries_.at(index.row()).obj;
    return {};
}

Qt::ItemFlags TBrowseGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only cells that hold an entry can start a drag; the spare last row and the gaps in a short
    // final row cannot.
    if (index.isValid() && entryAt(index.row(), index.column()))
        f |= Qt::ItemIsDragEnabled;
    return f;
}
