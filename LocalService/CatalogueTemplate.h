#pragma once

#include <QColor>
#include <QList>
#include <QString>

// What the service needs of one template of the catalogue to render it.
struct CatalogueTemplate {
    QString title;
    QString group;
    int templateId = 0;
    // Collage: the look (empty for none), the colour it is toned with (invalid: its own) and
    // an optional frame colour (invalid: none).
    QString effect;
    QColor tint;
    QColor frameColor;
    bool isText = false;
    bool animated = false;
    // The template needs a face; its preview shows the face sample.
    bool faceDetection = false;
    // A fixed photo count, else up to maxPhotos.
    int mphotosstrong = 0;
    int maxPhotos = 1;
    // Templates of the group "anim" are caricatures; their id is the caricature type.
    bool isCaricature = false;
    // The sample photo the preview of a template without a face starts from (1 to 3).
    int previewSample = 1;
    // Per photo slot, the crop ratios (width / height) the template allows, as listed; a slot
    // beyond the list takes the first entry, an empty list leaves photos uncut.
    QList<QList<double>> aspects;

    bool acceptsPhotoCount(int count) const {
        return mphotosstrong > 0 ? count == mphotosstrong : count >= 1 && count <= maxPhotos;
    }
    // The preview's file name: the title lower-cased, spaces as "_", then ".jpg".
    QString previewName() const;
};
