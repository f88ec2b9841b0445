/*
 * Decides which products to offer and records the user's choice in the shared TUpdaterContext.
 * PrepareUpdate runs first. It checks that the folder is writable, then fetches and reads the
 * manifest into context.infos, and unless win2 was given it lets DecideOffered set Updateable from
 * the command line and the installed versions. MarkSelection later turns the download window's
 * choice into Checked flags and featureList. Start-up messages go through verboseMessage, which
 * shows them only when the command line set verbose.
 */
#include "updater/selection.h"

#include "base/fileutil.h"
#include "base/messages.h"
#include "base/progdir.h"
#include "base/settings.h"
#include "base/tempfolder.h"
#include "updater/manifest.h"
#include "updater/transfer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
void verboseMessage(TUpdaterContext &context, const QString &text)
{
    if (context.commandLine.verbose)
        ShowInformation(context.Messages(), text);
}
}  // namespace

QString ProductFolder(int number)
{
    return settings::ProductFolder(Product(number).dirValue);
}

TUpdaterOptions OptionsFromSettings()
{
    TUpdaterOptions options;
    options.server = QUrl(IncludeTrailingSlash(settings::UpdateServer.get()));
    options.allowInsecureHttp = settings::AllowInsecureHttp.get();
    return options;
}

QString InstalledProgram(const QString &folder, const QString &appName)
{
    // A missing folder or name is never searched.
    if (folder.isEmpty() || appName.isEmpty())
        return {};
    QStringList names = {appName};
    // For "kvotswin.exe" it tries "kvotswin.exe" and then "kvotswin"; chopped(4) removes the
    // ".exe".
    if (appName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        names.append(appName.chopped(4));
    for (const QString &name : names) {
        const QString path = FindPathCaseInsensitive(folder, name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString MakeStagingFolder(QString *error)
{
    // On failure PrivateTempFolder has already filled *error, so this returns empty without adding
    // a reason.
    const QString root = PrivateTempFolder(error);
    if (root.isEmpty())
        return {};
    const QString prefix = QStringLiteral("staging-");
    // A staging folder stays while an installer left running may use it.
    const QDateTime stale = QDateTime::currentDateTime().addDays(-1);
    const QFileInfoList earlier = QDir(root).entryInfoList({prefix + QLatin1Char('*')},
                                                          QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    // Old folders are cleared before this run's folder is made, so the new one is never removed
    // here.
    for (const QFileInfo &info : earlier)
        if (info.lastModified() < stale)
            QDir(info.filePath()).removeRecursively();
    return MakePrivateSubfolder(prefix, error);
}

void DecideOffered(TUpdaterContext &context)
{
    const TCommandLine &cl = context.commandLine;
    // Updateable is reset first, so an earlier decision never carries over.
    for (int n = 1; n <= kProductCount; ++n) {
        TUpdateInfo &info = context.infos[n - 1];
        info.Updateable = false;
        // A forced product (/a or its command code) is offered even when its record is empty or it
        // is not installed.
        if (cl.all || cl.forcedCodes.contains(Product(n).commandCode)) {
            info.Updateable = true;
            continue;
        }
        // An empty record (a manifest of the wrong length) offers nothing.
        if (info.AppName.isEmpty())
            continue;
        const QString folder = ProductFolder(n);
        if (folder.isEmpty())
            continue;
        const QString program = InstalledProgram(folder, info.AppName);
        if (program.isEmpty())
            info.Updateable = n != kLumora;
        else
            info.Updateable = CompareVersions(FileVersionText(program), info.AppVer) < 0;
    }
    // The check date is written even when nothing is offered.
    settings::WriteLastCheck(QDate::currentDate());
}

TStartOutcome PrepareUpdate(TUpdaterContext &context, QNetworkAccessManager &manager, const QLocale &locale)
{
    // The folder is tested before any network use, so a read-only location fails fast.
    if (!CanCreateFilesIn(context.folder)) {
        verboseMessage(context, QStringLiteral("KVO's Update Program cannot be run from a read-only location."));
        return TStartOutcome::ReadOnlyFolder;
    }
    QByteArray text;
    const QUrl url = context.options.server.resolved(QUrl(QString::fromLatin1(kManifestName)));
    // A failed fetch and an unusable manifest give the same outcome. A manifest of the wrong
    // length still counts as read and carries on with empty records.
    if (TTransfer::fetch(manager, context.options, url, text) != TTransfer::Result::Ok
        || !ReadManifest(text, context.folder, locale, context.infos)) {
        verboseMessage(context,
                       QStringLiteral("A connection to KVO's server could not be established. Please try again later."));
        return TStartOutcome::NoConnection;
    }
    // In win2 mode nothing is decided here; the products come from the numbers MarkSelection
    // reads.
    if (context.commandLine.win2)
        return TStartOutcome::ShowWindow;
    DecideOffered(context);
    for (const TUpdateInfo &info : context.infos)
        if (info.Updateable)
            return TStartOutcome::ShowWindow;
    verboseMessage(context, QStringLiteral("No updates were found. All Ventrixs are current."));
    return TStartOutcome::NoUpdates;
}

void MarkSelection(TUpdaterContext &context, const QList<int> &checkedNumbers)
{
    const TCommandLine &cl = context.commandLine;
    for (TUpdateInfo &info : context.infos)
        info.Checked = false;
    // "win2" alone falls to the window's list. With args "win2 x 9", "x" checks product 1 and 9 is
    // out of range and ignored.
    if (cl.win2 && cl.args.size() >= 2) {
        // Products named by number after "win2"; a non-number counts as 1.
        for (int i = 1; i < cl.args.size(); ++i) {
            bool ok = false;
            int n = cl.args[i].trimmed().toInt(&ok);
            if (!ok)
                n = 1;
            if (n >= 1 && n <= kProductCount)
                context.infos[n - 1].Checked = true;
        }
    } else {
        for (int n : checkedNumbers)
            if (n >= 1 && n <= kProductCount)
                context.infos[n - 1].Checked = true;
    }
    context.featureList.clear();
    // If products 1, 3 and 7 are checked, 1 and 3 are unchecked and featureList becomes folder1 +
    // "," + folder3 + "," + "LM". Each entry is that record's folder field.
    if (context.infos[kLumora - 1].Checked) {
        for (int n = 1; n < kLumora; ++n) {
            if (context.infos[n - 1].Checked) {
                context.infos[n - 1].Checked = false;
                context.featureList += context.infos[n - 1].folder + QLatin1Char(',');
            }
        }
        context.featureList += QLatin1String("LM");
    }
}
