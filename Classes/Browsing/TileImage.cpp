#include "TileImage.h"

#include "UI/Image.h"
#include "UI/ImageView.h"

#include <QPixmap>

void TileImage::setBundleImage(platform::ImageView *view, const QString &name) {
    view->setPixmap(platform::Image::named(name).pixmap());
    view->setProperty(nameProperty, name);
}

void TileImage::setImage(platform::ImageView *view, const platform::Image &image) {
    view->setPixmap(image.pixmap());
    view->setProperty(nameProperty, QString());
}

void TileImage::clear(platform::ImageView *view) {
    view->setPixmap(QPixmap());
    view->setProperty(nameProperty, QString());
}
