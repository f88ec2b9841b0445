#pragma once

#include "areas/records.h"

// Whether an area of the United States (us), Canada (canada) or elsewhere
// shows under the display option; countries, states and cities share it.
bool AreaShownFor(TAreaDataOptions opt, bool us, bool canada);
