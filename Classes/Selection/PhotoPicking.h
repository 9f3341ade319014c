#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class BaseViewController;
class QObject;
class QWidget;

namespace platform {
class ImageView;
class ScrollView;
} // namespace platform

// What the phone's and the tablet's photo screens share about picking a photo: their modes and
// sample tags, the photo editor's stickers tools, the action of their selection events and the
// events that say where a photo came from, the network check before a pick, the late-loaded
// preview and the delete menu on a thumbnail. Main thread.
class PhotoPicking {
public:
    static const QString analyticsName;
    static constexpr qint64 kTemplateType = -3;
    static constexpr qint64 kEditorType = -1;
    static constexpr qint64 kStickersType = -2;
    static constexpr int kFirstSampleTag = 101;
    static constexpr int kLastSampleTag = 103;
    static constexpr int stripHeight = 76;
    // The photo editor's tools in the stickers group's mode.
    static const QStringList stickerTools;

    // The action of the selection events in a mode.
    static QString selectionAction(qint64 quilleryType);
    static bool isOnline(BaseViewController &screen);
    // True with a network; otherwise the base no-network alert shows.
    static bool checkOnline(BaseViewController &screen);
    // The stored name of a sample's photo, its selection event sent; empty for a tag that is no
    // sample's.
    static QString pickSample(qint64 quilleryType, int tag);
    // The event that says which strip a picked thumbnail lay in; none for another strip.
    static void reportStrip(qint64 quilleryType, const platform::ScrollView *strip,
                            const platform::ScrollView *recents,
                            const platform::ScrollView *results, const platform::ScrollView *flow);
    // The preview of the template (or, with `group`, the group) named `title` goes into
    // `preview` once loaded, unless the screen is gone or shows another by then: `shownTitle`
    // tells the one it shows.
    static void loadPreview(QObject *screen, bool group, const QString &title,
                            platform::ImageView *preview, std::function<QString()> shownTitle);
    // The Delete menu at the thumbnail, over `over`; the menu belongs to the window and may
    // outlive the screen, so `remove` runs only while the screen lives.
    static void showDeleteMenu(QObject *screen, const QWidget *button, QWidget *over,
                               std::function<void()> remove);

protected:
    PhotoPicking() = default;
    ~PhotoPicking() = default;
};
