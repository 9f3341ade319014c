#include "CacheManager.h"

#include "Core/HomeRoot.h"
#include "Core/KeyedArchiver.h"
#include "Core/KeyedUnarchiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString archivePath(const QString &key, bool inCache) {
    return inCache ? CacheManager::mutableDataCacheFilePathForKey(key)
                   : CacheManager::mutableDataFilePathForKey(key);
}

} // namespace

bool CacheManager::saveObject(const QVariant &object, const QString &key, bool inCache) {
    const std::optional<QByteArray> data =
        platform::KeyedArchiver::archivedData(object, key, platform::PropertyList::Format::Binary);
    if (!data)
        return false;
    const QString path = archivePath(key, inCache);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(*data);
    return file.commit();
}

QVariant CacheManager::getObjectForKey(const QString &key, bool inCache) {
    QFile file(archivePath(key, inCache));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<QVariant> object =
        platform::KeyedUnarchiver::unarchivedObject(file.readAll(), key);
    return object ? *object : QVariant();
}

QString CacheManager::mutableDataCacheFilePathForKey(const QString &key) {
    return QDir(platform::HomeRoot::cachesDirectory())
        .filePath(QStringLiteral("mutableArray") + key);
}

QString CacheManager::mutableDataFilePathForKey(const QString &key) {
    return QDir(platform::HomeRoot::documentsDirectory())
        .filePath(QStringLiteral("mutableDictionary") + key);
}
