/*
 * Reads and flips the stored automatic update check setting and gives the menu caption for its
 * current state.
 */
#include "shell/core/updatecheck.h"

#include "base/settings.h"
#include "updater/launch.h"

namespace updates {

QString StoredDisableUpdates()
{
    return settings::DisableUpdates.get();
}

QString ToggleCaption(const QString &disableUpdates)
{
    return settings::AutoCheckOn(disableUpdates) ? QString::fromLatin1(DisableCaption)
                                                 : QString::fromLatin1(EnableCaption);
}

QString ToggleDisableUpdates(const QString &programDir)
{
    if (InstalledUpdater(programDir).isEmpty())
        return {};
    const bool nowOn = !settings::AutoCheckOn();
    settings::WriteAutoCheck(nowOn);
    // The caption comes from the value just written, read back from the store.
    return ToggleCaption(settings::DisableUpdates.get());
}

}  // namespace updates
