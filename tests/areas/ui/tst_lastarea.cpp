// The last chosen areas of the area dialogs: written to the user's private
// temporary folder.
#include "areas/ui/inputcityform.h"
#include "common/cachehome.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestLastArea : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void lastChosenAreaStaysPrivate();

private:
    TTempCacheHome cache_;
    QString root() const { return cache_.PrivateTemp(); }
};

void TestLastArea::init()
{
    QVERIFY(cache_.Renew());
}

// The last chosen areas go to the private folder, never to the shared
// temporary folder, whatever lies there.
void TestLastArea::lastChosenAreaStaysPrivate()
{
    const QString shared = QDir::temp().filePath(QStringLiteral("kvocd.dat"));
    const QByteArray before = [&shared] {
        QFile f(shared);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("absent");
    }();
    WriteLastChosenArea(QString(), QStringLiteral("Toronto, Ontario"), true);
    QFile f(QDir(root()).filePath(QStringLiteral("kvocd.dat")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.size(), 104);
    QCOMPARE(bytes.mid(2, 17), QByteArray("\x10Toronto, Ontario"));
    QFile after(shared);
    QCOMPARE(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray("absent"), before);
}

QTEST_GUILESS_MAIN(TestLastArea)
#include "tst_lastarea.moc"
