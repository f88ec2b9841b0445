/*
 * Builds the usage recorder into the app context and wires the screens to it: the sink forwards
 * each post, and the flush callback reaches the same recorder.
 */
#include "shell/core/activitysink.h"

#include "online/activityrecorder.h"
#include "online/proxysettings.h"
#include "shell/core/appcontext.h"

void TRecorderSink::PostActivity(const QString &screenName, const QString &name, const QString &value,
                                 bool flushBuffer)
{
    recorder_.Post(screenName, name, value, flushBuffer);
}

void CreateActivityRecorder(TAppContext &ctx)
{
    ctx.activityRecorder = std::make_unique<TVentrixActivityRecorder>(true);
    // The sink holds the recorder by reference; the context declares the recorder before the sink,
    // so the sink is destroyed first.
    ctx.activity = std::make_unique<TRecorderSink>(*ctx.activityRecorder);
    TVentrixActivityRecorder *recorder = ctx.activityRecorder.get();
    ctx.flushActivity = [recorder] { recorder->FlushBuffer(); };
}

void ActivateActivityRecorder(TAppContext &ctx)
{
    // Does nothing before CreateActivityRecorder has run; the proxy pointer may be null.
    if (ctx.activityRecorder)
        ctx.activityRecorder->Activate(ActivityServiceFromSettings(), ctx.proxy.get());
}
