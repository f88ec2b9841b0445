#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
struct TAreaDialogContext;

// Asks the name of a new user-defined average and checks it.
class TGetUserDefForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 10230;

    TGetUserDefForm(QWidget *parent, TAreaDialogContext &ctx, int maxLength);

    QString name() const;
    // Captions for naming a deleted average being restored.
    void SetRestoreMode();

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *HelpButton = nullptr;

private:
    void OkButtonClick();
    // The message for a name that cannot be taken, or an empty string.
    QString NameProblem(const QString &name) const;

    TAreaDialogContext &ctx_;
};
