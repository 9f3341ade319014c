#pragma once

#include <QString>
#include <QVariant>

// The image store.
class CacheManager {
public:
    // Archives the object under the key, alone, as a binary keyed archive and writes it
    // atomically: "mutableArray<key>" in the caches directory when inCache, else
    // "mutableDictionary<key>" in the documents directory. False when nothing was written.
    static bool saveObject(const QVariant &object, const QString &key, bool inCache);
    // The object stored under the key; an invalid QVariant when there is no file or it
    // cannot be decoded.
    static QVariant getObjectForKey(const QString &key, bool inCache);

    static QString mutableDataCacheFilePathForKey(const QString &key);
    static QString mutableDataFilePathForKey(const QString &key);
};
