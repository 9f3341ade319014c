#pragma once

#include <QSize>
#include <QString>

// Photos put into the image store's lists as the application would put them there. Each is
// written in a temporary folder of its own first, so that test programs running side by side
// never take each other's files.
class StoredPhotos {
public:
    StoredPhotos() = delete;

    // A photo of that size among the recent photos, as a pick stores it; its store name, empty
    // when it could not be stored.
    static QString addRecent(const QSize &size, quint32 seed);
    // A processed result.
    static void addResult(quint32 seed, const QSize &size = QSize(300, 200));
};
