/*
 * Picks the message presenter: the context's own, else the area database's.
 */
#include "areas/ui/areadialogcontext.h"

#include "areas/areadatabase.h"

TUserMessages &TAreaDialogContext::Messages() const
{
    return messages ? *messages : raData->Messages();
}
