#pragma once

#include <QSize>
#include <QString>

// Photos put into the image store's lists as the application would put them there.
class StoredPhotos {
public:
    StoredPhotos() = delete;

    // A photo of that size among the recent photos, as a pick stores it; its store name, empty
    // when it could not be stored.
    static QString addRecent(const QSize &size, quint32 seed);
    // A processed result.
    static void addResult(quint32 seed);
};
