#pragma once

#include "screens/activity.h"

class TAppContext;
class TVentrixActivityRecorder;

// Hands the screens' usage values to the program's recorder.
class TRecorderSink : public TActivitySink
{
public:
    explicit TRecorderSink(TVentrixActivityRecorder &recorder) : recorder_(recorder) {}
    void PostActivity(const QString &screenName, const QString &name, const QString &value,
                      bool flushBuffer) override;

private:
    TVentrixActivityRecorder &recorder_;
};

// Creates the program's recorder, off until activated, with the screens'
// sink and the main window's flush.
void CreateActivityRecorder(TAppContext &ctx);
// Switches recording on when the settings name a service; otherwise every
// post keeps being dropped and nothing leaves the machine.
void ActivateActivityRecorder(TAppContext &ctx);
