#include "online/proxyauth.h"
#include "online/proxydetect.h"
#include "online/proxysecret.h"
#include "online/proxysettings.h"
#include "online/ui/proxysetupform.h"
#include "common/recordingmessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// A keychain stand-in; "available" false behaves like a system without one.
class MemoryStore : public TSecretStore
{
public:
    explicit MemoryStore(bool available) : available_(available) {}
    std::optional<QString> read(const QString &key) override
    {
        if (!available_)
            return std::nullopt;
        return values.value(key);
    }
    bool write(const QString &key, const QString &secret) override
    {
        if (available_)
            values[key] = secret;
        return available_;
    }
    bool remove(const QString &key) override
    {
        values.remove(key);
        return available_;
    }
    static inline QHash<QString, QString> values;

private:
    bool available_;
};

// Runs fn on the next modal dialog as soon as it is up.
template <class Fn>
void onModalDialog(Fn fn)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto *form = qobject_cast<TProxySetupForm *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fn(form);
        }
    });
    timer->start();
}
}  // namespace

class TestProxy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void parseServerText_data();
    void parseServerText();
    void proxyUrl_data();
    void proxyUrl();
    void detectionOrder();
    void kdeSettings();
    void loadDetectsWhenNothingSaved();
    void okSavesAndIsReadBack();
    void lettersInPortReadBackAsZero();
    void noKeychainKeepsPasswordForRun();
    void incompleteProxyKeepsDialogOpen();
    void autoDetectFillsFields();
    void rejectedCredentialsAskAndRetry();
    void cancelMakesRequestFail();

private:
    QTemporaryDir config_;
    std::shared_ptr<TRecordingMessages> messages_;
    std::unique_ptr<TProxyConfig> proxy_;
    QString settingsFile() const { return config_.filePath(QStringLiteral("KVO/Platform.conf")); }
    void startProxy(QProcess &proxy, const QString &log, int &port);
};

void TestProxy::initTestCase()
{
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void TestProxy::init()
{
    QSettings(QStringLiteral("KVO"), QStringLiteral("Platform")).clear();
    QFile::remove(config_.filePath(QStringLiteral("kioslaverc")));
    qunsetenv("http_proxy");
    MemoryStore::values.clear();
    messages_ = std::make_shared<TRecordingMessages>();
    proxy_ = std::make_unique<TProxyConfig>(std::make_unique<MemoryStore>(true));
    proxy_->setMessages(*messages_);
    InstallProxyPrompt(*proxy_);
}

void TestProxy::parseServerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host:port") << "proxy1:8080" << "proxy1" << 8080;
    QTest::newRow("per scheme") << "http=proxy1:80;https=proxy2:443" << "proxy1" << 80;
    QTest::newRow("http not first") << "ftp=a:21;http=b:80" << "b" << 80;
    QTest::newRow("no port keeps text") << "http=proxy1" << "http=proxy1" << -1;
    QTest::newRow("port not a number") << "proxy1:abc" << "proxy1" << 0;
    QTest::newRow("empty") << "" << "" << -1;
}

void TestProxy::parseServerText()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QString gotHost;
    int gotPort = -1;  // an untouched port stays -1
    ParseProxyServerText(text, gotHost, gotPort);
    QCOMPARE(gotHost, host);
    QCOMPARE(gotPort, port);
}

void TestProxy::proxyUrl_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("server");
    QTest::newRow("url with credentials") << "http://user:secret@proxy.lan:3128/" << "proxy.lan:3128";
    QTest::newRow("bare") << "proxy.lan:8080" << "proxy.lan:8080";
    QTest::newRow("no port") << "http://proxy.lan" << "proxy.lan";
    QTest::newRow("empty") << "  " << "";
}

void TestProxy::proxyUrl()
{
    QFETCH(QString, value);
    QFETCH(QString, server);
    QCOMPARE(ProxyUrlToServerText(value), server);
}

void TestProxy::detectionOrder()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("HTTP_PROXY"), QStringLiteral("http://envproxy:3128"));
    TSystemProxySource desktop;
    desktop.enableKnown = true;
    desktop.enable = true;
    desktop.server = QStringLiteral("http=desk:80;https=desk2:443");
    TDetectedProxy found = DetectProxyFrom({EnvironmentProxySource(env), desktop});
    QCOMPARE(found.host, QStringLiteral("envproxy"));
    QCOMPARE(found.port, 3128);
    QVERIFY(found.enabled);

    found = DetectProxyFrom({EnvironmentProxySource(QProcessEnvironment()), desktop});
    QCOMPARE(found.host, QStringLiteral("desk"));
    QCOMPARE(found.port, 80);
}

void TestProxy::kdeSettings()
{
    QFile f(config_.filePath(QStringLiteral("kioslaverc")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Proxy Settings]\nProxyType=1\nhttpProxy=http://kdeproxy 8081\n");
    f.close();
    const TSystemProxySource src = DesktopProxySource(config_.path());
    QCOMPARE(src.server, QStringLiteral("kdeproxy:8081"));
    QVERIFY(src.enableKnown && src.enable);
}

void TestProxy::loadDetectsWhenNothingSaved()
{
    qputenv("http_proxy", "http://detected:8080");
    proxy_->Load();
    QCOMPARE(proxy_->settings().ProxyAddr, QStringLiteral("detected"));
    QCOMPARE(proxy_->settings().ProxyPort, 8080);
    QVERIFY(proxy_->settings().UseProxy);
    QVERIFY(!proxy_->settings().FromRegistry);
}

void TestProxy::okSavesAndIsReadBack()
{
    {
        TProxySetupForm form(*proxy_);
        form.show();
        form.UseProxyCB->setChecked(true);
        form.AddrEdit->setText(QStringLiteral("proxy.lan"));
        form.PortEdit->setText(QStringLiteral("3128"));
        form.UserEdit->setText(QStringLiteral("ann"));
        form.PassEdit->setText(QStringLiteral("s3cret-pw"));
        QTest::mouseClick(form.btnOk, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    qputenv("http_proxy", "http://detected:8080");  // saved settings win: no detection
    proxy_->settings() = TProxySettings();
    proxy_->Load();
    const TProxySettings &s = proxy_->settings();
    QCOMPARE(s.ProxyAddr, QStringLiteral("proxy.lan"));
    QCOMPARE(s.ProxyPort, 3128);
    QVERIFY(s.UseProxy);
    QCOMPARE(s.ProxyUser, QStringLiteral("ann"));
    QCOMPARE(s.ProxyPassword, QStringLiteral("s3cret-pw"));
    QVERIFY(s.FromRegistry);

    QFile f(settingsFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.readAll().contains("s3cret-pw"));
    QCOMPARE(MemoryStore::values.value(QStringLiteral("ProxyPassword")), QStringLiteral("s3cret-pw"));
}

void TestProxy::lettersInPortReadBackAsZero()
{
    TProxySetupForm form(*proxy_);
    form.UseProxyCB->setChecked(true);
    form.AddrEdit->setText(QStringLiteral("proxy.lan"));
    form.PortEdit->setText(QStringLiteral("80a"));
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    QCOMPARE(QSettings(QStringLiteral("KVO"), QStringLiteral("Platform")).value("ProxyPort").toString(),
             QStringLiteral("80a"));
    proxy_->Load();
    QCOMPARE(proxy_->settings().ProxyPort, 0);
}

void TestProxy::noKeychainKeepsPasswordForRun()
{
    proxy_ = std::make_unique<TProxyConfig>(std::make_unique<MemoryStore>(false));
    proxy_->setMessages(*messages_);
    TProxySettings s;
    s.UseProxy = true;
    s.ProxyAddr = QStringLiteral("proxy.lan");
    s.ProxyPort = 3128;
    s.ProxyUser = QStringLiteral("ann");
    s.ProxyPassword = QStringLiteral("for-this-run");
    proxy_->Save(s, QStringLiteral("3128"));
    QCOMPARE(proxy_->settings().ProxyPassword, QStringLiteral("for-this-run"));
    QFile f(settingsFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.readAll().contains("for-this-run"));

    // Next start: the user is known, the password is not.
    proxy_->settings() = TProxySettings();
    proxy_->Load();
    QCOMPARE(proxy_->settings().ProxyUser, QStringLiteral("ann"));
    QVERIFY(proxy_->settings().ProxyPassword.isEmpty());
    QVERIFY(!proxy_->settings().PasswordKnown);
}

void TestProxy::incompleteProxyKeepsDialogOpen()
{
    TProxySetupForm form(*proxy_);
    form.show();
    form.UseProxyCB->setChecked(true);
    form.AddrEdit->setText(QStringLiteral("proxy.lan"));
    form.PortEdit->clear();
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    QCOMPARE(messages_->shown, QStringList{QStringLiteral(
        "Proxy server address and proxy port required, or unselect \"Use a proxy server\".")});
    QVERIFY(form.isVisible());
    QVERIFY(!QSettings(QStringLiteral("KVO"), QStringLiteral("Platform")).contains("ProxyAddr"));

    form.UseProxyCB->setChecked(false);
    QVERIFY(!form.AddrEdit->isEnabled());
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

void TestProxy::autoDetectFillsFields()
{
    TProxySetupForm form(*proxy_);
    form.UserEdit->setText(QStringLiteral("x"));
    qputenv("http_proxy", "http://auto.lan:8888");
    QTest::mouseClick(form.DetectBtn, Qt::LeftButton);
    QCOMPARE(form.AddrEdit->text(), QStringLiteral("auto.lan"));
    QCOMPARE(form.PortEdit->text(), QStringLiteral("8888"));
    QVERIFY(form.UseProxyCB->isChecked());
    QVERIFY(form.UserEdit->text().isEmpty());

    qunsetenv("http_proxy");
    QTest::mouseClick(form.DetectBtn, Qt::LeftButton);
    QVERIFY(form.AddrEdit->text().isEmpty());
    QVERIFY(form.PortEdit->text().isEmpty());
    QVERIFY(!form.UseProxyCB->isChecked());
    QCOMPARE(messages_->shown, QStringList{QStringLiteral("Unable to detect a proxy server")});
}

void TestProxy::startProxy(QProcess &proxy, const QString &log, int &port)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY(!python.isEmpty());
    proxy.start(python, {qEnvironmentVariable("MOVARA_SOURCE_DIR") + QStringLiteral("/tests/online/fakeproxy.py"),
                         QStringLiteral("newuser:newpass"), log});
    QVERIFY(proxy.waitForStarted());
    while (!proxy.canReadLine())
        QVERIFY(proxy.waitForReadyRead());
    port = proxy.readLine().trimmed().toInt();
    QVERIFY(port > 0);
}

void TestProxy::rejectedCredentialsAskAndRetry()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("auth.log"));
    QProcess proxy;
    int port = 0;
    startProxy(proxy, log, port);

    TProxySettings s;
    s.UseProxy = true;
    s.ProxyAddr = QStringLiteral("127.0.0.1");
    s.ProxyPort = port;
    s.ProxyUser = QStringLiteral("olduser");
    s.ProxyPassword = QStringLiteral("oldpass");
    proxy_->Save(s, QString::number(port));

    QNetworkAccessManager manager;
    proxy_->Apply(manager);
    onModalDialog([](TProxySetupForm *form) {
        form->UserEdit->setText(QStringLiteral("newuser"));
        form->PassEdit->setText(QStringLiteral("newpass"));
        QTest::mouseClick(form->btnOk, Qt::LeftButton);
    });
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://updates.invalid/manifest.txt"))));
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(60000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("through proxy http://updates.invalid/manifest.txt"));
    QCOMPARE(messages_->shown,
             QStringList{QStringLiteral("The proxy server did not authenticate this user name and password")});
    QCOMPARE(proxy_->settings().ProxyUser, QStringLiteral("newuser"));
    QCOMPARE(proxy_->authorization().IdHttp(), &manager);
    reply->deleteLater();

    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> seen = f.readAll().split('\n');
    QVERIFY(seen.contains("Basic " + QByteArray("newuser:newpass").toBase64()));
    proxy.kill();
    proxy.waitForFinished();
}

void TestProxy::cancelMakesRequestFail()
{
    QTemporaryDir dir;
    QProcess proxy;
    int port = 0;
    startProxy(proxy, dir.filePath(QStringLiteral("auth.log")), port);
    TProxySettings s;
    s.UseProxy = true;
    s.ProxyAddr = QStringLiteral("127.0.0.1");
    s.ProxyPort = port;
    s.ProxyUser = QStringLiteral("olduser");
    s.ProxyPassword = QStringLiteral("oldpass");
    proxy_->Save(s, QString::number(port));

    QNetworkAccessManager manager;
    proxy_->Apply(manager);
    onModalDialog([](TProxySetupForm *form) { form->reject(); });
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://updates.invalid/x"))));
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(60000));
    QCOMPARE(reply->error(), QNetworkReply::ProxyAuthenticationRequiredError);
    reply->deleteLater();
    proxy.kill();
    proxy.waitForFinished();
}

QTEST_MAIN(TestProxy)
#include "tst_proxy.moc"
