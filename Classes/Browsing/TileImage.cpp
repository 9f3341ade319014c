/*
 * Fills the tiles' image views from three sources: bundle images are cached by name across all
 * calls; loaded images are shown as given; or the view is emptied. Each call also sets the view's
 * name property.
 */
#include "TileImage.h"

#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"

#include <QHash>
#include <QPixmap>

void TileImage::setBundleImage(platform::ImageView *view, const QString &name) {
    // Every tile shows the same few badges: one pixmap each serves them all.
    static QHash<QString, QPixmap> pixmaps;
    // A failed load is never cached, so a missing bundle file is looked up again on each call.
    QPixmap pixmap = pixmaps.value(name);
    if (pixmap.isNull()) {
        pixmap = platform::Image::named(name).pixmap();
        if (!pixmap.isNull())
            pixmaps.insert(name, pixmap);
    }
    view->setPixmap(pixmap);
    view->setProperty(nameProperty, name);
}

void TileImage::setImage(platform::ImageView *view, const platform::Image &image) {
    view->setPixmap(image.pixmap());
    // A loaded image has no bundle name, so the property is emptied.
    view->setProperty(nameProperty, QString());
}

void TileImage::clear(platform::ImageView *view) {
    view->setPixmap(QPixmap());
    view->setProperty(nameProperty, QString());
}
