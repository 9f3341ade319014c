#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <optional>

// The configuration file the service hands out, kept as "pro_conf.json" in the data folder
// so that it can be edited between runs. Safe to use from any thread.
class ConfigurationStore {
public:
    explicit ConfigurationStore(const QString &dataDirectory);

    // Writes the default configuration when the folder holds none yet.
    bool prepare(QString *error = nullptr);
    // The file as it is on disk (a file edited by hand is served even when it is not JSON);
    // none when it cannot be read.
    std::optional<QByteArray> data() const;
    bool replace(const QJsonObject &configuration, QString *error = nullptr);

    static QJsonObject defaultConfiguration();

private:
    bool write(const QByteArray &data, QString *error);

    mutable QMutex m_mutex;
    QString m_filePath;
};
