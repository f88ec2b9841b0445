#include "areas/ui/areadialogcontext.h"

#include "areas/radata.h"

TUserMessages &TAreaDialogContext::Messages() const
{
    return messages ? *messages : raData->Messages();
}
