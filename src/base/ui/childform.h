#pragma once

#include "base/messages.h"

#include <QWidget>

class QKeyEvent;
class QMenu;
class TMainWindowApi;

// The contract of every screen the main window hosts. Menu commands of the
// main window reach the screen through these operations.
class TChildForm : public QWidget
{
    Q_OBJECT

public:
    explicit TChildForm(TMainWindowApi *mainForm, QWidget *parent = nullptr);
    ~TChildForm() override;

    int helpFileId = 10015;

    // The presenter the screen talks to the user through, handed in by whoever
    // builds it; standard error until then.
    void SetMessages(TUserMessages &messages) { messages_ = &messages; }
    TUserMessages &Messages() const { return *messages_; }

    virtual void PrintScreen() {}
    // True when something went onto the clipboard; the main window then shows
    // its notice. A screen that refuses says why itself.
    virtual bool CopyToClipboard(QChar separator) { Q_UNUSED(separator); return false; }
    // Keys reach the screen before its controls; true consumes the key.
    virtual bool FormKeyUp(QKeyEvent *event) { Q_UNUSED(event); return false; }
    virtual bool FormKeyPress(QKeyEvent *event) { Q_UNUSED(event); return false; }
    // 0 = base area, 1 = destination area.
    virtual void GetNewCity(int cityTag) = 0;
    virtual void GetUsrDefAve() = 0;
    // A top-level menu is about to drop down.
    virtual void MenuClick(QMenu *menu) { Q_UNUSED(menu); }
    virtual void ShowCounties() = 0;
    virtual void SendEmail(bool exportToPdfOnly);
    virtual void GetTaxResidency() = 0;
    // Called after the tax equalization option changed: recalculate.
    virtual void Update() {}
    // The user-defined average editor has closed, however it was opened:
    // averages may have changed, so areas that are averages are read again.
    virtual void ReloadUserDefAreas() {}
    // The main window was resized: lay the screen out again.
    virtual void Relayout() {}
    // The screen's own close query; false keeps the program open.
    virtual bool CloseQuery() { return true; }
    // A user message (the first user message number) passed on by the main window.
    virtual void DefaultHandler(int message) { Q_UNUSED(message); }

protected:
    TMainWindowApi *mainForm() const { return mainForm_; }

private:
    TMainWindowApi *mainForm_;
    TStderrMessages toStderr_;
    TUserMessages *messages_ = &toStderr_;
};
