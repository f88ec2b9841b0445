// The yardstick for kvomvwin's start-up: a bare Qt window of the same shape
// (a main window, five menus of eight items, four tabs, a status bar) with
// the same probe (MOVARA_STARTUP_PROBE=1).
#include "shell/startupprobe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallStartupProbe();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    for (int m = 1; m <= 5; ++m) {
        QMenu *menu = window.menuBar()->addMenu(QStringLiteral("Menu &%1").arg(m));
        for (int i = 1; i <= 8; ++i)
            menu->addAction(QStringLiteral("Item %1.%2").arg(m).arg(i));
    }
    auto *tabs = new QTabWidget;
    for (int t = 1; t <= 4; ++t)
        tabs->addTab(new QLabel(QStringLiteral("Page %1").arg(t)), QStringLiteral("Tab %1").arg(t));
    window.setCentralWidget(tabs);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(641, 600);
    window.show();
    return app.exec();
}
