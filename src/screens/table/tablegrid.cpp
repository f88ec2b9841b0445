/*
 * Shows the city table to a Qt view as a fixed grid of 99 rows. Column 0 is the row number, column
 * 1 the area name and the rest the row's cells as text. BlankRole tells the view which value cells
 * have no value to show. The model keeps no copy of the data: each data call reads the table, and
 * Refresh makes every view redraw after the table changed.
 */
#include "screens/table/tablegrid.h"

#include "base/textutil.h"

TTableGridModel::TTableGridModel(TCityTable &table, bool perDiem, QObject *parent)
    : QAbstractTableModel(parent), table_(table), perDiem_(perDiem)
{
}

int TTableGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : TCityTable::MaxRows;
}

int TTableGridModel::columnCount(const QModelIndex &parent) const
{
    // COL grid: number, name and cells 1..6; per-diem grid: number, name and cells 1..4.
    return parent.isValid() ? 0 : (perDiem_ ? 6 : 8);
}

QString TTableGridModel::ValueText(int row, int col, bool &blank) const
{
    blank = false;
    if (table_.IsRowEmpty(row))
        return QString();
    // Grid column 2 shows cell 1, so the cell index is the column less one.
    const int c = col - 1;
    const long double v = table_.Cell(row, c).toLongDouble();
    if (perDiem_) {
        const QString text = FormatNumber(v, 0, 0, true);
        // A value that formats as "0" or "-0" counts as zero.
        const bool zero = text == QLatin1String("0") || text == QLatin1String("-0");
        // No shortfall is a shortfall of 0; a rate of 0 is no rate at all.
        const bool shortfall = c == 3 || c == 4;   // the analysis's two columns
        return zero ? (shortfall ? QStringLiteral("0") : QString()) : text;
    }
    const TValueType vt = table_.ValueType();
    if (c <= TCityTable::Levels && table_.Earn(c).v.isZero() && v == 0)
        return QString();
    // No value where the calculation gave none: the row's area could not
    // keep the base area's standard of living at that level.
    const bool priced = c > TCityTable::Levels || table_.Earn(c).usv.toLongDouble() > 0;
    // Blank and flagged: -100 or below, or, for costs and percentages, zero or less in a column
    // that was priced (a level with a US value, or cells 6 on).
    if (v <= -100 || (vt != vtPCTDIFF && v <= 0 && priced)) {
        blank = true;
        return QString();
    }
    return TCityTable::CurrencyValueStr(double(v), vt == vtCOSTS ? 0 : 1);
}

QVariant TTableGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // View rows start at 0, table rows at 1.
    const int row = index.row() + 1;
    const int col = index.column();
    if (role == Qt::DisplayRole) {
        if (col == 0)
            return QString::number(row);
        if (col == 1)
            return table_.AreaName(row);
        bool blank = false;
        return ValueText(row, col, blank);
    }
    if (role == BlankRole && col > 1) {
        bool blank = false;
        ValueText(row, col, blank);
        return blank;
    }
    return {};
}

void TTableGridModel::Refresh()
{
    // One signal over the whole grid.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
