#pragma once

#include "screens/table/citytable.h"

#include <QAbstractTableModel>

// The data rows of the table screens (grid rows 2..100 = table rows 1..99),
// read straight from the table.
class TTableGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Silver blank cells: the value is not shown.
    static constexpr int BlankRole = Qt::UserRole + 1;

    TTableGridModel(TCityTable &table, bool perDiem, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The table changed: every cell is drawn again.
    void Refresh();

private:
    QString ValueText(int row, int col, bool &blank) const;

    TCityTable &table_;
    bool perDiem_;
};
