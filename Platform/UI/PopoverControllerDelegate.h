#pragma once

namespace platform {

class PopoverController;

// Told when the user closes a popover by touching outside it; a popover dismissed in code
// tells nobody. Not owned by the popover.
class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;

    virtual void popoverControllerDidDismissPopover(PopoverController *popover) = 0;
};

} // namespace platform
