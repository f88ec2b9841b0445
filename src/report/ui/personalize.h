#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;
class TReportContext;

// "Personalize Report": the personal data printed in report headers.
class TPersonalizeForm : public QDialog
{
    Q_OBJECT

public:
    TPersonalizeForm(TReportContext &context, QWidget *parent = nullptr);

    // Edits in tab order; an edit's position is its entry's index.
    std::array<QLineEdit *, 11> edits{};
    QPushButton *OkButton = nullptr;
    QPushButton *LoadButton = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *Button1 = nullptr;       // "&Default"
    QPushButton *ClearAllBtn = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *HelpButton = nullptr;
    bool fModified = false;

    void FillEdits();
    void CollectEdits();
    void LoadFile(const QString &fileName);
    void SaveFile(const QString &fileName);
    void DefaultClick();
    void ClearAllClick();

    // File choosers; tests replace them.
    std::function<QString()> chooseOpenFile;
    std::function<QString()> chooseSaveFile;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TReportContext &fContext;
};

// Shows the dialog; on OK takes the edits and, when they changed, offers
// to save them to a file.
void PersonalizeReport(TReportContext &context, QWidget *parent = nullptr);
