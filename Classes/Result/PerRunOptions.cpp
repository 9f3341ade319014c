/*
 * Copies the user's saved options from the user defaults into a processing request before it runs.
 */
#include "Result/PerRunOptions.h"

#include "Platform/Core/UserDefaults.h"
#include "Processing/ProcessInfo.h"
#include "Processing/ProcessInfoCartoon.h"

const QString PerRunOptions::textKey = QStringLiteral("text");
const QString PerRunOptions::animationKey = QStringLiteral("Animation");
const QString PerRunOptions::watermarkKey = QStringLiteral("watermark");
const QString PerRunOptions::faceAutocropKey = QStringLiteral("Face autocrop");
const QString PerRunOptions::cartoonEffectKey = QStringLiteral("Cartoon effect");

void PerRunOptions::applyTo(ProcessInfo &request, bool templateAnimates) {
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    request.setText(defaults.stringForKey(textKey));
    request.setWaterMark(defaults.boolForKey(watermarkKey));
    // Animation needs both the template's support and the saved switch.
    request.setAnimated(templateAnimates && defaults.boolForKey(animationKey));
    // Only requests whose method is 0 go on to the crop and cartoon options; the rest keep the
    // settings above.
    if (request.method() != 0)
        return;
    if (auto *cartoon = dynamic_cast<ProcessInfoCartoon *>(&request)) {
        // Morphing follows the saved animation switch alone, without the template check used
        // above.
        cartoon->setUseMorphing(defaults.boolForKey(animationKey));
        cartoon->setUseCartoon(defaults.boolForKey(cartoonEffectKey));
    }
    request.setIsCropPortrait(defaults.boolForKey(faceAutocropKey));
    // This overrides the watermark set above, so method 0 requests always go without it.
    request.setWaterMark(false);
}
