#include "shell/startup.h"

#include "base/errors.h"
#include "base/messages.h"
#include "base/tempfolder.h"
#include "areas/citytax.h"
#include "areas/countries.h"
#include "engine/twocitycycle.h"
#include "shell/core/activitysink.h"
#include "shell/core/twocitydefaults.h"
#include "shell/core/appcontext.h"
#include "shell/helpwindow.h"

namespace {
// The area database, in its load order; a missing or damaged file stops the
// start-up with the message naming it.
void loadDatabase(TAppContext &ctx)
{
    TDatabaseLoadOptions options;
    TUserMessages &messages = ctx.Messages();
    options.messages = &messages;
    options.askRestore = [&messages](const QString &question) {
        return messages.ask(question, false, TUserMessages::Answer::Yes) == TUserMessages::Answer::Yes;
    };
    ctx.raData = TRaData::Load(ctx.programDir, options);
    ctx.engine = std::make_unique<TEngineContext>(*ctx.raData);
    ctx.twoCity = std::make_unique<TTwoCityCycle>(
        *ctx.engine, [&messages](const QString &text) { ShowInformation(messages, text); });
    ctx.engine->InstallHouseDefaultsHook([&ctx] { return ctx.twoCity ? ctx.twoCity->EarnUS() : 80000.0L; });
    ctx.dataDate = ctx.raData->Countries().DataDate();
    ctx.report->personalization.LoadAtStart(messages);
}
}  // namespace

void InitializeUnits(TAppContext &ctx)
{
    // The units' settings hooks, in their order: the two-city screen's first
    // (default areas, then the inputs and the calculator); the main window
    // adds its own when it is created.
    RegisterTwoCityHooks(ctx);
    // The recent-files record the personalization reads; a failure here only
    // loses the remembered file name. A folder the user cannot write to is
    // the main window's to report, in one message, before it closes.
    const QString dir = ctx.programDir;
    TUserMessages &messages = ctx.Messages();
    if (CanCreateFilesIn(dir))
        PrepareRecentFile(dir, messages);
    ctx.report->personalization.readRecent = [dir] { return ReadRecentFile(dir, 0); };
    ctx.report->personalization.writeRecent = [dir, &messages](const QString &file) {
        WriteRecentFile(dir, 0, file, messages);
    };
    ctx.report->showHelp = ShowHelpTopic;
    ctx.loadDatabase = loadDatabase;
    // Off until the main window activates it, and then only when the
    // settings name a service.
    CreateActivityRecorder(ctx);
}
