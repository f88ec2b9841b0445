/*
 * Groups the shell's helpers: a write test on the program folder, start-up message texts, English
 * long dates, the web and download addresses built from settings, and opening a browser. It also
 * repeats the message box and screen helpers, and adds two library lookups. LocateLumoraLibrary
 * tries the locator first and falls back to ChooseLumoraFolder. ChooseLumoraFolder records an
 * accepted folder both in the context and in persistent storage. Failures reach the user through
 * TUserMessages.
 */
#include "shell/shellutils.h"

#include "base/webbrowser.h"

#include "shell/core/appcontext.h"
#include "shell/core/lumora.h"
#include "shell/core/platformkeys.h"
#include "shell/finddirform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <cmath>

bool ProgramFolderPermissionTest(const QString &programDir, TUserMessages *tellUser)
{
    // A folder that is missing entirely is not tested and counts as a pass.
    if (!QDir(programDir).exists())
        return true;
    QFile f(QDir(programDir).filePath(QStringLiteral("_test_.@@@")));
    // Opening in ReadWrite mode creates the file. The comma operator closes it before remove, and
    // ok reflects both the open and the removal.
    const bool ok = f.open(QIODevice::ReadWrite) && (f.close(), f.remove());
    // With a null tellUser the failure is only returned.
    if (!ok && tellUser)
        ShowError(*tellUser, FolderPermissionMessage(programDir));
    return ok;
}

QString FolderPermissionMessage(const QString &programDir)
{
    return QStringLiteral("Movara needs write access to its data folder %1, where it keeps your settings, averages "
                          "and reports.\n\nAsk your administrator to let your user write to that folder, or start "
                          "Movara with a data folder of your own (the MOVARA_HOME environment variable). Movara "
                          "will now close.")
        .arg(QDir::toNativeSeparators(programDir));
}

QString LowResolutionMessage()
{
    return QStringLiteral("The Movara was designed to run on computer monitors with resolutions of 800x600 or higher.  "
                          "At lower resolutions, certain screens may not be entirely visible.")
           + QStringLiteral("\n\n")
           + QStringLiteral("To change the resolution, right-click the desktop, choose Properties, then Settings, "
                            "and change the \"Screen Area\" box.")
           + QStringLiteral("\n\n") + QStringLiteral("The higher the resolution, the more data that can be displayed on a single screen.");
}

QString LongDate(const QDate &date, bool twoDigitDay)
{
    if (!date.isValid())
        return {};
    // The English locale keeps month names the same on every system. "MMMM d" gives "April 1" and
    // "MMMM dd" gives "April 01". An invalid date answers empty.
    return QLocale(QLocale::English).toString(date, twoDigitDay ? QStringLiteral("MMMM dd, yyyy") : QStringLiteral("MMMM d, yyyy"));
}

QString WebAddress()
{
    QString site = settings::WebSite(QStringLiteral("https://www.movara.example"));
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

QString DownloadAddress()
{
    QString server = settings::DownloadServer(QStringLiteral("https://download.movara.example/"));
    if (!server.endsWith(QLatin1Char('/')))
        server += QLatin1Char('/');
    return server + QStringLiteral("04012017");
}

void OpenWebPage(const QString &address, TUserMessages &messages)
{
    const QUrl url = QUrl::fromUserInput(address);
    // fromUserInput turns a bare host such as "example.org" into a full URL. The checks stop at
    // the first failure, so the browser is not launched when the URL is invalid or no browser is
    // available, and each failure shows the same error.
    if (!url.isValid() || !WebBrowserAvailable() || !QDesktopServices::openUrl(url))
        ShowError(messages, QStringLiteral("Unable to execute your web browser."));
}

QMessageBox::StandardButton MessageDlg(QWidget *parent, const QString &caption, const QString &text,
                                       QMessageBox::Icon icon, int helpContext,
                                       QMessageBox::StandardButton defaultButton,
                                       QMessageBox::StandardButtons buttons)
{
    // An empty caption falls back to the application name.
    QMessageBox box(icon, caption.isEmpty() ? QApplication::applicationName() : caption, text, buttons, parent);
    box.setProperty("helpContext", helpContext);
    box.setDefaultButton(defaultButton);
    // Focus is set only when defaultButton is one of buttons.
    if (QAbstractButton *b = box.button(defaultButton))
        b->setFocus();
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int PixelScale(int pixels)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInch() : 96.0;
    // At 144 dpi, 10 pixels become 15; without a primary screen the count stays the same.
    return static_cast<int>(std::lround(pixels * dpi / 96.0));
}

QPixmap FormImage(QWidget *form)
{
    QScreen *s = form->screen();
    if (s && form->windowHandle()) {
        const QRect frame = form->frameGeometry();
        // Window id 0 grabs the screen area under the frame rectangle, title bar included.
        QPixmap shot = s->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        if (!shot.isNull())
            return shot;
    }
    // With no screen, no native window or an empty grab, only the widget's client area is
    // rendered.
    return form->grab();
}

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
    // The folder is normalised before it is kept. The context copy serves the rest of this run,
    // and StoreLocation keeps it for later runs.
    const QString folder = lumora::FolderToStore(dlg.folder());
    ctx.lumoraLocation = folder;
    lumora::StoreLocation(folder);
    return folder;
}

QString LocateLumoraLibrary(QWidget *parent, TAppContext &ctx, const QStringList &names)
{
    // The search starts from the remembered location and the program folder. A hit is kept in the
    // context only and is not stored.
    const QString found = lumora::TLocator(ctx.programDir).locate(ctx.lumoraLocation, names, lumora::RequiredDate());
    if (!found.isEmpty()) {
        ctx.lumoraLocation = found;
        return found;
    }
    // The question defaults to Yes. Any other answer, including a closed box, gives up with an
    // empty result.
    if (ctx.Messages().ask(lumora::NotFoundQuestion(lumora::RequiredDate()), false, TUserMessages::Answer::Yes)
        != TUserMessages::Answer::Yes)
        return {};
    // The manual search opens at the program folder.
    return ChooseLumoraFolder(parent, ctx, names, ctx.programDir);
}

void TMessageBoxPresenter::show(Kind kind, const QString &text)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == Kind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == Kind::Error)
        icon = QMessageBox::Critical;
    // Information is the icon for any other kind.
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

TUserMessages::Answer TMessageBoxPresenter::ask(const QString &text, bool withCancel, Answer defaultAnswer)
{
    auto toButton = [](Answer a) {
        switch (a) {
        case Answer::Yes: return QMessageBox::Yes;
        case Answer::No: return QMessageBox::No;
        case Answer::Cancel: return QMessageBox::Cancel;
        case Answer::Ok: return QMessageBox::Ok;
        }
        // Only a value outside the four answers gets here.
        return QMessageBox::Yes;
    };
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    const auto r = MessageDlg(QApplication::activeWindow(), QString(), text, QMessageBox::Question, 0,
                              toButton(defaultAnswer), buttons);
    switch (r) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    // Anything else, Cancel included, becomes Cancel.
    default: return Answer::Cancel;
    }
}
