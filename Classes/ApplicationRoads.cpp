/*
 * Turns screen requests into changes on the main navigation controller, the root of the delegate's
 * window. Each screen built here has its request signals connected to this object, so one request
 * leads to the next: the home screens and group grids reach openRequestedScreen, the photo screens
 * hand their photos to openCropScreen, and the crop and processing screens hand a run to
 * openProcessingScreen, which always reuses the one shared processing controller. The lambdas hold
 * the stack through a QPointer, so a request that comes after that navigation controller is gone
 * finds null and does nothing. Connections made with this object as context end when it goes with
 * the delegate.
 */
#include "ApplicationRoads.h"

#include "Browsing/IpadRootViewController.h"
#include "Browsing/RootViewController.h"
#include "Browsing/SelectTemplateViewController.h"
#include "Info/AboutViewController.h"
#include "Info/MirellePromoViewController.h"
#include "Info/WebBannerViewController.h"
#include "Platform/Core/Device.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "Processing/ProcessInfo.h"
#include "Result/CropViewController.h"
#include "Result/ProcessViewController.h"
#include "Result/ShareViewController.h"
#include "Selection/IpadTemplateViewController.h"
#include "Selection/MultiTemplateViewController.h"
#include "Selection/TemplateViewController.h"
#include "Services/RateManager.h"
#include "Services/StoreManager.h"
#include "Shell/kelvoAppDelegate.h"

#include <QPointer>

// The router asks for the photo screen of the current template in the screens' own mode.
static_assert(ScreenRoads::templateMode == TemplateViewController::kTemplateType);

namespace {

// The shared processing screen, reset for a run of the photos with the request, on top of the
// stack: moved up at once when it is in the stack already, else pushed; other screens are not
// served yet.
void openProcessingScreen(platform::NavigationController *navigation, const QString &interfaceFile,
                          const QList<Image> &images, std::shared_ptr<ProcessInfo> processInfo) {
    // Only the processing screen's interface file is served. A null stack, including a QPointer
    // whose navigation controller was deleted, or any other file leaves the stack untouched.
    if (!navigation || interfaceFile != ProcessViewController::interfaceFileName)
        return;
    const std::shared_ptr<ProcessViewController> processing =
        ProcessViewController::defaultController();
    // The same controller serves every run, so it is reset before the new photos and request are
    // set on it.
    processing->resetController();
    processing->setImages(images);
    processing->setProcessInfo(std::move(processInfo));
    // A copy of the stack. When the processing screen is already in it, as on a re-run from its
    // own result, every entry of it is removed and it is appended once, moving it to the top
    // without animation. For example, [home, grid, processing, crop] becomes [home, grid, crop,
    // processing]. The screens that were above it stay, now below it.
    QList<platform::NavigationController::Pointer> stack = navigation->viewControllers();
    if (stack.removeIf([&](const auto &screen) { return screen == processing; }) > 0) {
        stack.append(processing);
        navigation->setViewControllers(stack, false);
    } else {
        // Not in the stack yet, so it is pushed with animation.
        navigation->pushViewController(processing, true);
    }
}

// The crop screen with the chosen photos, pushed onto the stack; its run goes on to the shared
// processing screen.
void openCropScreen(QObject *context, platform::NavigationController *navigation,
                    const QString &interfaceFile, const QList<Image> &images) {
    // Only "CropViewController" is served; other files and a null stack are dropped.
    if (!navigation || interfaceFile != QLatin1String("CropViewController"))
        return;
    // On the tablet the "_Pad" interface file is loaded, giving "CropViewController_Pad".
    auto crop = std::make_shared<CropViewController>(
        platform::Device::isPad() ? QStringLiteral("%1_Pad").arg(interfaceFile) : interfaceFile);
    crop->setImages(images);
    // With context as the receiver, the connection ends when the roads object goes. The stack is
    // held weakly, so a run asked for after it is gone reaches openProcessingScreen as null and is
    // dropped there.
    QObject::connect(
        crop.get(), &CropViewController::screenRequested, context,
        [navigation = QPointer<platform::NavigationController>(navigation)](
            const QString &screen, const QList<Image> &photos, std::shared_ptr<ProcessInfo> info) {
            openProcessingScreen(navigation, screen, photos, std::move(info));
        });
    navigation->pushViewController(crop, true);
}

} // namespace

// Made a child of the delegate, which deletes it. The delegate therefore outlives it, and
// m_delegate stays a valid reference for its whole life.
ApplicationRoads::ApplicationRoads(kelvoAppDelegate &delegate)
    : QObject(&delegate), m_delegate(delegate) {}

// Null when the delegate has no window, or when the window's root is not a NavigationController,
// because qobject_cast then yields null.
platform::NavigationController *ApplicationRoads::mainNavigation() const {
    const platform::Window *window = m_delegate.window();
    return window ? qobject_cast<platform::NavigationController *>(window->rootViewController())
                  : nullptr;
}

// Only the home screen of the device's kind is made, and it replaces the whole stack without
// animation. Both kinds send (file, mode, flag); the flag is ignored.
void ApplicationRoads::showHome(platform::NavigationController &navigation) {
    if (platform::Device::isPad()) {
        auto home = std::make_shared<IpadRootViewController>();
        connect(
            home.get(), &IpadRootViewController::screenRequested, this,
            [this](const QString &file, qint64 mode, bool) { openRequestedScreen(file, mode); });
        navigation.setViewControllers({home}, false);
    } else {
        auto home = std::make_shared<RootViewController>();
        connect(
            home.get(), &RootViewController::screenRequested, this,
            [this](const QString &file, qint64 mode, bool) { openRequestedScreen(file, mode); });
        navigation.setViewControllers({home}, false);
    }
    // A result screen's re-run comes through the processing screen that made it.
    connect(
        ProcessViewController::defaultController().get(), &ProcessViewController::screenRequested,
        this,
        [navigation = QPointer<platform::NavigationController>(&navigation)](
            const QString &screen, const QList<Image> &photos, std::shared_ptr<ProcessInfo> info) {
            openProcessingScreen(navigation, screen, photos, std::move(info));
        });
    // The shared processing screen's share requests go to presentShareScreen, which serves only
    // "ShareViewController".
    connect(ProcessViewController::defaultController().get(),
            &ProcessViewController::presentedScreenRequested, this,
            &ApplicationRoads::presentShareScreen);
    // The premium banner: the premium group's grid over the home screen.
    connect(ProcessViewController::defaultController().get(),
            &ProcessViewController::groupScreenRequested, this,
            &ApplicationRoads::showGroupOverHome);
    // The store sheet is served by the store manager's purchase of the premium set, with no screen
    // pushed here.
    connect(ProcessViewController::defaultController().get(),
            &ProcessViewController::storeSheetRequested, this,
            [] { StoreManager::defaultManager()->buyMirelle(); });
}

// Dispatches on the exact interface file name, except the promotion, which is matched by prefix.
// The mode is used only by the tablet's and the phone's one-template photo screens. A missing main
// navigation controller drops the request.
void ApplicationRoads::openRequestedScreen(const QString &interfaceFile, qint64 quilleryType) {
    platform::NavigationController *navigation = mainNavigation();
    if (!navigation)
        return;
    // A weak handle for the multi-photo screen's later requests, so a crop asked for after this
    // stack is deleted is dropped.
    const QPointer<platform::NavigationController> stack(navigation);
    if (interfaceFile == QLatin1String("SelectTemplateViewController")) {
        // The grid's own requests come back into this method through makeGroupScreen.
        navigation->pushViewController(makeGroupScreen(), true);
        return;
    }
    if (interfaceFile == QLatin1String("IpadTemplateViewController")) {
        navigation->pushViewController(makeIpadPhotoScreen(quilleryType), true);
        return;
    }
    if (interfaceFile == QLatin1String("MultiTemplateViewController")) {
        // This screen takes no mode.
        auto photoScreen = std::make_shared<MultiTemplateViewController>();
        // The chosen photos go on to the crop screen, on the same stack.
        connect(photoScreen.get(), &MultiTemplateViewController::screenRequested, this,
                [this, stack](const QString &file, const QList<Image> &images) {
                    openCropScreen(this, stack, file, images);
                });
        navigation->pushViewController(photoScreen, true);
        return;
    }
    if (interfaceFile == QLatin1String("AboutViewController")) {
        auto about = std::make_shared<AboutViewController>();
        // On the phone the about screen is pushed onto the main stack.
        if (!platform::Device::isPad()) {
            navigation->pushViewController(about, true);
            return;
        }
        // On the tablet it is wrapped as the root of a navigation controller of its own and
        // presented as a form sheet.
        auto sheet = std::make_shared<platform::NavigationController>();
        sheet->setViewControllers({about}, false);
        sheet->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        navigation->presentViewController(sheet, true);
        return;
    }
    // Matched by prefix, and the full name is passed on as the screen's interface file, so any
    // file starting this way opens a promotion with that file.
    if (interfaceFile.startsWith(QLatin1String("MirellePromoViewController"))) {
        auto promotion = std::make_shared<MirellePromoViewController>(interfaceFile);
        // Opened from a home screen, it is always marked as not post-download. The share screen's
        // promotion instead passes on the flag it receives.
        promotion->setPostDownload(false);
        if (platform::Device::isPad())
            promotion->setModalPresentationStyle(
                platform::ViewController::ModalPresentationStyle::FormSheet);
        navigation->presentViewController(promotion, true);
        return;
    }
    // Any other name falls through here and nothing opens.
    if (interfaceFile == QLatin1String("TemplateViewController"))
        navigation->pushViewController(makePhotoScreen(quilleryType), true);
}

std::shared_ptr<IpadTemplateViewController>
ApplicationRoads::makeIpadPhotoScreen(qint64 quilleryType) {
    auto photoScreen = std::make_shared<IpadTemplateViewController>();
    photoScreen->setQuilleryType(quilleryType);
    // The stack is taken when the screen is built, not when it later asks for the crop screen; a
    // null one means its crop requests are dropped.
    const QPointer<platform::NavigationController> stack(mainNavigation());
    connect(photoScreen.get(), &IpadTemplateViewController::screenRequested, this,
            [this, stack](const QString &file, const QList<Image> &images) {
                openCropScreen(this, stack, file, images);
            });
    connect(photoScreen.get(), &IpadTemplateViewController::presentedScreenRequested, this,
            &ApplicationRoads::presentShareScreen);
    return photoScreen;
}

std::shared_ptr<TemplateViewController> ApplicationRoads::makePhotoScreen(qint64 quilleryType) {
    auto photoScreen = std::make_shared<TemplateViewController>();
    // kNoQuilleryType leaves the screen's own mode untouched, and any other value is set as its
    // mode.
    if (quilleryType != RootViewController::kNoQuilleryType)
        photoScreen->setQuilleryType(quilleryType);
    const QPointer<platform::NavigationController> stack(mainNavigation());
    // Its chosen photo goes on to the crop screen, on the same stack.
    connect(photoScreen.get(), &TemplateViewController::screenRequested, this,
            [this, stack](const QString &file, const QList<Image> &images) {
                openCropScreen(this, stack, file, images);
            });
    connect(photoScreen.get(), &TemplateViewController::presentedScreenRequested, this,
            &ApplicationRoads::presentShareScreen);
    return photoScreen;
}

// A grid tile re-enters openRequestedScreen, so it opens its photo screen by the same rules as a
// home tile.
std::shared_ptr<platform::ViewController> ApplicationRoads::makeGroupScreen() {
    auto grid = std::make_shared<SelectTemplateViewController>();
    connect(grid.get(), &SelectTemplateViewController::screenRequested, this,
            &ApplicationRoads::openRequestedScreen);
    return grid;
}

// Needs a non-empty main stack, and serves only the group grid's file.
void ApplicationRoads::showGroupOverHome(const QString &interfaceFile) {
    platform::NavigationController *navigation = mainNavigation();
    if (!navigation || interfaceFile != QLatin1String("SelectTemplateViewController") ||
        navigation->viewControllers().isEmpty())
        return;
    // Keeps only the first screen and puts a fresh grid over it, animated: [home, grid, photo,
    // processing] becomes [home, new grid].
    navigation->setViewControllers({navigation->viewControllers().first(), makeGroupScreen()},
                                   true);
}

void ApplicationRoads::presentShareScreen(const QString &interfaceFile,
                                          const ShareContent &content) {
    if (interfaceFile != QStringLiteral("ShareViewController"))
        return;
    platform::NavigationController *current = mainNavigation();
    // The navigation controller on top: one presented over the main one, if any.
    while (current) {
        auto *presented =
            qobject_cast<platform::NavigationController *>(current->presentedViewController());
        if (!presented)
            break;
        current = presented;
    }
    // Without a main navigation controller there is nothing to present from.
    if (!current)
        return;
    // On the tablet the "_Pad" interface file is loaded.
    auto share = std::make_shared<ShareViewController>(
        platform::Device::isPad() ? QStringLiteral("%1_Pad").arg(interfaceFile) : interfaceFile);
    share->setContent(content);
    connect(share.get(), &ShareViewController::rateUsAlertRequested, this,
            [] { RateManager::defaultManager()->showRateUsAlert(); });
    // The share screen is held weakly, so a request from a deleted share screen is dropped by the
    // null check.
    connect(share.get(), &ShareViewController::promotionScreenRequested, this,
            [screen = QPointer<ShareViewController>(share.get())](const QString &file,
                                                                  bool postDownload) {
                if (!screen)
                    return;
                auto promotion = std::make_shared<MirellePromoViewController>(file);
                promotion->setPostDownload(postDownload);
                if (platform::Device::isPad())
                    promotion->setModalPresentationStyle(
                        platform::ViewController::ModalPresentationStyle::FormSheet);
                // Over a form sheet the save-and-share screen never leaves the view, so the
                // save's waiting message is shown once the promotion has gone.
                connect(promotion.get(), &MirellePromoViewController::dismissed, screen, [screen] {
                    screen->showImageSaveError();
                    screen->showImageSaveComplete();
                });
                // Presented from the share screen itself, over its form sheet.
                screen->presentViewController(promotion, true);
            });
    // The share screen becomes the root of a navigation controller of its own, which is presented
    // as a form sheet.
    auto navigation = std::make_shared<platform::NavigationController>();
    navigation->setViewControllers({share}, false);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    current->presentViewController(navigation, true);
}

// The tablet's photo screen on a tablet, else the phone's; both are wired the same way to the crop
// screen.
std::shared_ptr<platform::ViewController> ApplicationRoads::photoScreen(qint64 quilleryType) {
    if (platform::Device::isPad())
        return makeIpadPhotoScreen(quilleryType);
    return makePhotoScreen(quilleryType);
}

// Only builds the banner, with the "_Pad" interface file on the tablet and the link set. Showing
// it is left to the caller.
std::shared_ptr<platform::ViewController> ApplicationRoads::webBanner(const QString &link) {
    const QString file = WebBannerViewController::interfaceFileName;
    auto banner = std::make_shared<WebBannerViewController>(
        platform::Device::isPad() ? QStringLiteral("%1_Pad").arg(file) : file);
    banner->setLink(link);
    return banner;
}
