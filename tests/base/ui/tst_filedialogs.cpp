// Every file dialog starts in the folder the user chose last, kept in the
// settings; before any choice, or once that folder is gone, in Documents.
#include "base/settings.h"
#include "base/ui/filedialogs.h"
#include "common/widgettest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class TestFileDialogs : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        // A home of the test's own: its Documents folder and its settings.
        static QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        QDir(home.path()).mkpath(QStringLiteral("Documents"));
    }

private:
    QTemporaryDir tmp_;

    // Opens the dialog of the kind, notes where it started and picks the
    // file "chosen.mvt" (or the folder itself) in folder.
    QString askIn(const QString &kind, const QString &folder, QString *started)
    {
        WhenModalUp("QFileDialog", [=](QWidget *w) {
            auto *dlg = static_cast<QFileDialog *>(w);
            *started = QDir(dlg->directory()).absolutePath();
            // Typed as the user would; a dialog without the field closes
            // with nothing chosen, which the caller's checks then report.
            if (auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(kind == QLatin1String("folder") ? folder : QDir(folder).filePath(QStringLiteral("chosen.mvt")));
            static_cast<QDialog *>(dlg)->done(QDialog::Accepted);
        });
        const TFileDialogRequest request{QStringLiteral("Pick"), {QStringLiteral("Table (*.mvt)")}, QStringLiteral("mvt"), {}};
        if (kind == QLatin1String("open"))
            return AskFileToOpen(nullptr, request);
        if (kind == QLatin1String("save"))
            return AskFileToSave(nullptr, request);
        return AskFolder(nullptr, QStringLiteral("Pick"));
    }

private slots:
    void startsInTheFolderUsedLast_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open a file") << "open";
        QTest::newRow("save a file") << "save";
        QTest::newRow("choose a folder") << "folder";
    }
    void startsInTheFolderUsedLast()
    {
        QFETCH(QString, kind);
        settings::LastFolder.remove();
        const QString documents = QDir(QDir::homePath()).filePath(QStringLiteral("Documents"));
        const QString first = tmp_.filePath(kind + QStringLiteral("-first"));
        const QString second = tmp_.filePath(kind + QStringLiteral("-second"));
        for (const QString &folder : {first, second}) {
            QVERIFY(QDir().mkpath(folder));
            QFile f(QDir(folder).filePath(QStringLiteral("chosen.mvt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        QString started;
        const QString chosen = askIn(kind, first, &started);
        QCOMPARE(started, documents);
        QCOMPARE(QFileInfo(chosen).absoluteFilePath(),
                 kind == QLatin1String("folder") ? first : QDir(first).filePath(QStringLiteral("chosen.mvt")));
        askIn(kind, second, &started);
        QCOMPARE(started, first);
        // The folder used last is gone: Documents again.
        QVERIFY(QDir(second).removeRecursively());
        askIn(kind, first, &started);
        QCOMPARE(started, documents);
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
