/*
 * Maps a task's method name to Method by exact, case-sensitive comparison; any other name gives
 * nothing.
 */
#include "EffectRequest.h"

namespace kelvoservice {

std::optional<EffectRequest::Method> EffectRequest::methodFromName(const QString &name) {
    if (name == QLatin1String("collage"))
        return Method::Collage;
    if (name == QLatin1String("caricature"))
        return Method::Caricature;
    if (name == QLatin1String("animated_caricature"))
        return Method::AnimatedCaricature;
    return std::nullopt;
}

} // namespace kelvoservice
