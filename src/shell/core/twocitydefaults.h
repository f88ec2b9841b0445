#pragma once

#include "shell/core/defaultarea.h"

class TRaData;

// The default base area's tests on the area database.
class TDefaultAreaRA : public TDefaultArea
{
public:
    explicit TDefaultAreaRA(TRaData &db) : db_(db) {}

    // Exact unless the name holds "AVERAGE"; then a prefix is enough.
    bool AreaOk(const QString &areaName) override;
    QString ExpandState(const QString &state) override;

private:
    TRaData &db_;
};

class TAppContext;

// The two-city unit's settings hooks: at load the default base area and its
// default destination; at save nothing to refuse.
void RegisterTwoCityHooks(TAppContext &app);
// The load hook's work, for a database already loaded.
void LoadTwoCityDefaults(TAppContext &app, TDefaultArea &defaults);
