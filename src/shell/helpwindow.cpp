/*
 * Shows help pages from the application's resources in one reusable window. Each window reads the
 * help map once, and showTopic turns a context number into a page through that map. HelpWindow
 * keeps a single window and builds a new one after the previous one has been closed and deleted.
 */
#include "shell/helpwindow.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QTextStream>
#include <QVBoxLayout>

THelpWindow::THelpWindow(QWidget *parent)
    : QDialog(parent), map_(LoadMap())
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Movara Help"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(640, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // Relative links in the pages resolve inside the help resource folder, and external links open
    // in the desktop browser.
    browser_->setSearchPaths({QStringLiteral(":/help")});
    browser_->setOpenExternalLinks(true);
    layout->addWidget(browser_);
}

QMap<int, QString> THelpWindow::LoadMap()
{
    QMap<int, QString> map;
    QFile f(QStringLiteral(":/help/map.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return map;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A line such as "4005 about.html" maps 4005 to about.html; a line whose first word is not
        // a number, or which has no second word, is skipped.
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const int context = parts.value(0).toInt(&ok);
        if (ok && parts.size() >= 2)
            map.insert(context, parts.at(1));
    }
    return map;
}

void THelpWindow::showTopic(int context)
{
    QString page = map_.value(context);
    // An unknown context, or one whose page is missing from the resources, shows the contents page
    // and becomes the contents context.
    if (page.isEmpty() || !QFile::exists(QStringLiteral(":/help/") + page)) {
        context = ContentsContext();
        page = map_.value(context, QStringLiteral("contents.html"));
    }
    current_ = context;
    page_ = page;
    browser_->setSource(QUrl(QStringLiteral("qrc:/help/") + page));
    show();
    raise();
    activateWindow();
}

THelpWindow *HelpWindow()
{
    // The QPointer turns null when the window, deleted on close, goes away, so the next call
    // builds a fresh window parented to whichever window is active then.
    static QPointer<THelpWindow> window;
    if (!window) {
        window = new THelpWindow(QApplication::activeWindow());
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return window;
}

void ShowHelpTopic(int context)
{
    HelpWindow()->showTopic(context);
}
