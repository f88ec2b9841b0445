#pragma once

#include "areas/area.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <functional>

// A list that asks for the text of each row only when a view shows it, so
// the whole city index scrolls without being copied.
class TAreaListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using TCount = std::function<int()>;
    using TText = std::function<QString(int row)>;

    TAreaListModel(TCount count, TText text, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The count may have changed (an average was added, the index refilled).
    void refresh();

private:
    TCount count_;
    TText text_;
};

// The browse grid: the areas of one browse window, three to a row.
class TBrowseGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int Columns = 3;

    explicit TBrowseGridModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setEntries(const TBrowseSelection &entries);
    const TBrowseSelection &entries() const { return entries_; }
    int usedRows() const { return int((entries_.size() + Columns - 1) / Columns); }
    // Entry of a cell, nullptr for an empty cell.
    const TBrowseEntry *entryAt(int row, int column) const;
    QModelIndex cellOf(int entry) const { return index(entry / Columns, entry % Columns); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Cells with an area can be dragged to the selection list.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    TBrowseSelection entries_;
};

// The sorted list of selected areas beside the grid.
class TSelectionListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TSelectionListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    const TBrowseSelection &entries() const { return entries_; }
    // Inserts in sorted order; an entry whose text equals a neighbour's is
    // removed again. Answers the row of the entry, -1 when it was a duplicate.
    int insertSorted(const TBrowseEntry &entry);
    void removeRowsAt(QList<int> rows);
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    TBrowseSelection entries_;
};
