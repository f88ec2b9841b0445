#include "shell/core/updatecheck.h"

#include "shell/core/platformkeys.h"
#include "updater/launch.h"

namespace updates {

QString StoredDisableUpdates()
{
    auto s = PlatformSettings();
    return ReadStringValue(*s, keys::DisableUpdates, QStringLiteral("false"));
}

QString ToggleCaption(const QString &disableUpdates)
{
    return disableUpdates == QLatin1String("false") ? QString::fromLatin1(DisableCaption)
                                                    : QString::fromLatin1(EnableCaption);
}

QString ToggleDisableUpdates()
{
    if (InstalledUpdater().isEmpty())
        return {};
    auto s = PlatformSettings();
    const bool nowDisabled = ReadStringValue(*s, keys::DisableUpdates, QStringLiteral("false")) == QLatin1String("false");
    s->setValue(keys::DisableUpdates, nowDisabled ? QStringLiteral("true") : QStringLiteral("false"));
    s->sync();
    return ToggleCaption(nowDisabled ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace updates
