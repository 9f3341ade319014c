#pragma once

#include "EffectRequest.h"
#include "RenderedEffect.h"

#include <QString>

#include <optional>

namespace kelvoservice {

// Turns a task's photos into its result: each photo cut and turned as the task says, then the
// collage (effect, montage, frame, caption, optional animation) or the caricature (face crop,
// warp, cartoon, optional morphing animation), at the requested size.
class EffectRenderer {
public:
    static constexpr int kDefaultSize = 1600;
    static constexpr int kMinSize = 32;
    static constexpr int kMaxSize = 4096;
    static constexpr int kAnimationFrames = 8;

    // The result, or nothing with `error` set to a message naming what is wrong (no photos,
    // too many, a photo that is empty, a bad crop or rotation, an unknown effect or
    // caricature type, a size outside kMinSize..kMaxSize). Safe to call from any thread.
    static std::optional<RenderedEffect> render(const EffectRequest &request,
                                                QString *error = nullptr);
};

} // namespace kelvoservice
