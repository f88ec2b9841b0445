/*
 * Decides from the display option whether an area's country group shows.
 */
#include "areas/areaoptions.h"

bool AreaShownFor(TAreaDataOptions opt, bool us, bool canada)
{
    switch (opt) {
    case US_ONLY: return us;
    case US_CAN: return us || canada;
    case INT_ONLY: return !us && !canada;
    case ALL_AREAS: break;
    }
    return true;
}
