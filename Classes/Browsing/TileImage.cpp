#include "TileImage.h"

#include "Core/Bundle.h"
#include "UI/Image.h"

#include <QLabel>
#include <QPixmap>

void TileImage::setBundleImage(QLabel *label, const QString &name) {
    const QString path = platform::Bundle::main().pathForResource(name, QString());
    const platform::Image image =
        path.isEmpty() ? platform::Image() : platform::Image::fromFile(path);
    label->setPixmap(QPixmap::fromImage(image.displayedPixels()));
    label->setProperty(nameProperty, name);
}

void TileImage::setImage(QLabel *label, const platform::Image &image) {
    label->setPixmap(QPixmap::fromImage(image.displayedPixels()));
    label->setProperty(nameProperty, QString());
}

void TileImage::clear(QLabel *label) {
    label->setPixmap(QPixmap());
    label->setProperty(nameProperty, QString());
}
