#pragma once

#include <QDialog>
#include <QMap>

class QTextBrowser;

// The program's help: pages chosen by context number, shown in a window of
// the program's own. A context without a page shows the contents page.
class THelpWindow : public QDialog
{
    Q_OBJECT

public:
    explicit THelpWindow(QWidget *parent = nullptr);

    void showTopic(int context);
    int currentContext() const { return current_; }
    QString currentPage() const { return page_; }
    QTextBrowser *browser() const { return browser_; }

    // Context number -> page file, from the help map.
    static QMap<int, QString> LoadMap();
    static int ContentsContext() { return 10000; }

private:
    QTextBrowser *browser_ = nullptr;
    QMap<int, QString> map_;
    int current_ = 0;
    QString page_;
};

// Shows a help topic in the program's help window.
void ShowHelpTopic(int context);
THelpWindow *HelpWindow();
