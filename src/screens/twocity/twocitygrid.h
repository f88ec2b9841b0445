#pragma once

#include <QAbstractTableModel>

class TTwoCityModel;

// The Table page's grid over the last calculation: 4 columns (labels, base,
// destination, differentials), the 13 cost rows, and one row per included
// area. The view reads kinds and notes through the roles below and chooses
// colours and fonts itself.
class TTwoCityGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TRole {
        KindRole = Qt::UserRole + 1,   // TCellKind
        UserSetRole,                   // bool: drawn in red
        NoteRole,                      // small blue text of a label or the advice
        NoteAboveRole,                 // bool: the note stands above the label
        RowHeightRole                  // int: pixels
    };
    enum TCellKind { KindLabel, KindValue, KindTotal, KindBlank, KindSeparator, KindIncludedLabel, KindIncluded };

    explicit TTwoCityGridModel(TTwoCityModel &model, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The text of a value cell as shown (empty for a blank cell).
    QString CellText(int row, int col) const;
    bool IsBlank(int row, int col) const;
    static int RowHeight(int row);

private:
    void Refresh();

    TTwoCityModel &model_;
    int shownRows_ = -1;
};
