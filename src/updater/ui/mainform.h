#pragma once

#include "updater/products.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

// Megabytes of an installer as the lists show them: rounded, ties to even.
qint64 RoundedMBs(qint64 bytes);

// "KVO's Update Program": the products with a newer release, to choose from.
class TMainForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMainForm(TUpdaterContext &context, QWidget *parent = nullptr);

    QCheckBox *cbAll;
    QCheckBox *cbNone;
    QCheckBox *cbAutoCheckUpdates;
    QListWidget *clbVentrixs;
    QLabel *lblTotalMBs;
    QPlainTextEdit *Notes;
    QCheckBox *cbYes;
    QPushButton *Button1;
    QPushButton *Button2;

    // Opens the download window; the tests replace it.
    std::function<void(TUpdaterContext &)> OpenDownloads;

    QList<int> checkedNumbers() const;
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillList();
    void Recompute();
    void cbAllClick();
    void cbNoneClick();
    void ItemChanged(QListWidgetItem *item);

    TUpdaterContext &context_;
    bool filled_ = false;
    bool updating_ = false;
};
