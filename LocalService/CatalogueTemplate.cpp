/*
 * Derives the preview file name from the title: "Oil Paint" gives "oil_paint.jpg".
 */
#include "CatalogueTemplate.h"

QString CatalogueTemplate::previewName() const {
    return title.toLower().replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".jpg");
}
