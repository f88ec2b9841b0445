#pragma once

#include <QString>
#include <functional>
#include <vector>

// The settings load and save hooks the program's units register at start.
// Load hooks run in registration order after the settings are opened; save
// hooks all run at close, and the program may close only when every one of
// them agreed.
class TSettingsHooks
{
public:
    using LoadHook = std::function<void()>;
    using SaveHook = std::function<bool()>;

    void addLoadHook(const QString &owner, LoadHook hook);
    void addSaveHook(const QString &owner, SaveHook hook);

    void runLoadHooks() const;
    // Runs every save hook, even after one refused; true when all agreed.
    bool runSaveHooks() const;

    QStringList loadHookOwners() const;

private:
    std::vector<std::pair<QString, LoadHook>> load_;
    std::vector<std::pair<QString, SaveHook>> save_;
};
