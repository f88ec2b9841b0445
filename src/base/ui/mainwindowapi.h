#pragma once

#include "base/emailforms.h"

#include <QString>
#include <QStringList>

class QMenu;

// What a hosted screen may ask of the main window.
class TMainWindowApi
{
public:
    virtual ~TMainWindowApi() = default;

    // Moves every item of menuFrom, in order, into menuTo from index pos.
    virtual void InsInMainMenu(QMenu *menuFrom, QMenu *menuTo, int pos) = 0;
    // Moves every item of menuFrom to the end of menuTo.
    virtual void AddToMainMenu(QMenu *menuFrom, QMenu *menuTo) = 0;
    // Shows or hides the items tagged 1 in "&Edit" and "&Options".
    virtual void TableEditMenusVisible(bool vis) = 0;
    virtual void InvalidateChild() = 0;
    // "Now use the Edit-Paste feature in a spreadsheet or word processor."
    virtual void ClipboardMessage() = 0;
    virtual void SetCaption() = 0;
    // The caption of the current tab.
    virtual QString ScreenName() const = 0;
    virtual void EnableAllMenuItems() = 0;
    // A top-level menu by caption ("&Edit", "&View", "&File", ...).
    virtual QMenu *topMenu(const QString &caption) const = 0;
    // Text of a status-bar panel (0..2).
    virtual void setStatusText(int panel, const QString &text) = 0;
    // Opens the e-mail window (or, with exportOnly, the export window) for
    // the report files a screen has written, one name per slot of the form's
    // variant; bare names are in the program data folder unless fullPaths.
    // Generated files are deleted afterwards, the shipped documents never.
    virtual void EmailFiles(const QStringList &files, TEmailForm form, bool exportOnly, bool fullPaths) = 0;
};
