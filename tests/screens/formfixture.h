/*
 * Test doubles for the screens. TFakeMainWindow implements the main-window interface with a real
 * Edit menu, counts clipboard notices and records e-mail requests. TTestScreenServices answers
 * each dialog through an optional std::function. Where no function is set, the housing,
 * exchange-rate, text-input and file-name dialogs fall back to the base TScreenDialogs behaviour,
 * while the others return false or 0 or do nothing. TFormFixture ties these to a TTwoCityForm on
 * the sample database.
 */
#pragma once

#include "common/screenfixture.h"
#include "report/reportcontext.h"
#include "screens/twocity/twocitymodel.h"
#include "screens/ui/screenservices.h"
#include "base/ui/mainwindowapi.h"

#include <QMenu>

#include <functional>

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
    // Counts notices so tests can check that a copy to the clipboard was announced.
    void ClipboardMessage() override { ++clipboardNotices; }
    void SetCaption() override {}
    QString ScreenName() const override { return QStringLiteral("Two City Comparison"); }
    void EnableAllMenuItems() override {}
    QMenu *topMenu(const QString &caption) const override;
    void setStatusText(int, const QString &) override {}
    void EmailFiles(const QStringList &files, TEmailForm form, bool exportOnly, bool fullPaths) override
    {
        // Appends each request unchanged, so tests can check the files and flags without any mail
        // being sent.
        emailed.append({files, form, exportOnly, fullPaths});
    }

    struct EmailCall {
        QStringList files;
        TEmailForm form;
        bool exportOnly;
        bool fullPaths;
    };
    // Owned here; topMenu hands out the raw pointer, which stays valid for the window's lifetime.
    std::unique_ptr<QMenu> edit;
    int clipboardNotices = 0;
    QList<EmailCall> emailed;
};

// The screens' services for tests: each dialog answers through the function
// a test sets, the plain dialogs where it sets none.
class TTestScreenServices : public TScreenDialogs
{
public:
    explicit TTestScreenServices(TReportContext &report) : report_(report) {}

    TReportContext &Report() override { return report_; }
    // No activity sink is offered, so callers receive nullptr.
    TActivitySink *Activity() override { return nullptr; }
    TTwoCityShared &TwoCityShared() override { return shared; }
    bool ChooseArea(QWidget *parent, int cityTag, TCityDataRecord &chosen) override
    {
        // Without a chooseArea function it fails at once. Otherwise it passes an empty firstKey,
        // because no table letter started this choice.
        return chooseArea && chooseArea(parent, cityTag, QString(), chosen);
    }
    bool ChooseTableArea(QWidget *parent, const QString &firstKey, TCityDataRecord &chosen) override
    {
        // Table choices reach the same function with cityTag 1 and the typed letter as firstKey.
        return chooseArea && chooseArea(parent, 1, firstKey, chosen);
    }
    int ChooseCountry(QWidget *parent, bool currencyForm) override
    {
        // Without a chooseCountry function the answer is 0.
        return chooseCountry ? chooseCountry(parent, currencyForm) : 0;
    }
    void EditUserDefAverages(QWidget *parent) override
    {
        if (editUserDefAverages)
            editUserDefAverages(parent);
    }
    void ShowHelp(int topic) override
    {
        if (showHelp)
            showHelp(topic);
    }
    bool HousingDialog(QWidget *parent, TTwoCityCycle &cycle) override
    {
        // Uses the test's function when set, otherwise the base class dialog.
        return housingDialog ? housingDialog(parent, cycle) : TScreenDialogs::HousingDialog(parent, cycle);
    }
    bool ExchangeRateDialog(QWidget *parent, TEngineContext &engine, int country) override
    {
        return exchangeRateDialog ? exchangeRateDialog(parent, engine, country)
                                  : TScreenDialogs::ExchangeRateDialog(parent, engine, country);
    }
    bool InputText(QWidget *parent, const QString &prompt, QString &text) override
    {
        return inputText ? inputText(parent, prompt, text) : TScreenDialogs::InputText(parent, prompt, text);
    }
    QString SaveTableFileName(QWidget *parent, const QString &current) override
    {
        return saveFileName ? saveFileName(parent, current) : TScreenDialogs::SaveTableFileName(parent, current);
    }
    QString LoadTableFileName(QWidget *parent, const QString &current) override
    {
        return loadFileName ? loadFileName(parent, current) : TScreenDialogs::LoadTableFileName(parent, current);
    }

    TTwoCityShared shared;
    // cityTag 0 base area, 1 destination; firstKey the letter a table row
    // was typed with.
    std::function<bool(QWidget *, int cityTag, const QString &firstKey, TCityDataRecord &)> chooseArea;
    std::function<int(QWidget *, bool currencyForm)> chooseCountry;
    std::function<void(QWidget *)> editUserDefAverages;
    std::function<void(int)> showHelp;
    std::function<bool(QWidget *, TTwoCityCycle &)> housingDialog;
    std::function<bool(QWidget *, TEngineContext &, int)> exchangeRateDialog;
    std::function<bool(QWidget *, const QString &, QString &)> inputText;
    std::function<QString(QWidget *, const QString &)> saveFileName;
    std::function<QString(QWidget *, const QString &)> loadFileName;

private:
    // Bound at construction; the report must outlive these services.
    TReportContext &report_;
};

// The sample database, a form on it and services that never block.
class TFormFixture : public TScreenFixture
{
public:
    TFormFixture(const QString &base, const QString &dest);
    ~TFormFixture();

    TFakeMainWindow main;
    // Declared before services, because services binds this report when it is constructed; it uses
    // the messages recorder from TScreenFixture.
    TReportContext report{*messages};
    TTestScreenServices services{report};
    // Owned by the fixture and deleted in its destructor.
    TTwoCityForm *form = nullptr;
    // Returned by the next area choice; an empty record makes that choice fail.
    TCityDataRecord nextArea;
    // Returned by every country choice.
    int nextCountry = 0;
    // Number of housing dialogs requested so far.
    int housingDialogs = 0;
};
