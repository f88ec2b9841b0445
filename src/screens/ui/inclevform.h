#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class TCityTable;
class TNumberField;
class TUserMessages;

// "Modify Income Levels": the table's five earnings levels in its currency.
class TIncLevForm : public QDialog
{
    Q_OBJECT

public:
    TIncLevForm(TCityTable &table, TUserMessages &messages, QWidget *parent = nullptr);

    // Closed with OK after a change: the levels are the table's, with
    // SetEarnRec done. OK without a change counts as cancelled.
    static bool Edit(TCityTable &table, TUserMessages &messages, QWidget *parent,
                     const std::function<void(int)> &showHelp = {});

    QLabel *IncLevLabel = nullptr;
    std::array<TNumberField *, 5> NumEdit{};
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *DefaultButton = nullptr;
    QPushButton *HelpButton = nullptr;
    bool earnModified = false;

    void accept() override;

private:
    void DefaultButtonClick();
    // The box holds 0 or a level within the limits; otherwise says so.
    bool CheckBox(TNumberField *box);

    TCityTable &table_;
    TUserMessages &messages_;
};
