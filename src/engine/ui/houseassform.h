#pragma once

#include "engine/housingfigures.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractSpinBox;
class TEngineContext;
class TTwoCityCycle;

// One side of the dialog: the seven entries over THousePay and the figures
// painted beside them.
class TNumPanel : public QWidget
{
    Q_OBJECT

public:
    TNumPanel(TEngineContext &ctx, const TCityDataRecord &city, long double houseValue, QWidget *parent);

    // InitHousePay: the area's defaults (all assumptions with reset).
    void InitHousePay(bool reset, long double e);
    THousePay &Pay() { return *pay_; }
    QAbstractSpinBox *Input(int tag) const { return inp_[std::size_t(tag)]; }
    // Sets an entry as typed and leaves it.
    void TypeEntry(int tag, double value);
    const THousePanelFigures &Figures() const { return figures_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void InpExit(int tag);
    void ShowEntries();
    void UpdatePanel();

    TEngineContext &ctx_;
    std::unique_ptr<THousePay> pay_;
    std::array<QAbstractSpinBox *, THousePay::EntCount + 1> inp_{};
    THousePanelFigures figures_;
};

// "House Payment Assumptions": base and destination side by side.
class THouseAssForm : public QDialog
{
    Q_OBJECT

public:
    THouseAssForm(TEngineContext &ctx, const TCityDataRecord &baseCity, const TCityDataRecord &destCity,
                  long double baseHouseValue, long double destHouseValue, long double earnUS,
                  std::function<void(int)> showHelp = {}, QWidget *parent = nullptr);

    // OK: both areas and the saved assumptions take the edited records.
    void Store(TCityDataRecord &baseCity, TCityDataRecord &destCity);
    void DefaultButtonClick();

    TNumPanel *baseNums = nullptr;
    TNumPanel *destNums = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TEngineContext &ctx_;
    long double fEarnUS;
};

// Opens the dialog for the comparison's two areas with their home values;
// true when OK stored the assumptions.
bool HousingAssumptionsDialog(QWidget *parent, TTwoCityCycle &cycle, std::function<void(int)> showHelp = {});
