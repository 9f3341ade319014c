#pragma once

#include "Platform/UI/Image.h"

#include <QPointer>

#include <functional>

class BaseViewController;

namespace platform {
class PhotoEditorController;
class PhotoEditorControllerDelegate;
} // namespace platform

// What the photo screens share on the photo editor's road: the editor opened on a full-size
// photo over the navigation controller, and the edits rendered again on it after Done and kept
// among the results. Main thread, except where said.
class PhotoEditorRoad {
public:
    static constexpr qreal resultJpegQuality = 0.8;

    PhotoEditorRoad() = delete;

    // The editor on `original`, presented from the screen's navigation controller under the
    // loading overlay; false, with the unknown-error alert, when it cannot open.
    static bool open(BaseViewController &screen, platform::PhotoEditorControllerDelegate *delegate,
                     const platform::Image &original);
    // Renders the edits of the editor that reported Done on `original` (the editor's own
    // render is used, or the photo itself when it brings none), keeps it among the results as
    // JPEG and hands it to `done` on the main thread while the screen lives. The overlay goes
    // when the render ends; a failed render ends there.
    static void renderAndKeep(QPointer<BaseViewController> screen,
                              const platform::PhotoEditorController &editor,
                              const platform::Image &original,
                              std::function<void(const platform::Image &)> done);
};
