/*
 * Keeps the configuration as a JSON file in the data folder. prepare writes the built-in default
 * only when no file exists, data reads the file fresh on each call, and replace overwrites it. All
 * three lock the same mutex, so within this process a read never overlaps a write. Writes go
 * through the platform's atomic file writer.
 */
#include "ConfigurationStore.h"

#include "Platform/Core/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// Builds one banner entry: its strategy name plus the two numbers stored under "1st_time_on" and
// "seq_rate".
QJsonObject banner(const QString &strategy, int firstTime, int rate) {
    return {{QStringLiteral("strategy"), strategy},
            {QStringLiteral("1st_time_on"), firstTime},
            {QStringLiteral("seq_rate"), rate}};
}

} // namespace

ConfigurationStore::ConfigurationStore(const QString &dataDirectory)
    : m_filePath(QDir(dataDirectory).filePath(QStringLiteral("pro_conf.json"))) {}

bool ConfigurationStore::prepare(QString *error) {
    const QMutexLocker locker(&m_mutex);
    // An existing file is left as it is, even one edited by hand or not valid JSON.
    if (QFileInfo::exists(m_filePath))
        return true;
    return write(QJsonDocument(defaultConfiguration()).toJson(), error);
}

std::optional<QByteArray> ConfigurationStore::data() const {
    const QMutexLocker locker(&m_mutex);
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool ConfigurationStore::replace(const QJsonObject &configuration, QString *error) {
    const QMutexLocker locker(&m_mutex);
    return write(QJsonDocument(configuration).toJson(), error);
}

// Each public caller already holds the mutex when it calls this, so write itself takes no lock.
bool ConfigurationStore::write(const QByteArray &data, QString *error) {
    return platform::AtomicFileWriter::writeFile(m_filePath, data, error);
}

QJsonObject ConfigurationStore::defaultConfiguration() {
    return {
        {QStringLiteral("config_id"), 1},
        {QStringLiteral("mirelle_banner_postdownload"), banner(QStringLiteral("seq"), 1, 3)},
        {QStringLiteral("mirelle_banner_processing"), banner(QStringLiteral("seq"), 2, 2)},
        {QStringLiteral("platinum_banner_processing"), banner(QStringLiteral("seq"), 3, 4)},
        {QStringLiteral("teaser_processing"), banner(QStringLiteral("seq"), -1, -1)},
        {QStringLiteral("branding"), QJsonObject{{QStringLiteral("by_default"), true}}},
        {QStringLiteral("premium_promo_text"),
         QJsonObject{{QStringLiteral("en"),
                      QStringLiteral("Every premium effect, in full resolution and without the "
                                     "logo.")}}},
    };
}
