#pragma once

// Told by the option screen that the user applied changed options, which are in the user
// defaults by then.
class EffectSettingsViewControllerDelegate {
public:
    virtual ~EffectSettingsViewControllerDelegate() = default;

    virtual void effectSettingsApplied() = 0;
};
