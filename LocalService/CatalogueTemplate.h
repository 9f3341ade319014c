#pragma once

#include <QColor>
#include <QString>

// What the service needs of one template of the catalogue to render it.
struct CatalogueTemplate {
    QString title;
    QString group;
    int templateId = 0;
    // Collage: the look (empty for none) and an optional frame colour (invalid: none).
    QString effect;
    QColor frameColor;
    bool isText = false;
    bool animated = false;
    // A fixed photo count, else up to maxPhotos.
    int mphotosstrong = 0;
    int maxPhotos = 1;
    // Templates of the group "anim" are caricatures; their id is the caricature type.
    bool isCaricature = false;

    bool acceptsPhotoCount(int count) const {
        return mphotosstrong > 0 ? count == mphotosstrong : count >= 1 && count <= maxPhotos;
    }
    // The preview's file name: the title lower-cased, spaces as "_", then ".jpg".
    QString previewName() const;
};
