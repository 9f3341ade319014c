#pragma once

namespace platform {

class MessageComposeViewController;

// Told once how a message composer ended, on the main thread.
class MessageComposeViewControllerDelegate {
public:
    virtual ~MessageComposeViewControllerDelegate() = default;

    // result is a MessageComposeViewController::Result.
    virtual void messageComposeViewControllerDidFinish(MessageComposeViewController *controller,
                                                       int result) = 0;
};

} // namespace platform
