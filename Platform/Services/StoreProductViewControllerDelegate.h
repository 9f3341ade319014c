#pragma once

namespace platform {

class StoreProductViewController;

// Told when the user closes a store sheet, on the main thread.
class StoreProductViewControllerDelegate {
public:
    virtual ~StoreProductViewControllerDelegate() = default;

    virtual void productViewControllerDidFinish(StoreProductViewController *controller) = 0;
};

} // namespace platform
