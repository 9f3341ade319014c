#pragma once

#include "Catalogue/Image.h"

#include <QList>
#include <QString>

#include <functional>

class PreviewButtonDelegate;
class QLabel;
class QPushButton;
class QWidget;

namespace platform {
class ImageView;
class ScrollView;
} // namespace platform

// The rows both phone photo screens are built of, and the work on their strips of stored
// photos that both do alike. The cells are white, full-width widgets for a table.
class SelectionCells {
public:
    static constexpr int headerHeight = 130;
    static constexpr int selectPhotoHeight = 64;
    static constexpr int stripTitleHeight = 24;
    static constexpr int stripHeight = 76;
    static constexpr int stripCellHeight = stripTitleHeight + stripHeight;
    static constexpr int firstSampleTag = 101;
    static constexpr int lastSampleTag = 103;

    struct Header {
        QWidget *cell = nullptr;
        platform::ImageView *preview = nullptr;
        platform::ImageView *firstBadge = nullptr;
        platform::ImageView *secondBadge = nullptr;
        QLabel *description = nullptr;
    };
    struct Strip {
        QWidget *cell = nullptr;
        QLabel *title = nullptr;
        platform::ScrollView *strip = nullptr;
    };
    struct Samples {
        QWidget *cell = nullptr;
        QLabel *title = nullptr;
        // Tagged 101 to 103 in their "tag" property.
        QList<QPushButton *> buttons;
    };

    static QWidget *cell();
    // The template's preview with its border, two mode badges beside it over the description.
    static Header header();
    // The camera and gallery buttons, side by side.
    static QWidget *selectPhotoCell(QPushButton **camera, QPushButton **gallery);
    // A title over a horizontal strip of thumbnails.
    static Strip strip();
    // The three sample buttons; `tapped` hears a button's tag.
    static Samples samples(const std::function<void(int tag)> &tapped);

    // Shows the two mode badges of a template: face detection first, then animation.
    static void showModeBadges(const Header &header, bool faceDetection, bool animation);

    // Rebuilds a strip's thumbnails of stored photos, without numbers, for the delegate;
    // answers how many thumbnails it removed.
    static int fillStrip(platform::ScrollView *strip, const QList<Image> &images,
                         PreviewButtonDelegate *delegate);
    // The strip of those whose thumbnail the button is; null for none.
    static platform::ScrollView *stripHolding(const QWidget *button,
                                              const QList<platform::ScrollView *> &strips);
    // Deletes a photo of the recent photos (or of the results): its file, its icon and the first
    // entry of its name in the store's list.
    static void forgetStoredImage(const Image &image, bool recent);
};
