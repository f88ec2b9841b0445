#pragma once

#include "base/messages.h"

#include <QMessageBox>
#include <QPixmap>
#include <QString>

class QWidget;

// A standard message box whose defaultButton is the focused default.
QMessageBox::StandardButton MessageDlg(QWidget *parent, const QString &caption, const QString &text,
                                       QMessageBox::Icon icon, int helpContext,
                                       QMessageBox::StandardButton defaultButton,
                                       QMessageBox::StandardButtons buttons);
// A pixel count at the screen's pixels per inch over 96, rounded.
int PixelScale(int pixels);
// The image of a window including its frame.
QPixmap FormImage(QWidget *form);

// The message presenter of the desktop program: standard message boxes.
class TMessageBoxPresenter : public TUserMessages
{
public:
    void show(Kind kind, const QString &text) override;
    Answer ask(const QString &text, bool withCancel, Answer defaultAnswer) override;
};
