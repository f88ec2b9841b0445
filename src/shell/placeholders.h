#pragma once

#include "shell/childform.h"

#include <functional>

class QLabel;

// Stands in for a screen that is not part of this build yet: it names the
// screen, shows the chosen areas and answers each command clearly.
class TPlaceholderScreen : public TChildForm
{
    Q_OBJECT

public:
    using Printer = std::function<void(QWidget *parent)>;

    TPlaceholderScreen(TMainWindowApi *mainForm, const QString &title, int helpId, QWidget *parent = nullptr,
                       Printer printer = {});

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
    Printer printer_;
    QLabel *status_ = nullptr;
    int updates_ = 0;
};
