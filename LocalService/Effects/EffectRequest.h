#pragma once

#include "EffectPhoto.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace kelvoservice {

// What one task asks the effects engine for.
struct EffectRequest {
    enum class Method { Collage, Caricature, AnimatedCaricature };

    // "collage", "caricature", "animated_caricature"; nothing for any other name.
    static std::optional<Method> methodFromName(const QString &name);

    Method method = Method::Collage;
    QList<EffectPhoto> photos;
    // Longer side of the result in pixels; 0 or less takes the default size.
    int resultSize = 0;

    // Collage: one of ImageEffects::names() or empty for none, the colour the effect is toned
    // with (invalid: its own), an optional frame colour (invalid: no frame), a caption drawn at
    // the bottom, and whether to animate.
    QString effect;
    QColor tint;
    QColor frameColor;
    QString caption;
    bool animated = false;

    // Caricature: type 0 to 14, a crop to the face region, a cartoon rendering. Only the
    // first photo is used.
    int caricatureType = 0;
    bool cropPortrait = false;
    bool cartoon = false;
};

} // namespace kelvoservice
