#pragma once

// The program's settings live in the settings module (base/settings.h);
// this adds the start-up rule for an unusable program key.
#include "base/settings.h"

// Throws EMovaraError("Error reading system registry.") when the program key
// cannot be read or written.
void CheckProgramSettingsOrThrow();
