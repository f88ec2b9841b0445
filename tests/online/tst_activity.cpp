// Usage recording: the buffer's rules, the SOAP call as a local service
// receives it, slow and failing services, and a program with no service set.
#include "base/settings.h"
#include "online/activityrecorder.h"
#include "online/activityservice.h"
#include "common/localhttp.h"
#include "online/proxysettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {
class NoSecrets : public TSecretStore
{
public:
    std::optional<QString> read(const QString &) override { return QString(); }
    bool write(const QString &, const QString &) override { return true; }
    bool remove(const QString &) override { return true; }
};

constexpr char Ns[] = "https://services.test.example/activity/";
constexpr char Screen[] = "Two City Comparison";

// What the service read out of one request.
struct Received
{
    QString contentType;
    QString envelopeNs;
    QString operationNs;
    QString code;
    QString screen;
    QDateTime when;
    QStringList parameters;
    QString authorizationId;
    bool wellFormed = false;
};

Received Parse(const TLocalHttp::Request &r)
{
    Received got;
    got.contentType = QString::fromUtf8(r.headers.value("content-type"));
    QXmlStreamReader x(r.body);
    QStringList path;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            path << x.name().toString();
            const QString at = path.join(QLatin1Char('/'));
            if (at == QLatin1String("Envelope"))
                got.envelopeNs = x.namespaceUri().toString();
            else if (at == QLatin1String("Envelope/Body/SaveVentrixActivity"))
                got.operationNs = x.namespaceUri().toString();
            else if (x.namespaceUri() != QLatin1String(Ns))
                continue;
            else if (at == QLatin1String("Envelope/Body/SaveVentrixActivity/ventrixActivity/VentrixCode"))
                got.code = x.readElementText(), path.removeLast();
            else if (at == QLatin1String("Envelope/Body/SaveVentrixActivity/ventrixActivity/ScreenName"))
                got.screen = x.readElementText(), path.removeLast();
            else if (at == QLatin1String("Envelope/Body/SaveVentrixActivity/ventrixActivity/UsageDateTime"))
                got.when = QDateTime::fromString(x.readElementText(), Qt::ISODateWithMs), path.removeLast();
            else if (at == QLatin1String("Envelope/Body/SaveVentrixActivity/ventrixActivity/Parameters/string"))
                got.parameters << x.readElementText(), path.removeLast();
            else if (at == QLatin1String("Envelope/Body/SaveVentrixActivity/authorizationId"))
                got.authorizationId = x.readElementText(), path.removeLast();
        } else if (x.isEndElement()) {
            path.removeLast();
        }
    }
    got.wellFormed = !x.hasError();
    return got;
}
}  // namespace

class TestActivity : public QObject
{
    Q_OBJECT

    TActivityService Service(const TLocalHttp &http, int timeoutMs = 300) const
    {
        TActivityService s;
        s.address = QUrl(http.base() + QStringLiteral("/ventrixactivity1g/default.asmx"));
        s.nameSpace = QString::fromLatin1(Ns);
        s.authorizationId = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
        s.timeoutMs = timeoutMs;
        return s;
    }

private slots:
    void initTestCase()
    {
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    void numbersAreRoundedHalvesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.6") << 12.6 << "13";
        QTest::newRow("12.5") << 12.5 << "12";
        QTest::newRow("13.5") << 13.5 << "14";
        QTest::newRow("-2.5") << -2.5 << "-2";
        QTest::newRow("-0.4") << -0.4 << "0";
        QTest::newRow("large") << 12345678.9 << "12345679";
    }
    void numbersAreRoundedHalvesToEven()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(TVentrixActivityRecorder::NumberText(value), text);
    }

    void serviceAddress_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("url");
        QTest::newRow("not set") << "" << "";
        QTest::newRow("bare host") << "services.example.com" << "https://services.example.com/ventrixactivity1g/default.asmx";
        QTest::newRow("https path kept") << "https://h.example/a/svc.asmx" << "https://h.example/a/svc.asmx";
        QTest::newRow("plain http outside") << "http://services.example.com" << "";
        QTest::newRow("plain http loopback") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/ventrixactivity1g/default.asmx";
        QTest::newRow("plain http localhost") << "http://localhost/x" << "http://localhost/x";
        QTest::newRow("credentials in address") << "https://u:p@h.example" << "";
        QTest::newRow("other scheme") << "ftp://h.example" << "";
    }
    void serviceAddress()
    {
        QFETCH(QString, setting);
        QFETCH(QString, url);
        QCOMPARE(ActivityServiceUrl(setting).toString(), url);
    }

    // The defaults leave recording off; every value is a setting.
    void serviceFromSettings()
    {
        QVERIFY(ActivityServiceFromSettings().address.isEmpty());
        {
            auto s = ProgramSettings();
            s->setValue(QLatin1String(keys::ActivityServer), QStringLiteral("https://svc.example"));
            s->setValue(QLatin1String(keys::ActivityNamespace), QString::fromLatin1(Ns));
            s->setValue(QLatin1String(keys::ActivityAuthorizationId), QStringLiteral("not-a-guid"));
        }
        const TActivityService s = ActivityServiceFromSettings();
        QCOMPARE(s.address.toString(), QStringLiteral("https://svc.example/ventrixactivity1g/default.asmx"));
        QCOMPARE(s.nameSpace, QString::fromLatin1(Ns));
        QCOMPARE(s.authorizationId, QString::fromLatin1(activity::DefaultAuthorizationId));
        QVERIFY(IsAuthorizationId(s.authorizationId));
        ProgramSettings()->remove(QLatin1String(keys::ActivityServer));
    }

    // Without a service nothing is kept, nothing started, nothing sent.
    void nothingSentWithoutService()
    {
        TLocalHttp http;
        TVentrixActivityRecorder recorder;
        recorder.Activate(ActivityServiceFromSettings());
        QVERIFY(!recorder.Activated());
        recorder.Post(QString::fromLatin1(Screen), QStringLiteral("SalaryLevel"), 60000, true);
        recorder.FlushBuffer();
        QVERIFY(recorder.Buffered().isEmpty());
        QCOMPARE(recorder.CallCount(), 0);
        QVERIFY(http.requests.isEmpty());
    }

    // One call: the envelope as the service reads it.
    void envelopeReachesService()
    {
        TLocalHttp http;
        TVentrixActivityRecorder recorder;
        recorder.Activate(Service(http));
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        recorder.Post(QString::fromLatin1(Screen), QStringLiteral("BaseCity"), "Denver, CO <&>", false);
        recorder.Post(QString::fromLatin1(Screen), QStringLiteral("BaseCityId"), 1234, false);
        recorder.Post(QString::fromLatin1(Screen), QStringLiteral("Moved"), QDate(2026, 3, 4), false);
        recorder.Post(QString::fromLatin1(Screen), QStringLiteral("AutoValue"), 12.6L, true);
        QTRY_COMPARE(http.requests.size(), 1);
        const TLocalHttp::Request &r = http.requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/ventrixactivity1g/default.asmx"));
        const Received got = Parse(r);
        QVERIFY(got.wellFormed);
        QCOMPARE(got.contentType, QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1SaveVentrixActivity\"")
                                      .arg(QString::fromLatin1(Ns)));
        QCOMPARE(got.envelopeNs, QStringLiteral("http://www.w3.org/2003/05/soap-envelope"));
        QCOMPARE(got.operationNs, QString::fromLatin1(Ns));
        QCOMPARE(got.code, QStringLiteral("KvomvWin"));
        QCOMPARE(got.screen, QString::fromLatin1(Screen));
        QVERIFY(got.when.isValid() && got.when >= before);
        QCOMPARE(got.parameters, QStringList({"AutoValue=13", "BaseCity=Denver, CO <&>", "BaseCityId=1234",
                                              "Moved=03/04/2026"}));
        QCOMPARE(got.authorizationId, QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
    }

    // One entry per name; sorted when asked, else in posting order.
    void bufferRules_data()
    {
        QTest::addColumn<bool>("sort");
        QTest::addColumn<QStringList>("posts");  // name=value
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("posted twice") << true << QStringList{"SalaryLevel=50000", "SalaryLevel=60000"}
                                      << QStringList{"SalaryLevel=60000"};
        QTest::newRow("name case") << true << QStringList{"SalaryLevel=50000", "salarylevel=70000"}
                                   << QStringList{"salarylevel=70000"};
        QTest::newRow("prefix is another name") << true << QStringList{"Salary=1", "SalaryLevel=2"}
                                                << QStringList{"Salary=1", "SalaryLevel=2"};
        QTest::newRow("sorted by whole text") << true << QStringList{"b=1", "RentOwn=Own", "a=2", "A=1x"}
                                              << QStringList{"A=1x", "b=1", "RentOwn=Own"};
        QTest::newRow("unsorted") << false << QStringList{"b=1", "RentOwn=Own", "a=2"}
                                  << QStringList{"b=1", "RentOwn=Own", "a=2"};
    }
    void bufferRules()
    {
        QFETCH(bool, sort);
        QFETCH(QStringList, posts);
        QFETCH(QStringList, sent);
        TLocalHttp http;
        TVentrixActivityRecorder recorder(sort);
        recorder.Activate(Service(http));
        for (const QString &p : posts)
            recorder.Post(QString::fromLatin1(Screen), p.section('=', 0, 0), p.section('=', 1), false);
        recorder.FlushBuffer();
        QTRY_COMPARE(http.requests.size(), 1);
        QCOMPARE(Parse(http.requests.first()).parameters, sent);
    }

    // Flushing an empty buffer makes no call: the next call carries only
    // what was posted after it.
    void emptyFlushSendsNothing()
    {
        TLocalHttp http;
        TVentrixActivityRecorder recorder;
        recorder.Activate(Service(http));
        recorder.FlushBuffer();
        recorder.Post(QString::fromLatin1(Screen), QStringLiteral("First"), 1, true);
        QTRY_COMPARE(http.requests.size(), 1);
        recorder.FlushBuffer();  // wakes nothing: the buffer was sent
        recorder.Post(QString::fromLatin1(Screen), QStringLiteral("Marker"), 2, true);
        QTRY_COMPARE(http.requests.size(), 2);
        QCOMPARE(Parse(http.requests.at(1)).parameters, QStringList{"Marker=2"});
        QCOMPARE(recorder.CallCount(), 2);
    }

    // While the service hangs or fails, posting goes on; the failed call's
    // entries are lost and the next flush sends only the newer ones.
    void slowOrFailingService_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("hangs") << int(TLocalHttp::Mode::Hang);
        QTest::newRow("answers 500") << int(TLocalHttp::Mode::Fail);
    }
    void slowOrFailingService()
    {
        QFETCH(int, mode);
        TLocalHttp http;
        http.mode = TLocalHttp::Mode(mode);
        TVentrixActivityRecorder recorder;
        recorder.Activate(Service(http));
        recorder.Post(QString::fromLatin1(Screen), QStringLiteral("SalaryLevel"), 50000, true);
        QTRY_COMPARE(http.requests.size(), 1);
        // The call is under way (or just failed): posts go straight into the buffer.
        recorder.Post(QString::fromLatin1(Screen), QStringLiteral("RentOwn"), "Rent", false);
        QCOMPARE(recorder.Buffered(), QStringList{"RentOwn=Rent"});
        http.mode = TLocalHttp::Mode::Answer;
        recorder.FlushBuffer();
        QTRY_COMPARE(http.requests.size(), 2);
        QCOMPARE(Parse(http.requests.at(1)).parameters, QStringList{"RentOwn=Rent"});
    }

    // The call goes through the program's proxy settings: the proxy is asked
    // to open a tunnel to the service (which then fails, silently).
    void callGoesThroughProxy()
    {
        TLocalHttp proxy;
        TProxyConfig config(std::make_unique<NoSecrets>());
        config.settings().UseProxy = true;
        config.settings().ProxyAddr = QStringLiteral("127.0.0.1");
        config.settings().ProxyPort = QUrl(proxy.base()).port();
        TActivityService service;
        service.address = ActivityServiceUrl(QStringLiteral("activity.test.example"));
        service.nameSpace = QString::fromLatin1(Ns);
        service.timeoutMs = 2000;
        TVentrixActivityRecorder recorder;
        recorder.Activate(service, &config);
        recorder.Post(QString::fromLatin1(Screen), QStringLiteral("SalaryLevel"), 50000, true);
        QTRY_COMPARE(proxy.requests.size(), 1);
        QCOMPARE(proxy.requests.first().method, QByteArray("CONNECT"));
        QCOMPARE(proxy.requests.first().path, QByteArray("activity.test.example:443"));
    }

    // Ending the program cuts a hanging call short instead of waiting on it.
    void endingWithHangingCall()
    {
        TLocalHttp http;
        http.mode = TLocalHttp::Mode::Hang;
        auto recorder = std::make_unique<TVentrixActivityRecorder>();
        recorder->Activate(Service(http, 600000));
        recorder->Post(QString::fromLatin1(Screen), QStringLiteral("SalaryLevel"), 50000, true);
        QTRY_COMPARE(http.requests.size(), 1);
        recorder->Post(QString::fromLatin1(Screen), QStringLiteral("RentOwn"), "Own", false);
        recorder.reset();
        QCOMPARE(http.requests.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestActivity)
#include "tst_activity.moc"
