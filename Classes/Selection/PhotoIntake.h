#pragma once

#include "Platform/Services/ImagePickerControllerDelegate.h"
#include "Platform/Services/PhotoAsset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class BaseViewController;

namespace platform {
class ImagePickerController;
class PhotoLibrary;
} // namespace platform

// How one photo from the camera or the photo library enters the image store on a photo
// screen: the two buttons, the picker, and the intake of the picked photo, which is copied,
// shrunk to the upload size, turned upright and re-encoded off the main thread before its
// store name is handed to the screen. The loading overlay covers the screen from the pick to
// its end, whatever the end is. Belongs to its screen; main thread, except the file work.
class PhotoIntake : public QObject, public platform::ImagePickerControllerDelegate {
    Q_OBJECT

public:
    // What the screen gives: the event action of a pick (fixed when it starts), its add-image
    // step, and its own no-network alert.
    struct Screen {
        BaseViewController *controller = nullptr;
        std::function<QString()> action;
        std::function<void(const QString &name)> addImageWithNameAndUpdate;
        std::function<void()> noInternetMessage;
        // The library answering with no photo ends the pick quietly; off, it counts as a photo
        // of no size, which is refused as too small.
        bool endsOnEmptyAnswer = true;
        // How the picker shows and goes away (the tablet's library in a popover); unset, the
        // screen presents it modally and dismisses it. `dismissPicker` runs `done` once the
        // picker is gone.
        std::function<void(std::shared_ptr<platform::ImagePickerController>)> presentPicker;
        std::function<void(std::function<void()> done)> dismissPicker;
    };

    static const QString smallImageTitle;
    static constexpr int minimumSide = 100;

    explicit PhotoIntake(Screen screen);
    ~PhotoIntake() override;

    // Network test, then the camera picker (nothing without a camera) or the library picker.
    void clickSelectFromCamera();
    void clickSelectFromLibrary();

    void didFinishPickingMedia(platform::ImagePickerController *picker,
                               const platform::ImagePickerInfo &info) override;
    void didCancel(platform::ImagePickerController *picker) override;

    // The file work of an accepted photo, on the caller's thread: its bytes to the work file,
    // shrunk to the upload size, upright at JPEG quality 0.9, moved into the recent photos.
    // The store name; none, with the store unchanged and no work file left, when the photo
    // cannot be read whole, decoded, written or named.
    static std::optional<QString> storePhoto(const platform::PhotoAsset &asset,
                                             QString *error = nullptr);
    // "img.jpg" in the documents folder.
    static QString workFilePath();

    // The alerts of a pick's end.
    static void showSmallImageNotification();
    static void showUnknownError();

signals:
    // The pick is over, whatever its end; for those who wait on it.
    void pickEnded();

private:
    struct Pick;

    bool isOnline() const;
    void present(int sourceType);
    void dismissPicker(std::function<void()> done);
    void pickDismissed(const std::shared_ptr<Pick> &pick, const platform::ImagePickerInfo &info);
    void lookUpLibraryPhoto(const std::shared_ptr<Pick> &pick, const QUrl &referenceUrl);
    void searchPhotoStream(const std::shared_ptr<Pick> &pick, const QUrl &referenceUrl);
    // Any thread: the acceptance of the asset the library answered.
    static void accept(QPointer<PhotoIntake> intake, const std::shared_ptr<Pick> &pick,
                       const std::optional<platform::PhotoAsset> &asset);
    // Any thread: hides the overlay on the main thread, then runs `then` there.
    static void end(QPointer<PhotoIntake> intake, std::function<void(PhotoIntake *)> then = {});

    Screen m_screen;
};
