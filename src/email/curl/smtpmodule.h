#pragma once

#include "email/smtptransfer.h"

#include <QObject>

// The mail module: sends a prepared message through libcurl (smtp:// with
// STARTTLS, smtps://), so the program itself does not link libcurl.
class TCurlSmtpPlugin : public QObject, public TSmtpModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TSmtpModule_iid)
    Q_INTERFACES(TSmtpModule)

public:
    TSmtpOutcome send(const TSmtpTransfer &transfer) override;
};
