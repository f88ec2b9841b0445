#pragma once

#include "base/ui/childform.h"

#include <functional>

class QLabel;

// Stands in for a screen that is not part of this build yet: it names the
// screen, shows the chosen areas and answers each command clearly.
class TPlaceholderScreen : public TChildForm
{
    Q_OBJECT

public:
    // What a placeholder can already do with the program's parts.
    struct Actions
    {
        std::function<void(QWidget *parent)> print;
        // Lets the user choose the base (0) or destination (1) area; answers
        // the chosen area's display name, empty on Cancel.
        std::function<QString(QWidget *parent, int cityTag)> chooseArea;
    };

    TPlaceholderScreen(TMainWindowApi *mainForm, const QString &title, int helpId, QWidget *parent = nullptr,
                       Actions actions = {});

    // Prints the report engine's demonstration report until the screen's
    // own reports exist.
    void PrintScreen() override;
    void GetNewCity(int cityTag) override;
    void GetUsrDefAve() override;
    void ShowCounties() override;
    void GetTaxResidency() override;
    void Update() override;

    int updateCount() const { return updates_; }

private:
    void notAvailable(const QString &what);

    QString title_;
    Actions actions_;
    QLabel *areas_ = nullptr;
    QString chosen_[2];
    QLabel *status_ = nullptr;
    int updates_ = 0;
};
