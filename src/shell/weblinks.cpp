/*
 * Builds the web-site and download addresses from settings and opens addresses in the browser.
 */
#include "shell/weblinks.h"

#include "base/messages.h"
#include "base/settings.h"
#include "base/webbrowser.h"

#include <QDesktopServices>
#include <QUrl>

QString WebAddress()
{
    QString site = settings::WebSite.get();
    // Removes every trailing slash, so a value ending in two slashes loses both.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

QString DownloadAddress()
{
    QString server = settings::DownloadServer.get();
    if (!server.endsWith(QLatin1Char('/')))
        server += QLatin1Char('/');
    return server + QStringLiteral("04012017");
}

void OpenWebPage(const QString &address, TUserMessages &messages)
{
    const QUrl url = QUrl::fromUserInput(address);
    // An invalid address, no browser, or a failed open all give the same single error.
    if (!url.isValid() || !WebBrowserAvailable() || !QDesktopServices::openUrl(url))
        ShowError(messages, QStringLiteral("Unable to execute your web browser."));
}
