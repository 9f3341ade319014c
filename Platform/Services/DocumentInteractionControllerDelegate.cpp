/*
 * Gives every delegate call a body that does nothing, so a delegate overrides only the calls it
 * needs; the preview call answers null, meaning no screen.
 */
#include "DocumentInteractionControllerDelegate.h"

namespace platform {

DocumentInteractionControllerDelegate::~DocumentInteractionControllerDelegate() = default;

ViewController *
DocumentInteractionControllerDelegate::documentInteractionControllerViewControllerForPreview(
    DocumentInteractionController &) {
    return nullptr;
}

void DocumentInteractionControllerDelegate::documentInteractionControllerDidEndSendingToApplication(
    DocumentInteractionController &, const QString &) {}

void DocumentInteractionControllerDelegate::documentInteractionControllerDidDismissOpenInMenu(
    DocumentInteractionController &) {}

} // namespace platform
