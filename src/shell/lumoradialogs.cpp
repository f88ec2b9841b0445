/*
 * Connects the library search to the folder dialog. LocateLumoraLibrary tries the automatic
 * locator first, then asks the user and falls back to ChooseLumoraFolder. ChooseLumoraFolder
 * stores the accepted folder both in the context and through StoreLocation.
 */
#include "shell/lumoradialogs.h"

#include "shell/core/appcontext.h"
#include "shell/core/lumora.h"
#include "shell/finddirform.h"
#include "shell/weblinks.h"

QString ChooseLumoraFolder(QWidget *parent, TAppContext &ctx, const QStringList &names, const QString &startFolder)
{
    TFindDirectoryForm dlg(parent, &ctx.Messages());
    dlg.setup(QStringLiteral("Enter folder containing \"") + QString::fromLatin1(lumora::LibraryName) + QStringLiteral("\""),
              startFolder, DownloadAddress(), 35, [](const QString &folder, const QStringList &n) {
                  return lumora::FolderTest(folder, n, lumora::RequiredDate());
              },
              false, QStringLiteral("*.*"), names);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    // The folder is converted by FolderToStore before it is kept in the context and stored.
    const QString folder = lumora::FolderToStore(dlg.folder());
    ctx.lumoraLocation = folder;
    lumora::StoreLocation(folder);
    return folder;
}

QString LocateLumoraLibrary(QWidget *parent, TAppContext &ctx, const QStringList &names)
{
    const QString found = lumora::TLocator(ctx.programDir).locate(ctx.lumoraLocation, names, lumora::RequiredDate());
    if (!found.isEmpty()) {
        ctx.lumoraLocation = found;
        return found;
    }
    // The question defaults to Yes; any other answer returns an empty string without opening the
    // dialog.
    if (ctx.Messages().ask(lumora::NotFoundQuestion(lumora::RequiredDate()), false, TUserMessages::Answer::Yes)
        != TUserMessages::Answer::Yes)
        return {};
    return ChooseLumoraFolder(parent, ctx, names, ctx.programDir);
}
