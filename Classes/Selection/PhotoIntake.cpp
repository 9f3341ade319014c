/*
 * Brings one photo from the camera or the library into the image store for a photo screen. The
 * buttons test the network and present the picker. A finished pick raises the overlay, dismisses
 * the picker and then finds the asset: a camera shot is first written to the saved-photos album
 * and looked up by the returned URL, a library photo by its reference URL (falling back to the
 * photo stream), and a loose file by its path. accept checks the size and frame limit and runs
 * storePhoto, and every path finishes in end, which takes the overlay down on the main thread,
 * runs the closing step and emits pickEnded.
 */
#include "PhotoIntake.h"

#include "Catalogue/CacheManager.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Services/ImagePickerController.h"
#include "Platform/Services/ImagePickerInfo.h"
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageFrameLimit.h"
#include "Platform/UI/JpegStructure.h"
#include "Services/ServiceContext.h"
#include "Services/TWAnalitic.h"
#include "Shell/BaseViewController.h"
#include "Utilities/TWImagesHelper.h"
#include "Utilities/Utility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>

using platform::ImagePickerController;
using platform::PhotoAsset;

const QString PhotoIntake::smallImageTitle =
    QStringLiteral("Image is too small. Select another image.");

namespace {

// JPEG quality of the upright re-encode in storePhoto.
constexpr qreal kUprightQuality = 0.9;

// Every storePhoto failure goes through here, so the work file is removed whichever step failed,
// and the reason reaches the caller when it passed a string.
std::optional<QString> failed(QString *error, const QString &why) {
    if (error)
        *error = why;
    QFile::remove(PhotoIntake::workFilePath());
    return std::nullopt;
}

} // namespace

// One pick, from the picker's answer to its end: the library object every lookup goes
// through, the event action fixed at its start and the label once the source is known.
struct PhotoIntake::Pick {
    // The Pick is shared by its callbacks, so the library object lives until the last lookup has
    // answered.
    std::shared_ptr<platform::PhotoLibrary> library;
    QString action;
    QString label;
    // Copied from the Screen when the pick starts.
    bool endsOnEmptyAnswer = true;
};

PhotoIntake::PhotoIntake(Screen screen) : m_screen(std::move(screen)) {}

PhotoIntake::~PhotoIntake() = default;

bool PhotoIntake::isOnline() const {
    const ServiceContext *context = ServiceContext::current();
    // With no service context, the network counts as off; any non-zero status counts as on.
    return context && context->networkStatus() != 0;
}

void PhotoIntake::clickSelectFromCamera() {
    if (!isOnline()) {
        m_screen.controller->showNoInternetMessage();
        return;
    }
    // On a device without a camera the button does nothing and shows no alert.
    if (!ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera))
        return;
    present(int(ImagePickerController::SourceType::Camera));
}

void PhotoIntake::clickSelectFromLibrary() {
    if (!isOnline()) {
        m_screen.controller->showNoInternetMessage();
        return;
    }
    present(int(ImagePickerController::SourceType::PhotoLibrary));
}

void PhotoIntake::present(int sourceType) {
    auto picker = std::make_shared<ImagePickerController>();
    // The int is cast back to the picker's SourceType.
    picker->setSourceType(ImagePickerController::SourceType(sourceType));
    picker->setDelegate(this);
    if (m_screen.presentPicker)
        m_screen.presentPicker(picker);
    else
        m_screen.controller->presentViewController(picker, true);
}

void PhotoIntake::dismissPicker(std::function<void()> done) {
    if (m_screen.dismissPicker)
        m_screen.dismissPicker(std::move(done));
    else
        m_screen.controller->dismissViewController(true, std::move(done));
}

void PhotoIntake::didCancel(ImagePickerController *) {
    dismissPicker({});
}

void PhotoIntake::didFinishPickingMedia(ImagePickerController *,
                                        const platform::ImagePickerInfo &info) {
    // The overlay goes up before the picker leaves; every path from here ends in end(), which
    // takes it down.
    m_screen.controller->startLoading();
    auto pick = std::make_shared<Pick>();
    pick->library = std::make_shared<platform::PhotoLibrary>();
    // Read once here, so a later change on the screen does not alter this pick's event.
    pick->action = m_screen.action ? m_screen.action() : QStringLiteral("photo_selected");
    pick->endsOnEmptyAnswer = m_screen.endsOnEmptyAnswer;
    QPointer<PhotoIntake> self(this);
    // If the intake is destroyed during the dismissal, the pick is dropped and nothing else runs.
    dismissPicker([self, pick, info] {
        if (self)
            self->pickDismissed(pick, info);
    });
}

void PhotoIntake::pickDismissed(const std::shared_ptr<Pick> &pick,
                                const platform::ImagePickerInfo &info) {
    // The network is read once after the dismissal; both the branches and the offline end below
    // use this value.
    const bool online = isOnline();
    QPointer<PhotoIntake> self(this);
    // An image in the answer means the camera. It has no library entry yet, so it is written to
    // the album and looked up by the URL that the write returns.
    if (!info.originalImage.isNull()) {
        pick->label = QStringLiteral("from_camera");
        // The photo goes to the saved-photos album, network or not.
        pick->library->writeImageToSavedPhotosAlbum(
            info.originalImage, info.mediaMetadata,
            [self, pick, online](const QUrl &url,
                                 const std::optional<platform::PhotoLibraryError> &error) {
                const ServiceContext *context = ServiceContext::current();
                if (!context || context->networkStatus() == 0) {
                    // Gone since the dismissal: the pick ends here, with the alert. Gone
                    // before it, the dismissal has ended the pick already.
                    if (online)
                        end(self, [](PhotoIntake *intake) {
                            if (intake->m_screen.noInternetMessage)
                                intake->m_screen.noInternetMessage();
                        });
                    return;
                }
                // A failed album write ends the pick quietly.
                if (error) {
                    end(self);
                    return;
                }
                pick->library->assetForUrl(
                    url, [self, pick](const std::optional<PhotoAsset> &asset,
                                      const std::optional<platform::PhotoLibraryError> &lookup) {
                        if (lookup) {
                            end(self);
                            return;
                        }
                        // The lookup may answer with no asset; accept decides what that means.
                        accept(self, pick, asset);
                    });
            });
    } else if (online) {
        pick->label = QStringLiteral("from_gallery");
        if (!info.referenceUrl.isEmpty()) {
            lookUpLibraryPhoto(pick, info.referenceUrl);
        } else {
            // A file outside the library is taken where it lies.
            const QString path = info.fileUrl.toLocalFile();
            // Run on the thread pool because accept does storePhoto's file work on its calling
            // thread.
            QThreadPool::globalInstance()->start([self, pick, path] {
                accept(self, pick, PhotoAsset(path, QFileInfo(path).lastModified()));
            });
        }
    }
    // Offline ends the pick at once with the screen's alert. A camera shot's album write above
    // still runs, and its offline branch ends nothing more because `online` is false.
    if (!online) {
        end(self, [](PhotoIntake *intake) {
            if (intake->m_screen.noInternetMessage)
                intake->m_screen.noInternetMessage();
        });
    }
}

void PhotoIntake::lookUpLibraryPhoto(const std::shared_ptr<Pick> &pick, const QUrl &referenceUrl) {
    QPointer<PhotoIntake> self(this);
    pick->library->assetForUrl(
        referenceUrl,
        [self, pick, referenceUrl](const std::optional<PhotoAsset> &asset,
                                   const std::optional<platform::PhotoLibraryError> &error) {
            // A lookup error ends the pick quietly.
            if (error) {
                end(self);
                return;
            }
            if (asset) {
                accept(self, pick, asset);
                return;
            }
            // No error but no asset: the photo stream albums are searched instead, starting from
            // the main thread.
            platform::MainQueue::async([self, pick, referenceUrl] {
                if (self)
                    self->searchPhotoStream(pick, referenceUrl);
            });
        });
}

void PhotoIntake::searchPhotoStream(const std::shared_ptr<Pick> &pick, const QUrl &referenceUrl) {
    QPointer<PhotoIntake> self(this);
    pick->library->enumerateAlbums(
        platform::PhotoAlbum::PhotoStream,
        [self, pick, referenceUrl](const QList<platform::PhotoAlbum> &albums,
                                   const std::optional<platform::PhotoLibraryError> &error) {
            if (!error) {
                for (const platform::PhotoAlbum &album : albums) {
                    for (const PhotoAsset &asset : album.assets()) {
                        // The first asset whose URL matches the reference ends the search.
                        if (asset.url() == referenceUrl) {
                            accept(self, pick, asset);
                            return;
                        }
                    }
                }
            }
            // Found nowhere: the pick ends rather than leave the overlay up.
            end(self);
        });
}

void PhotoIntake::accept(QPointer<PhotoIntake> intake, const std::shared_ptr<Pick> &pick,
                         const std::optional<PhotoAsset> &asset) {
    if (!asset) {
        // Whether an empty answer ends quietly or shows the too-small alert depends on the
        // screen's setting.
        if (pick->endsOnEmptyAnswer)
            end(intake);
        else
            end(intake, [](PhotoIntake *) { showSmallImageNotification(); });
        return;
    }
    // The size comes from the asset, before any decode. For example, 1200x90 has a shortest side
    // of 90, under minimumSide 100, and is refused as too small. An empty size gets the unknown
    // error instead.
    const QSize size = asset->dimensions();
    if (size.isEmpty()) {
        qWarning("PhotoIntake: %s holds no readable image", qUtf8Printable(asset->filePath()));
        end(intake, [](PhotoIntake *) { showUnknownError(); });
        return;
    }
    if (std::min(size.width(), size.height()) < minimumSide) {
        end(intake, [](PhotoIntake *) { showSmallImageNotification(); });
        return;
    }
    // Refused like a photo too small: nothing decoded, stored or logged.
    QString why;
    if (QImageReader reader(asset->filePath()); !platform::ImageFrameLimit::allows(reader, &why)) {
        qWarning("PhotoIntake: %s: %s", qUtf8Printable(asset->filePath()), qUtf8Printable(why));
        end(intake, [](PhotoIntake *) { showUnknownError(); });
        return;
    }
    // The event goes out before the store work, so a pick that fails to store is still counted.
    TWAnalitic::sendAction(pick->action, pick->label);
    const std::optional<QString> name = storePhoto(*asset, &why);
    if (!name) {
        qWarning("PhotoIntake: the photo is not taken: %s", qUtf8Printable(why));
        end(intake, [](PhotoIntake *) { showUnknownError(); });
        return;
    }
    // The name is captured by value; the screen's add step runs on the main thread after the
    // overlay is down.
    end(intake, [name = *name](PhotoIntake *self) {
        if (self->m_screen.addImageWithNameAndUpdate)
            self->m_screen.addImageWithNameAndUpdate(name);
    });
}

void PhotoIntake::end(QPointer<PhotoIntake> intake, std::function<void(PhotoIntake *)> then) {
    // Every end is posted to the main queue, so accept may call this from any thread, while the
    // screen and its overlay are touched only on the main thread.
    platform::MainQueue::async([intake, then = std::move(then)] {
        PhotoIntake *self = intake.data();
        // If the intake was destroyed, nothing runs here, not even pickEnded.
        if (!self)
            return;
        // The overlay goes first, so the alerts and the add step that follow are not under it.
        self->m_screen.controller->stopLoading();
        if (then)
            then(self);
        // Emitted last, after the closing step, whatever that step was.
        emit self->pickEnded();
    });
}

QString PhotoIntake::workFilePath() {
    // The same fixed path serves every pick; storePhoto writes it and removes it again.
    return QDir(platform::HomeRoot::documentsDirectory()).filePath(QStringLiteral("img.jpg"));
}

std::optional<QString> PhotoIntake::storePhoto(const PhotoAsset &asset, QString *error) {
    const QString work = workFilePath();
    // Creates the documents folder if it does not exist yet.
    QDir().mkpath(QFileInfo(work).absolutePath());
    QString why;
    // A photo over the upload size is shrunk straight from the library's file: the copy and
    // the shrunk file the resize would write and read back never reach the disk, and the
    // bytes decoded below are the same.
    const QByteArray shrunk = TWImagesHelper::shrunkJpeg(asset.filePath(), 0, &why);
    // An empty result with a reason is a failure. An empty result with no reason means nothing was
    // shrunk, so the photo is copied to the work file instead.
    if (shrunk.isEmpty() && !why.isEmpty())
        return failed(error, why);
    platform::Image image;
    if (!shrunk.isEmpty()) {
        image = platform::Image::fromData(shrunk, &why);
    } else {
        if (!TWImagesHelper::saveAssetRepresentation(asset.defaultRepresentation(), work, &why))
            return failed(error, why);
        // The decoder fills a cut-off JPEG with grey and calls it a success.
        const platform::JpegStructure structure = platform::JpegStructure::readFile(work);
        // Only a file that reads as JPEG is checked for completeness; other formats go straight
        // on.
        if (structure.isJpeg() && !structure.isComplete())
            return failed(error,
                          QStringLiteral("%1 is not a whole JPEG image").arg(asset.filePath()));
        // A zero return is a failure only when it comes with a reason.
        if (TWImagesHelper::resizeFile(work, 0, &why) == 0 && !why.isEmpty())
            return failed(error, why);
        image = platform::Image::fromFile(work, &why);
    }
    if (image.isNull())
        return failed(error, QStringLiteral("cannot decode %1: %2").arg(asset.filePath(), why));
    // The upright image is written to the work path in both branches, including when it was
    // decoded from the shrunk bytes in memory.
    if (!Utility::fixOrientationOfImage(image).writeJpegFile(work, kUprightQuality, &why))
        return failed(error, why);
    const std::optional<QString> name = CacheManager::addImageAtPathToRecents(work);
    if (!name)
        return failed(error, QStringLiteral("the image store cannot take %1").arg(work));
    // The work file is removed only after the store has named the photo; on the failure paths,
    // failed() removes it.
    QFile::remove(work);
    return name;
}

void PhotoIntake::showSmallImageNotification() {
    // The title is the fixed English string; only the button text comes from the bundle.
    auto *alert = new platform::AlertView(
        smallImageTitle, QString(),
        platform::Bundle::main().localizedString(QStringLiteral("message_ok")));
    alert->show();
}

void PhotoIntake::showUnknownError() {
    const platform::Bundle &bundle = platform::Bundle::main();
    auto *alert =
        new platform::AlertView(QString(), bundle.localizedString(QStringLiteral("error_unknown")),
                                bundle.localizedString(QStringLiteral("message_ok")));
    alert->show();
}
