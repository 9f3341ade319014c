#pragma once

#include <QString>

namespace platform {

class MailComposeViewController;

// Told once how a mail composer ended, on the main thread.
class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;

    // result is a MailComposeViewController::Result; error is empty unless it failed.
    virtual void mailComposeControllerDidFinish(MailComposeViewController *controller, int result,
                                                const QString &error) = 0;
};

} // namespace platform
