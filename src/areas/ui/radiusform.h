#pragma once

#include "areas/area.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
struct TAreaDialogContext;

// Whole kilometres for whole miles and back, rounded half to even.
qint64 MilesToKilometres(qint64 miles);
qint64 KilometresToMiles(qint64 kilometres);

// Picks the centre city and the radius of a radius list.
class TAreaRadiusForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 10200;
    static constexpr int MaxMiles = 1000;
    static constexpr int MaxKilometres = 1609;

    TAreaRadiusForm(QWidget *parent, TAreaDialogContext &ctx, TCityPtr centre, int radius);

    TCityPtr centre() const { return fArea; }
    // The miles field as a whole number (0 when it holds no number).
    int miles() const;

    QLineEdit *AreaEdit = nullptr;
    QLineEdit *MilesEdit = nullptr;
    QLineEdit *KMEdit = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *HelpButton = nullptr;

    // The centre chosen through the city dialog (also what a key in the area
    // field starts).
    void ChooseCentre(const QString &firstKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetCentre(TCityPtr centre);
    void MilesEditChange();
    void KMEditChange();
    void OkButtonClick();

    TAreaDialogContext &ctx_;
    TCityPtr fArea = nullptr;
};

// The radius dialog: on Accepted centre and radius (miles) hold the choice,
// which is also remembered in the context.
int AreaRadiusDialog(QWidget *parent, TAreaDialogContext &ctx, TCityPtr &centre, int &radius);
