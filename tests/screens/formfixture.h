#pragma once

#include "screenfixture.h"
#include "screens/ui/twocityservices.h"
#include "base/ui/mainwindowapi.h"

#include <QMenu>

class TTwoCityForm;

// The main window as a screen sees it: an "&Edit" menu with four items of
// its own, recording the clipboard notice.
class TFakeMainWindow : public TMainWindowApi
{
public:
    TFakeMainWindow();
    void InsInMainMenu(QMenu *menuFrom, QMenu *menuTo, int pos) override;
    void AddToMainMenu(QMenu *menuFrom, QMenu *menuTo) override;
    void TableEditMenusVisible(bool) override {}
    void InvalidateChild() override {}
    void ClipboardMessage() override { ++clipboardNotices; }
    void SetCaption() override {}
    QString ScreenName() const override { return QStringLiteral("Two City Comparison"); }
    void EnableAllMenuItems() override {}
    QMenu *topMenu(const QString &caption) const override;
    void setStatusText(int, const QString &) override {}
    void EmailFiles(const QStringList &files, TEmailForm form, bool exportOnly, bool fullPaths) override
    {
        emailed.append({files, form, exportOnly, fullPaths});
    }

    struct EmailCall {
        QStringList files;
        TEmailForm form;
        bool exportOnly;
        bool fullPaths;
    };
    std::unique_ptr<QMenu> edit;
    int clipboardNotices = 0;
    QList<EmailCall> emailed;
};

// The sample database, a form on it and services that never block.
class TFormFixture : public TScreenFixture
{
public:
    TFormFixture(const QString &base, const QString &dest);
    ~TFormFixture();

    TFakeMainWindow main;
    TReportContext report{*messages};
    TTwoCityServices services;
    TTwoCityForm *form = nullptr;
    TCityDataRecord nextArea;
    int nextCountry = 0;
    int housingDialogs = 0;
};
