#include "Platform/Core/ServiceSettings.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using platform::ServiceSettings;
using Service = ServiceSettings::Service;
using Secret = ServiceSettings::Secret;

Q_DECLARE_METATYPE(platform::ServiceSettings::Service)

namespace {

const QList<Service> allServices{
    Service::Processing,   Service::Upload,     Service::Previews,      Service::Samples,
    Service::EventLog,     Service::HitCounter, Service::Configuration, Service::Push,
    Service::ImageSharing, Service::Twitter,    Service::Pinterest,     Service::Analytics,
    Service::Store,
};
const QList<Secret> allSecrets{Secret::ApplicationId, Secret::SigningKey, Secret::PushSecret,
                               Secret::ImageSharingKey, Secret::AnalyticsTrackingId};

bool writeAll(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray json(const QVariantMap &map) {
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson();
}

} // namespace

class ServiceSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaults_data();
    void defaults();
    void defaultSecrets();
    void keys();
    void userFileOverridesKeyByKey();
    void missingUserFileKeepsDefaults();
    void baseAddressLosesTrailingSlash_data();
    void baseAddressLosesTrailingSlash();
    void badFileIsRefused_data();
    void badFileIsRefused();
    void configure_data();
    void configure();
    void configureErrors_data();
    void configureErrors();
    void sharedHoldsDefaults();

private:
    std::unique_ptr<TestHome> m_home;
};

void ServiceSettingsTest::init() {
    m_home = std::make_unique<TestHome>();
}

void ServiceSettingsTest::cleanup() {
    m_home.reset();
}

void ServiceSettingsTest::defaults_data() {
    QTest::addColumn<Service>("service");
    QTest::addColumn<QString>("expected");
    for (const Service service : allServices) {
        const QString key = ServiceSettings::keyFor(service);
        QString expected = QStringLiteral("http://127.0.0.1:47810");
        if (service == Service::HitCounter)
            expected += QStringLiteral("/counter");
        else if (service == Service::Store)
            expected += QStringLiteral("/store");
        QTest::newRow(qPrintable(key)) << service << expected;
    }
}

void ServiceSettingsTest::defaults() {
    QFETCH(Service, service);
    QFETCH(QString, expected);
    ServiceSettings settings;
    QString error;
    QVERIFY2(settings.load(QString(), &error), qPrintable(error));
    QCOMPARE(settings.baseUrl(service), QUrl(expected));
}

void ServiceSettingsTest::defaultSecrets() {
    ServiceSettings settings;
    QVERIFY(settings.load(QString()));
    // Formats only: the values themselves stay out of the code.
    QVERIFY(QRegularExpression("^[0-9A-F]{28}$")
                .match(settings.secret(Secret::ApplicationId))
                .hasMatch());
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$")
                .match(settings.secret(Secret::ImageSharingKey))
                .hasMatch());
    QVERIFY(
        QRegularExpression("^[0-9A-F]{28}$").match(settings.secret(Secret::SigningKey)).hasMatch());
    QVERIFY(QRegularExpression("^[\\x21-\\x7e]{63}$")
                .match(settings.secret(Secret::PushSecret))
                .hasMatch());
    QVERIFY(!settings.secret(Secret::AnalyticsTrackingId).isEmpty());
    QCOMPARE(settings.value("processingRunDeadline").toInt(), 180);
    QVERIFY(!settings.value("noSuchSetting").isValid());
}

void ServiceSettingsTest::keys() {
    QStringList keys;
    for (const Service service : allServices)
        keys.append(ServiceSettings::keyFor(service));
    for (const Secret secret : allSecrets)
        keys.append(ServiceSettings::keyFor(secret));
    QCOMPARE(keys, (QStringList{"processing", "upload", "previews", "samples", "eventLog",
                                "hitCounter", "configuration", "push", "imageSharing", "twitter",
                                "pinterest", "analytics", "store", "applicationId", "signingKey",
                                "pushSecret", "imageSharingKey", "analyticsTrackingId"}));
}

void ServiceSettingsTest::userFileOverridesKeyByKey() {
    const QString file = QDir(m_home->path()).filePath("mine.json");
    QVERIFY(writeAll(file, json({{"processing", "https://process.example:8443/api"},
                                 {"signingKey", "0123456789ABCDEF0123456789AB"},
                                 {"processingRunDeadline", 30},
                                 {"extra", "kept"}})));
    ServiceSettings settings;
    QString error;
    QVERIFY2(settings.load(file, &error), qPrintable(error));
    QCOMPARE(settings.baseUrl(Service::Processing), QUrl("https://process.example:8443/api"));
    QCOMPARE(settings.secret(Secret::SigningKey), QString("0123456789ABCDEF0123456789AB"));
    QCOMPARE(settings.value("processingRunDeadline").toInt(), 30);
    QCOMPARE(settings.value("extra"), QVariant("kept"));
    QCOMPARE(settings.baseUrl(Service::Upload), QUrl("http://127.0.0.1:47810"));
    ServiceSettings defaults;
    QVERIFY(defaults.load(QString()));
    for (const Secret secret : allSecrets) {
        if (secret != Secret::SigningKey)
            QCOMPARE(settings.secret(secret), defaults.secret(secret));
    }
}

void ServiceSettingsTest::missingUserFileKeepsDefaults() {
    ServiceSettings settings;
    QString error;
    QVERIFY(settings.load(QDir(m_home->path()).filePath("absent.json"), &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(settings.baseUrl(Service::Processing), QUrl("http://127.0.0.1:47810"));
}

void ServiceSettingsTest::baseAddressLosesTrailingSlash_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("host only") << "http://h.example/"
                               << "http://h.example";
    QTest::newRow("path") << "http://h.example:81/counter/"
                          << "http://h.example:81/counter";
    QTest::newRow("several") << "https://h.example/a//"
                             << "https://h.example/a";
    QTest::newRow("none") << "http://h.example/a"
                          << "http://h.example/a";
}

void ServiceSettingsTest::baseAddressLosesTrailingSlash() {
    QFETCH(QString, given);
    QFETCH(QString, expected);
    const QString file = QDir(m_home->path()).filePath("mine.json");
    QVERIFY(writeAll(file, json({{"hitCounter", given}})));
    ServiceSettings settings;
    QVERIFY(settings.load(file));
    QCOMPARE(settings.baseUrl(Service::HitCounter).toString(), expected);
}

void ServiceSettingsTest::badFileIsRefused_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not JSON") << QByteArray("processing = http://x") << "not valid JSON";
    QTest::newRow("cut short") << QByteArray(R"({"signingKey": "SECRET-IN-FILE)")
                               << "not valid JSON";
    QTest::newRow("array") << QByteArray(R"(["http://x"])") << "not a JSON object";
    QTest::newRow("empty") << QByteArray() << "not valid JSON";
    QTest::newRow("other scheme") << json({{"upload", "ftp://h.example"}}) << "\"upload\"";
    QTest::newRow("not a URL") << json({{"upload", "SECRET-IN-FILE"}}) << "\"upload\"";
    QTest::newRow("no host") << json({{"push", "http://"}}) << "\"push\"";
    QTest::newRow("with query") << json({{"push", "http://h.example/?key=SECRET-IN-FILE"}})
                                << "\"push\"";
    QTest::newRow("with fragment")
        << json({{"push", "http://h.example/#SECRET-IN-FILE"}}) << "\"push\"";
    QTest::newRow("credentials, bad port")
        << json({{"twitter", "http://user:SECRET-IN-FILE@h.example:99999"}}) << "\"twitter\"";
    QTest::newRow("number as address") << json({{"eventLog", 5}}) << "\"eventLog\"";
    QTest::newRow("secret not text") << json({{"pushSecret", 12345}}) << "\"pushSecret\"";
    QTest::newRow("secret null") << QByteArray(R"({"signingKey": null})") << "\"signingKey\"";
}

void ServiceSettingsTest::badFileIsRefused() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString good = QDir(m_home->path()).filePath("good.json");
    QVERIFY(writeAll(good, json({{"processing", "http://good.example"}})));
    const QString bad = QDir(m_home->path()).filePath("bad.json");
    QVERIFY(writeAll(bad, content));

    ServiceSettings settings;
    QVERIFY(settings.load(good));
    const QString signingKey = settings.secret(Secret::SigningKey);
    const QString pushSecret = settings.secret(Secret::PushSecret);
    QString error;
    QVERIFY(!settings.load(bad, &error));
    QVERIFY2(error.contains(bad), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    for (const QString &secret : {QString("SECRET-IN-FILE"), signingKey, pushSecret})
        QVERIFY2(!error.contains(secret), qPrintable(error));
    // The earlier settings stay in force.
    QCOMPARE(settings.baseUrl(Service::Processing), QUrl("http://good.example"));
}

void ServiceSettingsTest::configure_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("homeFile");
    QTest::addColumn<QString>("expected");
    QTest::newRow("named, beside a home root file")
        << "named.json" << true << "http://named.example";
    QTest::newRow("named") << "named.json" << false << "http://named.example";
    QTest::newRow("home root file") << "" << true << "http://home.example";
    QTest::newRow("nothing") << "" << false << "http://127.0.0.1:47810";
}

void ServiceSettingsTest::configure() {
    QFETCH(QString, file);
    QFETCH(bool, homeFile);
    QFETCH(QString, expected);
    const QDir root(m_home->path());
    QVERIFY(writeAll(root.filePath("named.json"), json({{"processing", "http://named.example"}})));
    if (homeFile)
        QVERIFY(writeAll(root.filePath("ServiceSettings.json"),
                         json({{"processing", "http://home.example"}})));
    QCOMPARE(ServiceSettings::userFilePath(), root.filePath("ServiceSettings.json"));
    if (!file.isEmpty())
        file = root.filePath(file);

    QString error;
    QVERIFY2(ServiceSettings::configure(file, &error), qPrintable(error));
    QCOMPARE(ServiceSettings::shared().baseUrl(Service::Processing), QUrl(expected));
    QCOMPARE(ServiceSettings::shared().baseUrl(Service::Upload), QUrl("http://127.0.0.1:47810"));
    QVERIFY(ServiceSettings::shared().load(QString()));
}

void ServiceSettingsTest::configureErrors_data() {
    QTest::addColumn<QString>("file");
    // The home root's own file: bad JSON, or a FIFO that nothing writes to.
    QTest::addColumn<bool>("homeFifo");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named file missing")
        << "ROOT/absent.json" << false << "ROOT/absent.json does not exist";
    QTest::newRow("named folder") << "ROOT" << false << "ROOT is a folder, not a regular file";
    QTest::newRow("named FIFO") << "ROOT/fifo" << false
                                << "ROOT/fifo is a FIFO, not a regular file";
    QTest::newRow("named device") << "/dev/zero" << false
                                  << "/dev/zero is a device, not a regular file";
    QTest::newRow("bad named file")
        << "ROOT/bad.json" << false << "ROOT/bad.json is not a JSON object";
    QTest::newRow("bad home file") << "" << false << "ROOT/ServiceSettings.json: \"upload\"";
    QTest::newRow("home file a FIFO")
        << "" << true << "ROOT/ServiceSettings.json is a FIFO, not a regular file";
}

void ServiceSettingsTest::configureErrors() {
    QFETCH(QString, file);
    QFETCH(bool, homeFifo);
    QFETCH(QString, reason);
    const QDir root(m_home->path());
    QVERIFY(writeAll(root.filePath("bad.json"), "[]"));
    const QString homeFile = root.filePath("ServiceSettings.json");
    if (homeFifo)
        QCOMPARE(::mkfifo(QFile::encodeName(homeFile).constData(), 0600), 0);
    else
        QVERIFY(writeAll(homeFile, json({{"upload", "file:///etc"}})));
    const QString fifo = root.filePath("fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    file.replace("ROOT", root.path());
    reason.replace("ROOT", root.path());

    QVERIFY(ServiceSettings::shared().load(QString()));
    QString error;
    // On a thread of its own: a read of a FIFO would wait for a writer.
    std::future<bool> configured = std::async(
        std::launch::async, [&file, &error] { return ServiceSettings::configure(file, &error); });
    const bool answered =
        configured.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!answered) {
        // A writer that comes and goes ends the read.
        for (const QString &path : {homeFile, fifo})
            ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
    }
    QVERIFY(!configured.get());
    QVERIFY2(answered, "configure() read from a FIFO");
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(ServiceSettings::shared().baseUrl(Service::Upload), QUrl("http://127.0.0.1:47810"));
}

void ServiceSettingsTest::sharedHoldsDefaults() {
    // Usable before any configure(): the bundle's defaults.
    ServiceSettings defaults;
    QVERIFY(defaults.load(QString()));
    for (const Secret secret : allSecrets) {
        QVERIFY(!ServiceSettings::shared().secret(secret).isEmpty());
        QCOMPARE(ServiceSettings::shared().secret(secret), defaults.secret(secret));
    }
    for (const Service service : allServices)
        QCOMPARE(ServiceSettings::shared().baseUrl(service), defaults.baseUrl(service));
}

QTEST_GUILESS_MAIN(ServiceSettingsTest)
#include "tst_servicesettings.moc"
