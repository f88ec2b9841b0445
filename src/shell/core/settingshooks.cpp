/*
 * Keeps the load and save hooks in registration order, each tagged with its owner's name, and runs
 * them on demand.
 */
#include "shell/core/settingshooks.h"

#include <QStringList>

void TSettingsHooks::addLoadHook(const QString &owner, LoadHook hook)
{
    load_.emplace_back(owner, std::move(hook));
}

void TSettingsHooks::addSaveHook(const QString &owner, SaveHook hook)
{
    save_.emplace_back(owner, std::move(hook));
}

void TSettingsHooks::runLoadHooks() const
{
    for (const auto &h : load_)
        h.second();
}

bool TSettingsHooks::runSaveHooks() const
{
    bool all = true;
    for (const auto &h : save_)
        all = h.second() && all;
    return all;
}

QStringList TSettingsHooks::loadHookOwners() const
{
    QStringList owners;
    for (const auto &h : load_)
        owners << h.first;
    return owners;
}
