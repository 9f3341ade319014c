#pragma once

#include <QString>

namespace platform {

class DocumentInteractionController;
class ViewController;

// Hears a document hand-off. Every call is optional: the defaults do nothing.
class DocumentInteractionControllerDelegate {
public:
    virtual ~DocumentInteractionControllerDelegate();

    // The screen a preview would be shown over; none by default.
    virtual ViewController *documentInteractionControllerViewControllerForPreview(
        DocumentInteractionController &controller);
    // The document went to the application (its desktop entry id).
    virtual void documentInteractionControllerDidEndSendingToApplication(
        DocumentInteractionController &controller, const QString &application);
    // The open-in menu closed without a choice.
    virtual void
    documentInteractionControllerDidDismissOpenInMenu(DocumentInteractionController &controller);
};

} // namespace platform
