#include "LocalServiceFixture.h"

#include "LocalService.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Services/AccountStore.h"
#include "Platform/Services/Keychain.h"
#include "Processing/LoadingOperation.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The services writeSettingsFile rewrites; a service left out of this list gets no key in the
// written file.
constexpr platform::ServiceSettings::Service allServices[] = {
    platform::ServiceSettings::Service::Processing,
    platform::ServiceSettings::Service::Upload,
    platform::ServiceSettings::Service::Previews,
    platform::ServiceSettings::Service::Samples,
    platform::ServiceSettings::Service::EventLog,
    platform::ServiceSettings::Service::HitCounter,
    platform::ServiceSettings::Service::Configuration,
    platform::ServiceSettings::Service::Push,
    platform::ServiceSettings::Service::ImageSharing,
    platform::ServiceSettings::Service::Twitter,
    platform::ServiceSettings::Service::Pinterest,
    platform::ServiceSettings::Service::Analytics,
    platform::ServiceSettings::Service::Store,
};

} // namespace

// An early return leaves m_threadContext null and m_port 0, so isRunning() is false and the
// destructor skips the thread shutdown.
LocalServiceFixture::LocalServiceFixture(const QString &settingsFile) {
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder: %1").arg(m_folder.errorString());
        return;
    }
    // m_error is passed so that a failed load leaves its reason for errorString().
    if (!m_settings.load(settingsFile, &m_error))
        return;
    // Captions of text templates are drawn with fonts, which need a GUI application.
    static bool warned = false;
    // The static flag makes the note appear once per test process, however many fixtures are made.
    if (!warned && !qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        warned = true;
        qInfo("LocalServiceFixture: no QGuiApplication (QTEST_GUILESS_MAIN), so tasks with a "
              "caption fail");
    }

    m_thread.setObjectName(QStringLiteral("kelvo-service"));
    m_thread.start();
    // This object exists only as a target for invokeMethod, so the lambdas below run on m_thread
    // rather than on the test thread.
    m_threadContext = new QObject;
    m_threadContext->moveToThread(&m_thread);
    // Made, started and later deleted on its own thread, which owns its sockets.
    QMetaObject::invokeMethod(
        m_threadContext,
        [this] {
            // The service keeps its files in a "data" folder under the temporary folder, so each
            // fixture starts empty.
            m_service = new LocalService(m_settings, QDir(m_folder.path()).filePath("data"));
            // Port 0 asks for a free port, which is read back after start; when start fails m_port
            // stays 0.
            if (m_service->start(0, &m_error))
                m_port = m_service->port();
        },
        Qt::BlockingQueuedConnection);
}

// The order matters: the service is deleted on its own thread while that thread still runs its
// loop, then the thread is stopped, and only then is the context object deleted.
LocalServiceFixture::~LocalServiceFixture() {
    if (m_threadContext) {
        QMetaObject::invokeMethod(
            m_threadContext, [this] { delete m_service; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_threadContext;
    }
    if (m_sharedSettingsChanged)
        platform::ServiceSettings::shared().load(QString());
}

QUrl LocalServiceFixture::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl LocalServiceFixture::url(const QString &pathAndQuery) const {
    return QUrl(baseUrl().toString() + pathAndQuery);
}

QString LocalServiceFixture::dataDirectory() const {
    return m_service ? m_service->dataDirectory() : QString();
}

QList<ServiceRequest> LocalServiceFixture::requests() const {
    return m_service ? m_service->recorder().requests() : QList<ServiceRequest>();
}

QList<ServiceRequest> LocalServiceFixture::requests(const QString &path) const {
    return m_service ? m_service->recorder().requests(path) : QList<ServiceRequest>();
}

// qWaitFor keeps processing events while it polls. Because the check is ">=", requests recorded
// before the call also count, so clear them first to wait only for new ones.
bool LocalServiceFixture::waitForRequests(const QString &path, int count, int timeoutMs) const {
    return m_service &&
           QTest::qWaitFor([&] { return m_service->recorder().count(path) >= count; }, timeoutMs);
}

void LocalServiceFixture::clearRequests() {
    if (m_service)
        m_service->recorder().clear();
}

bool LocalServiceFixture::recordTo(const QString &file, QString *error) {
    return m_service && m_service->recorder().setFile(file, error);
}

void LocalServiceFixture::script(const QString &path, const ScriptedResponse &response) {
    if (m_service)
        m_service->script().add(path, response);
}

void LocalServiceFixture::clearScripts() {
    if (m_service)
        m_service->script().clear();
}

void LocalServiceFixture::setMinimumProcessingTime(int milliseconds) {
    if (m_service)
        m_service->tasks().setMinimumProcessingTime(milliseconds);
}

bool LocalServiceFixture::setConfiguration(const QJsonObject &configuration) {
    return m_service && m_service->configuration().replace(configuration);
}

QByteArray LocalServiceFixture::configuration() const {
    // data() yields an optional; when no configuration is held the result is an empty array.
    return m_service ? m_service->configuration().data().value_or(QByteArray()) : QByteArray();
}

bool LocalServiceFixture::writeSettingsFile(const QString &file, QString *error) const {
    QJsonObject object;
    for (const platform::ServiceSettings::Service service : allServices) {
        QUrl address = m_settings.baseUrl(service);
        address.setScheme(QStringLiteral("http"));
        address.setHost(QStringLiteral("127.0.0.1"));
        address.setPort(m_port);
        object.insert(platform::ServiceSettings::keyFor(service), address.toString());
    }
    return platform::AtomicFileWriter::writeFile(file, QJsonDocument(object).toJson(), error);
}

bool LocalServiceFixture::useForSharedSettings(QString *error) {
    // Both overloads write the same file in the fixture's folder, so a later call replaces an
    // earlier one.
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("ServiceSettings.json"));
    if (!writeSettingsFile(file, error) || !platform::ServiceSettings::shared().load(file, error))
        return false;
    // The flag is set only after the shared settings have loaded this file, so the destructor
    // reloads the defaults only when they were changed.
    m_sharedSettingsChanged = true;
    return true;
}

bool LocalServiceFixture::useForSharedSettings(
    const QList<QPair<QString, QByteArray>> &twitterAccounts, QString *error) {
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("ServiceSettings.json"));
    if (!writeSettingsFile(file, error))
        return false;
    // The file that was just written is read back so the account list can be added to its JSON.
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        if (error)
            *error = input.errorString();
        return false;
    }
    QJsonObject settings = QJsonDocument::fromJson(input.readAll()).object();
    input.close();
    QJsonArray names;
    // Every name goes into the list in order. A null token only skips the keychain item, so the
    // name is listed without one.
    for (const auto &[name, token] : twitterAccounts) {
        names.append(name);
        if (token.isNull())
            continue;
        using platform::Keychain;
        const QVariantMap item{
            {Keychain::ClassKey, Keychain::ClassGenericPassword},
            {Keychain::ServiceKey, platform::AccountStore::twitterKeychainService},
            {Keychain::AccountKey, name}};
        // If this fails, the items added for earlier names remain in the keychain, while the file
        // keeps no account list and the shared settings are left as they were.
        if (!Keychain::shared().add(item, token).isSuccess()) {
            if (error)
                *error = QStringLiteral("the keychain took no token for ") + name;
            return false;
        }
    }
    settings.insert(platform::AccountStore::twitterAccountsSettingKey, names);
    if (!platform::AtomicFileWriter::writeFile(file, QJsonDocument(settings).toJson(), error) ||
        !platform::ServiceSettings::shared().load(file, error))
        return false;
    m_sharedSettingsChanged = true;
    return true;
}

// This reads the shared settings, not this fixture's own, so it gives the fixture's path only
// after useForSharedSettings. A base path "/previews/" loses its trailing slash before
// remoteFolder and fileName are appended.
QString LocalServiceFixture::previewPath(const QString &fileName) {
    const QString base = platform::ServiceSettings::shared()
                             .baseUrl(platform::ServiceSettings::Service::Previews)
                             .path();
    return (base.endsWith(QLatin1Char('/')) ? base.chopped(1) : base) +
           LoadingOperation::remoteFolder + fileName;
}
