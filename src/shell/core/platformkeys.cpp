/*
 * Turns an unusable program settings key into an error raised before settings are touched.
 */
#include "shell/core/platformkeys.h"

#include "base/errors.h"

void CheckProgramSettingsOrThrow()
{
    if (!settings::ProgramKeyUsable())
        throw EMovaraError(QStringLiteral("Error reading system registry."));
}
