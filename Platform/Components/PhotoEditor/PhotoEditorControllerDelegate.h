#pragma once

#include <memory>

namespace platform {

class Image;
class PhotoEditorController;

// What a photo editor tells the screen that opened it. The editor holds its delegate weakly:
// once the delegate is destroyed the editor tells nobody and closes itself.
class PhotoEditorControllerDelegate {
public:
    PhotoEditorControllerDelegate();
    virtual ~PhotoEditorControllerDelegate();
    PhotoEditorControllerDelegate(const PhotoEditorControllerDelegate &) = delete;
    PhotoEditorControllerDelegate &operator=(const PhotoEditorControllerDelegate &) = delete;

    // Done, with the edited screen-sized copy. The full-size image comes from
    // PhotoEditorController::renderFullSize.
    virtual void photoEditorDidFinish(PhotoEditorController *editor, const Image &image) = 0;
    // Cancel: every edit has been dropped.
    virtual void photoEditorDidCancel(PhotoEditorController *editor) = 0;

private:
    friend class PhotoEditorController;

    // Expires with the delegate; the editor's weak reference watches it.
    std::shared_ptr<const bool> m_lifetime;
};

} // namespace platform
