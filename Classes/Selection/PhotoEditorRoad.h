#pragma once

#include "Platform/UI/Image.h"
#include "ShareContent.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class BaseViewController;
class Image;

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
    // The editor with `tools` on the full-size stored photo of `image`, which is kept in
    // `original` for the render after Done.
    static bool openWithTools(BaseViewController &screen,
                              platform::PhotoEditorControllerDelegate *delegate, const Image &image,
                              const QStringList &tools, platform::Image &original);
    // Renders the edits of the editor that reported Done on `original` (the editor's own
    // render is used, or the photo itself when it brings none), keeps it among the results as
    // JPEG and hands it to `done` on the main thread while the screen lives. The overlay goes
    // when the render ends; a failed render ends there.
    static void renderAndKeep(QPointer<BaseViewController> screen,
                              const platform::PhotoEditorController &editor,
                              const platform::Image &original,
                              std::function<void(const platform::Image &)> done);

    // What is the screen's own on the way back from Done.
    struct Finish {
        // The screen's mode: -1 the editor group, -2 the stickers group.
        qint64 quilleryType = -1;
        // The loading overlay comes up before the editor leaves (and goes again when the
        // editor is gone by then); otherwise once it has left.
        bool loadingBeforeDismiss = false;
        // Runs when the editor has left, before the render.
        std::function<void()> dismissed;
        // The kept result for the screen to present, by its interface file.
        std::function<void(const QString &interfaceFile, const ShareContent &content)> handOn;
    };
    // The editor reported Done: the group's done event goes out, the editor is dismissed from
    // the screen's navigation controller, its edits are rendered on `original` and kept
    // (renderAndKeep), and the result goes to the save-and-share screen with the mode.
    static void finish(BaseViewController &screen, platform::PhotoEditorController *editor,
                       const platform::Image &original, Finish steps);
};
