/*
 * Keeps one process-wide settings table read from JSON. load() reads the bundle's defaults file
 * and checks that it has every service and secret key. It then merges a user file over the
 * defaults key by key, and only after that swaps the result into m_values under the mutex, so
 * readers see either the old table or the new one. readSettings() checks each file on its own
 * terms: service keys must be http(s) base addresses, secret keys must be text, and any other key
 * is kept as the QVariant its JSON value gives. shared() loads the defaults alone once;
 * configure() reloads with a user file.
 */
#include "ServiceSettings.h"

#include "Bundle.h"
#include "HomeRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace platform {

namespace {

// Every Service enumerator. load() requires each one's key in the defaults file and isServiceKey()
// scans this list, so a new enumerator belongs here as well as in keyFor().
constexpr ServiceSettings::Service allServices[] = {
    ServiceSettings::Service::Processing,    ServiceSettings::Service::Upload,
    ServiceSettings::Service::Previews,      ServiceSettings::Service::Samples,
    ServiceSettings::Service::EventLog,      ServiceSettings::Service::HitCounter,
    ServiceSettings::Service::Configuration, ServiceSettings::Service::Push,
    ServiceSettings::Service::ImageSharing,  ServiceSettings::Service::Twitter,
    ServiceSettings::Service::Pinterest,     ServiceSettings::Service::Analytics,
    ServiceSettings::Service::Store,
};

// Every Secret enumerator, used like allServices both for the required keys and for the text-only
// check.
constexpr ServiceSettings::Secret allSecrets[] = {
    ServiceSettings::Secret::ApplicationId,       ServiceSettings::Secret::SigningKey,
    ServiceSettings::Secret::PushSecret,          ServiceSettings::Secret::ImageSharingKey,
    ServiceSettings::Secret::AnalyticsTrackingId,
};

// Linear comparison against each service's key, case-sensitive: a JSON key "Upload" is not
// "upload", so it passes through unchecked as an ordinary setting.
bool isServiceKey(const QString &key) {
    for (const ServiceSettings::Service service : allServices) {
        if (ServiceSettings::keyFor(service) == key)
            return true;
    }
    return false;
}

bool isSecretKey(const QString &key) {
    for (const ServiceSettings::Secret secret : allSecrets) {
        if (ServiceSettings::keyFor(secret) == key)
            return true;
    }
    return false;
}

// Sets *error only when the caller passed one and always answers false, so callers can return its
// result directly.
bool failed(QString *error, const QString &message) {
    if (error)
        *error = message;
    return false;
}

// A base address: an http(s) URL with a host and no query or fragment, kept without a
// trailing "/" so that request paths can be appended as they are.
std::optional<QString> baseAddress(const QJsonValue &value) {
    if (!value.isString())
        return std::nullopt;
    QUrl url(value.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A scheme other than http or https, an empty host, a query or a fragment rejects the value;
    // with a query or fragment, an appended request path would land after it instead of in the
    // path.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url.toString();
}

// What a path that is there but is no regular file is ("a folder"); empty for a regular file
// or a path that is not there. Reading a FIFO would wait for a writer, a device for ever.
QString otherKind(const QString &file) {
    struct stat status {};
    // stat() follows symbolic links, so a link to a regular file counts as regular; a failed stat
    // (missing path, dangling link) also gives empty, leaving the open below to report the
    // problem.
    if (::stat(QFile::encodeName(file).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return QString();
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("a device");
    // The only kind left once stat() has followed links.
    return QStringLiteral("a socket");
}

// Reads one settings file into *values. Error texts name the file and the key, never a value.
bool readSettings(const QString &file, QVariantMap *values, QString *error) {
    // The kind is checked before opening because opening a FIFO or a device could block; only a
    // regular or missing path reaches QFile.
    if (const QString kind = otherKind(file); !kind.isEmpty())
        return failed(error,
                      QStringLiteral("settings file %1 is %2, not a regular file").arg(file, kind));
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return failed(
            error,
            QStringLiteral("settings file %1 cannot be read: %2").arg(file, input.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failed(error, QStringLiteral("settings file %1 is not valid JSON (%2 at offset %3)")
                                 .arg(file, parseError.errorString())
                                 .arg(parseError.offset));
    if (!document.isObject())
        return failed(error, QStringLiteral("settings file %1 is not a JSON object").arg(file));

    const QJsonObject object = document.object();
    // The first bad key stops the read, and by then *values may already hold earlier keys; load()
    // therefore reads into local maps and never into m_values.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        if (isServiceKey(key)) {
            const std::optional<QString> address = baseAddress(it.value());
            if (!address)
                return failed(error, QStringLiteral("settings file %1: \"%2\" is not an http or "
                                                    "https base address")
                                         .arg(file, key));
            values->insert(key, *address);
        } else if (isSecretKey(key)) {
            if (!it.value().isString())
                return failed(
                    error, QStringLiteral("settings file %1: \"%2\" is not text").arg(file, key));
            values->insert(key, it.value().toString());
        } else {
            values->insert(key, it.value().toVariant());
        }
    }
    return true;
}

} // namespace

ServiceSettings &ServiceSettings::shared() {
    static ServiceSettings settings;
    static std::once_flag defaultsLoaded;
    // call_once makes exactly one caller load the bundle defaults with no user file, even when
    // threads race; a failure is only logged, leaving the table empty so every lookup answers
    // empty.
    std::call_once(defaultsLoaded, [] {
        QString error;
        if (!settings.load(QString(), &error))
            qWarning("ServiceSettings: %s", qPrintable(error));
    });
    return settings;
}

bool ServiceSettings::configure(const QString &file, QString *error) {
    // A named file must exist, while the default user path may be missing, in which case load()
    // uses the defaults alone.
    if (!file.isEmpty() && !QFileInfo::exists(file))
        return failed(error, QStringLiteral("settings file %1 does not exist").arg(file));
    return shared().load(file.isEmpty() ? userFilePath() : file, error);
}

QString ServiceSettings::userFilePath() {
    const QString root = HomeRoot::path();
    const QString folder = root.isEmpty() ? HomeRoot::preferencesDirectory() : root;
    return QDir(folder).filePath(QStringLiteral("ServiceSettings.json"));
}

bool ServiceSettings::load(const QString &userFile, QString *error) {
    const QString defaultsFile =
        Bundle::main().pathForResource(QStringLiteral("ServiceSettings"), QStringLiteral("json"));
    // Without a defaults file there is nothing to check the required keys against, so loading
    // stops before m_values is touched.
    if (defaultsFile.isEmpty())
        return failed(
            error,
            QStringLiteral("the bundle %1 has no ServiceSettings.json").arg(Bundle::main().path()));
    QVariantMap values;
    if (!readSettings(defaultsFile, &values, error))
        return false;
    QStringList required;
    for (const Service service : allServices)
        required.append(keyFor(service));
    for (const Secret secret : allSecrets)
        required.append(keyFor(secret));
    // Only the defaults must hold every key; the user file can add or replace keys but cannot
    // remove them, so the merged table keeps all of them.
    for (const QString &key : std::as_const(required)) {
        if (!values.contains(key))
            return failed(error,
                          QStringLiteral("settings file %1 has no \"%2\"").arg(defaultsFile, key));
    }

    if (!userFile.isEmpty() && QFileInfo::exists(userFile)) {
        QVariantMap overrides;
        if (!readSettings(userFile, &overrides, error))
            return false;
        // Inserting a whole map replaces each key it shares with values: a user "upload" overrides
        // the default one, and all other defaults stay.
        values.insert(overrides);
    }

    // The lock covers only the swap, so reading files never blocks readers, and every failure
    // above has already returned before m_values changes.
    QMutexLocker locker(&m_mutex);
    m_values = values;
    return true;
}

QUrl ServiceSettings::baseUrl(Service service) const {
    QMutexLocker locker(&m_mutex);
    // An unset key gives an invalid QVariant whose string is empty, so the answer is an empty
    // QUrl.
    return QUrl(m_values.value(keyFor(service)).toString());
}

QString ServiceSettings::secret(Secret secret) const {
    QMutexLocker locker(&m_mutex);
    return m_values.value(keyFor(secret)).toString();
}

QVariant ServiceSettings::value(const QString &key) const {
    QMutexLocker locker(&m_mutex);
    return m_values.value(key);
}

// Each enumerator's JSON key, matched case-sensitively against the files' keys; renaming one
// renames that setting in every settings file.
QString ServiceSettings::keyFor(Service service) {
    switch (service) {
    case Service::Processing:
        return QStringLiteral("processing");
    case Service::Upload:
        return QStringLiteral("upload");
    case Service::Previews:
        return QStringLiteral("previews");
    case Service::Samples:
        return QStringLiteral("samples");
    case Service::EventLog:
        return QStringLiteral("eventLog");
    case Service::HitCounter:
        return QStringLiteral("hitCounter");
    case Service::Configuration:
        return QStringLiteral("configuration");
    case Service::Push:
        return QStringLiteral("push");
    case Service::ImageSharing:
        return QStringLiteral("imageSharing");
    case Service::Twitter:
        return QStringLiteral("twitter");
    case Service::Pinterest:
        return QStringLiteral("pinterest");
    case Service::Analytics:
        return QStringLiteral("analytics");
    case Service::Store:
        return QStringLiteral("store");
    }
    Q_UNREACHABLE();
}

QString ServiceSettings::keyFor(Secret secret) {
    switch (secret) {
    case Secret::ApplicationId:
        return QStringLiteral("applicationId");
    case Secret::SigningKey:
        return QStringLiteral("signingKey");
    case Secret::PushSecret:
        return QStringLiteral("pushSecret");
    case Secret::ImageSharingKey:
        return QStringLiteral("imageSharingKey");
    case Secret::AnalyticsTrackingId:
        return QStringLiteral("analyticsTrackingId");
    }
    Q_UNREACHABLE();
}

} // namespace platform
