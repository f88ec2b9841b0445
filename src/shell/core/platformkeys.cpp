#include "shell/core/platformkeys.h"

#include "base/errors.h"

std::unique_ptr<QSettings> ProgramSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, keys::Organisation, keys::Program);
}

std::unique_ptr<QSettings> PlatformSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, keys::Organisation, keys::Platform);
}

std::unique_ptr<QSettings> MachinePlatformSettings()
{
    return std::make_unique<QSettings>(QSettings::SystemScope, keys::Organisation, keys::Platform);
}

std::unique_ptr<QSettings> OpenProgramSettingsOrThrow()
{
    auto s = ProgramSettings();
    if (s->status() != QSettings::NoError)
        throw EMovaraError(QStringLiteral("Error reading system registry."));
    return s;
}

QString ReadStringValue(const QSettings &s, const QString &name, const QString &def)
{
    const QVariant v = s.value(name);
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return def;
    return v.toString();
}
