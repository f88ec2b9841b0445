#pragma once

#include "areas/areadatabase.h"
#include "base/emailforms.h"
#include "base/messages.h"
#include "engine/context.h"
#include "report/reportcontext.h"
#include "shell/core/settingshooks.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class TActivitySink;
class TTwoCityCycle;
class TProxyConfig;
class TVentrixActivityRecorder;

// The process-wide values the shell owns and hands to the screens. Created
// once at start-up (tests create their own).
class TAppContext
{
public:
    // Talks to the user through standard error (the tests' default).
    TAppContext();
    // Talks to the user through messages, which outlives the context.
    explicit TAppContext(TUserMessages &messages);
    ~TAppContext();
    TAppContext(const TAppContext &) = delete;
    TAppContext &operator=(const TAppContext &) = delete;

    // The presenter every part of the program talks to the user through.
    TUserMessages &Messages() const { return *messages_; }

private:
    // Declared first: the report context below is built on the presenter.
    std::unique_ptr<TUserMessages> ownMessages_;
    TUserMessages *messages_;

public:
    TSettingsHooks hooks;

    // The area display option in force (0 US only .. 3 all areas).
    int areaDataOption = 3;
    // The accepted Lumora library folder, empty until located.
    QString lumoraLocation;
    // The installed data's release date.
    QDate dataDate;
    // The attachment boxes last checked in each e-mail window variant.
    TEmailChoices emailChoices;

    // The area database, loaded at start-up, the engine's settings that
    // price with it (tax equalization option, tax residency, saved housing
    // assumptions) and the program's two-city comparison (its areas and
    // household outlive the screens). The database goes first.
    std::unique_ptr<TRaData> raData;
    std::unique_ptr<TEngineContext> engine;
    std::unique_ptr<TTwoCityCycle> twoCity;

    // What the report engine reads of the program, with the personalization.
    std::unique_ptr<TReportContext> report;

    // 0 = default rule, 1 = always, 2 = never (none before the database).
    int TaxEqualization() const { return engine ? engine->taxEqualization : 0; }
    void SetTaxEqualization(int option);

    // The proxy settings every network client of the program is set up
    // with; created by the program (none in tests that go offline).
    std::unique_ptr<TProxyConfig> proxy;

    // The program folder (with a trailing separator).
    QString programDir;
    // The usage recorder (off unless the settings name a service), the
    // screens' way to it, and the main window's flush.
    std::unique_ptr<TVentrixActivityRecorder> activityRecorder;
    std::unique_ptr<TActivitySink> activity;
    std::function<void()> flushActivity;

    // Loads the area database; set by the program, replaced by tests.
    std::function<void(TAppContext &)> loadDatabase;

    // Opens the settings: resets the saved housing assumptions and runs the
    // load hooks.
    // Throws "Error reading system registry." when the settings store fails.
    void OpenSettings();
    // Writes the saved housing assumptions, runs every save hook; true when
    // all agreed.
    bool SaveSettings();
};

// The release date of the installed data: the "mm/dd/yyyy" short string at
// the start of the country file. Throws naming the file when unreadable.
QDate ReadDataDate(const QString &countryFile);
