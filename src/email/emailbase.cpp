/*
 * Keeps the attachment list, adding only paths of existing regular files.
 */
#include "email/emailbase.h"

#include <QFileInfo>

int TEmailBaseObject::AddAttachment(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return 0;
    Attachments.append(path);
    return int(Attachments.size());
}
