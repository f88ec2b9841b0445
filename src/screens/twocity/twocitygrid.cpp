/*
 * Shows the last calculation of the two-city model as a four-column table for a Qt view. Beside
 * the display text, data answers custom roles (cell kind, red marking, notes, row height), so the
 * view picks colours and fonts without knowing the model. Refresh runs on each calculated or
 * areaChanged signal of the model. CellText reads the cycle's result arrays through the row's cost
 * category, and IsBlank hides cells that have no meaningful value. setData hands edited text to
 * the model's SetCostCell, which parses it and recalculates, so the grid repaints through the
 * signal.
 */
#include "screens/twocity/twocitygrid.h"

#include "base/textutil.h"
#include "engine/calccosts.h"
#include "engine/context.h"
#include "screens/twocity/twocitymodel.h"

TTwoCityGridModel::TTwoCityGridModel(TTwoCityModel &model, QObject *parent)
    : QAbstractTableModel(parent), model_(model)
{
    // Area changes go to Refresh as well, because the included-area lists, and with them the row
    // count, depend on the chosen areas.
    connect(&model_, &TTwoCityModel::calculated, this, &TTwoCityGridModel::Refresh);
    connect(&model_, &TTwoCityModel::areaChanged, this, &TTwoCityGridModel::Refresh);
}

void TTwoCityGridModel::Refresh()
{
    // Same shape: the values change in place, so a cell editor being
    // committed closes normally and the focus stays on the grid.
    const int rows = rowCount();
    // shownRows_ starts at -1, so the first refresh always resets. The rows > 0 test keeps
    // index(rows - 1, ...) from being built on an empty table.
    if (rows == shownRows_ && rows > 0) {
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
        return;
    }
    // A changed row count (one side gains or loses included areas) needs a reset, since rows
    // appear or vanish. shownRows_ keeps the new shape for the next comparison.
    beginResetModel();
    endResetModel();
    shownRows_ = rows;
}

int TTwoCityGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : model_.RowCount();
}

int TTwoCityGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

int TTwoCityGridModel::RowHeight(int row)
{
    // The two separator rows are thin lines of 3 pixels; the total row 6 is taller than the other
    // rows.
    if (row == TTwoCityModel::RowSeparator1 || row == TTwoCityModel::RowSeparator2)
        return 3;
    return row == 6 ? 30 : 24;
}

bool TTwoCityGridModel::IsBlank(int row, int col) const
{
    // Labels and the included-area rows are never blank.
    if (col < 1 || row >= TTwoCityModel::TableRows)
        return false;
    // Row 9 is blank in the differentials column, and in a column whose miscellaneous amount is
    // negative.
    if (row == 9 && (col == 3 || model_.NegativeMisc(col)))
        return true;
    // When the destination's default total is negative, rows 5, 6 and 8 of the destination and
    // differential columns show nothing.
    return model_.NegDestCost() && (col == 2 || col == 3) && (row == 5 || row == 6 || row == 8);
}

QString TTwoCityGridModel::CellText(int row, int col) const
{
    if (col == 0)
        return model_.RowLabel(row);
    // Included-area row i = row - 14 shows entry i of that column's list. For example, row 15 of
    // column 1 shows the base list's second name, or nothing when the list is shorter.
    if (row >= TTwoCityModel::RowFirstIncluded) {
        if (col == 3)
            return QString();
        const QStringList &list = model_.IncludedAreas(col);
        const int i = row - TTwoCityModel::RowFirstIncluded;
        return i < list.size() ? list.at(i) : QString();
    }
    // Category 0 covers separator row 7 and every row outside the 13 table rows.
    const int cat = TTwoCityModel::RowCategory(row);
    if (cat == 0 || IsBlank(row, col))
        return QString();
    const TPricingResult &r = model_.Cycle().Result();
    const TCostArray &a = col == 1 ? r.baseCost : col == 2 ? r.destCost : r.diffCost;
    // The two percentage rows carry a " %" suffix and are formatted differently from the amounts.
    if (row == 8 || row == 9)
        return FormatNumber(a[cat].v, 0, 1, true) + QStringLiteral(" %");
    return FormatNumber(a[cat].v, 0, 0, true);
}

QVariant TTwoCityGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return CellText(row, col);
    case Qt::TextAlignmentRole:
        // Labels and area names align left; numbers align right.
        return col == 0 || row >= TTwoCityModel::RowFirstIncluded ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                                   : int(Qt::AlignRight | Qt::AlignVCenter);
    case KindRole:
        if (row == TTwoCityModel::RowSeparator1 || row == TTwoCityModel::RowSeparator2)
            return KindSeparator;
        if (row >= TTwoCityModel::RowFirstIncluded)
            return col == 0 ? KindIncludedLabel : KindIncluded;
        if (col == 0)
            return KindLabel;
        if (IsBlank(row, col))
            return KindBlank;
        return row == 6 ? KindTotal : KindValue;
    case UserSetRole:
        return model_.CellUserSet(row, col);
    case NoteRole:
        // Each note belongs to a label (column 0), apart from the destination total's advice,
        // which appears only when that total is blanked.
        if (col == 0 && row == 3 && model_.Own())
            return QStringLiteral("(click for housing assumptions)");
        if (col == 0 && row == 4)
            return QStringLiteral("(Residence: ") + model_.TaxResidencyName() + QStringLiteral(")");
        if (col == 0 && row == 6)
            return model_.TotalCostEqualsEarnings() ? QStringLiteral("(total cost = earnings)")
                                                    : QStringLiteral("(click to apply total cost = earnings)");
        if (col == 2 && row == 6 && model_.NegDestCost())
            return QStringLiteral("Increase earnings, decrease living area\nor turn off \"Total Cost = Earnings\".");
        return {};
    case NoteAboveRole:
        // Only the housing and tax labels place their notes above themselves.
        return col == 0 && (row == 3 || row == 4);
    case RowHeightRole:
        return RowHeight(row);
    default:
        return {};
    }
}

Qt::ItemFlags TTwoCityGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A cell the model allows to be edited still refuses edits while it is blanked.
    if (TTwoCityModel::IsEditableCell(index.row(), index.column()) && !IsBlank(index.row(), index.column()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

bool TTwoCityGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !TTwoCityModel::IsEditableCell(index.row(), index.column()))
        return false;
    const QString text = value.toString();
    // Leaving a cell unchanged is not an override.
    if (text == CellText(index.row(), index.column()))
        return false;
    // This returns false for text that is no number. On success the model emits calculated, which
    // reaches Refresh.
    return model_.SetCostCell(index.row(), index.column(), text);
}
