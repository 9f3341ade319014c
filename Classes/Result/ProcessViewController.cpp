/*
 * Runs one processing request and shows its progress, then hands the result to the result screen.
 * A reset clears the last run and arms the next appearance, which starts the run on the shared
 * processing client with this screen as its delegate. The client's callbacks change the loading
 * text on each stage, count down the awaited result, or go back to a photo screen on failure. Once
 * the result arrives, the navigation stack is rebuilt so the result screen takes this screen's
 * place. Two user-default counters decide which promotion banner, if any, sits on the loading
 * overlay during the run.
 */
#include "Result/ProcessViewController.h"

#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/NavigationController.h"
#include "Processing/ProcessImageManager.h"
#include "Processing/ProcessInfo.h"
#include "Processing/ProcessInfoCartoon.h"
#include "Result/ResultViewController.h"
#include "Services/InstallTracker.h"
#include "Services/RemoteSettings.h"
#include "Services/TWAnalitic.h"
#include "Shell/LoadingViewController.h"
#include "Shell/kelvoAppDelegate.h"

#include <QEvent>
#include <QPalette>
#include <QPushButton>

#include <algorithm>
#include <mutex>

const QString ProcessViewController::analyticsName = QStringLiteral("processing");
const QString ProcessViewController::interfaceFileName = QStringLiteral("ProcessViewController");
const QString ProcessViewController::mirelleBannerImage =
    QStringLiteral("mirelle_lab_get_free_app.png");
const QString ProcessViewController::premiumBannerImage = QStringLiteral("exclusive_effects.png");
const QString ProcessViewController::bannerCounterKey =
    QStringLiteral("ProcessviewwFullscreenRate");
const QString ProcessViewController::initialProcessCountKey = QStringLiteral("InitialProcessCount");
const QString ProcessViewController::resultsCountKey = QStringLiteral("ResultsCount");
const QString ProcessViewController::premiumGroupName = QStringLiteral("platinum");

namespace {

// The stage codes the client reports to requestDoneState; any other code leaves the loading text
// as it is.
enum RunState : qint32 { Uploaded = 2, ResultReady = 3 };

// The photo screens a failure goes back to, by exact class.
bool isPhotoScreen(const platform::ViewController *screen) {
    // Compares the exact runtime class name, so a subclass of one of these screens does not match.
    const char *name = screen->metaObject()->className();
    return qstrcmp(name, "IpadTemplateViewController") == 0 ||
           qstrcmp(name, "MultiTemplateViewController") == 0 ||
           qstrcmp(name, "TemplateViewController") == 0;
}

// Reads, adds one and writes back, then synchronizes so the new count survives the application
// ending before the defaults save themselves.
void raiseCounter(const QString &key) {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setInteger(defaults.integerForKey(key) + 1, key);
    defaults.synchronize();
}

} // namespace

ProcessViewController::ProcessViewController(const QString &interfaceFile)
    : m_interfaceFile(interfaceFile) {}

ProcessViewController::~ProcessViewController() {
    ProcessImageManager *client = ProcessImageManager::defaultManager();
    // Clears the delegate only if it is still this screen, so a delegate set by another screen in
    // the meantime stays in place.
    if (client->delegate() == this)
        client->setDelegate(nullptr);
}

std::shared_ptr<ProcessViewController> ProcessViewController::defaultController() {
    // Kept for the process; never destroyed, so it never outlives the application object.
    static std::shared_ptr<ProcessViewController> *shared = nullptr;
    static std::once_flag made;
    // call_once makes the screen once, even when the first calls come from several threads at the
    // same time.
    std::call_once(made, [] {
        shared = new std::shared_ptr<ProcessViewController>(
            std::make_shared<ProcessViewController>(interfaceFileName));
    });
    return *shared;
}

bool ProcessViewController::isPromotionDue(qint64 count, qint64 start, qint64 repeat) {
    // Example: count 7, start 3, repeat 2 gives 4 % 2 == 0, so the promotion is due; count 8 gives
    // 5 % 2 == 1, so it is not. A repeat of 0 or below never makes it due and never divides.
    return repeat >= 1 && (count - start) % repeat == 0;
}

void ProcessViewController::loadView() {
    auto *screen = filledView(QColor(30, 30, 30));
    setView(screen);
}

void ProcessViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setScreenName(analyticsName);
    // The banners stay at the overlay's bottom edge as it follows the screen's size.
    loadingViewController()->view()->installEventFilter(this);
}

// Setting m_needProcess is what lets the next viewWillAppear start a run; without a reset,
// returning to this screen starts nothing.
void ProcessViewController::resetController() {
    m_needProcess = true;
    ProcessImageManager *client = ProcessImageManager::defaultManager();
    client->cancelProcess();
    client->setDelegate(nullptr);
    m_images.clear();
    m_processInfo.reset();
    m_resultData.clear();
    m_waitingResultsCount = -1;
    removeBanners();
}

void ProcessViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (!m_needProcess)
        return;
    // Raises the banner counter on each run, whether or not a banner then shows.
    showPromotionBanner();

    m_waitingResultsCount = 0;
    ProcessImageManager *client = ProcessImageManager::defaultManager();
    // The request must be on the client before startProcessImages, which runs with whatever
    // request the client holds.
    client->setProcessInfo(m_processInfo);
    client->setDelegate(this);
    client->startProcessImages(m_images);
    // From here until a callback lowers it, the count reads 1 while the run is under way.
    m_waitingResultsCount = 1;

    startLoading();
    layoutBanners();
    QString title = m_processInfo ? m_processInfo->templateName() : QString();
    // A request with no template name, such as a cartoon effect, is titled by its effect name; any
    // other request keeps the empty title.
    if (title.isEmpty())
        if (const auto *cartoon = dynamic_cast<const ProcessInfoCartoon *>(m_processInfo.get()))
            title = ProcessInfoCartoon::effectNameByType(cartoon->cartoonEffectType());
    setTitle(title);
    loadingViewController()->setLoadingText(platform::Bundle::localized("screen_process_upload"));
    // Cleared last, so a later appearance (back from a pushed or presented screen) does not start
    // the run again.
    m_needProcess = false;
}

bool ProcessViewController::isInNavigationStack() const {
    const platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return false;
    const QList<platform::NavigationController::Pointer> stack = navigation->viewControllers();
    // Compares raw pointers, so only this exact instance counts as being in the stack.
    return std::any_of(stack.begin(), stack.end(),
                       [this](const auto &screen) { return screen.get() == this; });
}

void ProcessViewController::requestDoneState(qint32 state, ProcessImageManager *) {
    // A user who has left the screen does not see stage texts from a run that still reports.
    if (!isInNavigationStack())
        return;
    if (state == Uploaded)
        loadingViewController()->setLoadingText(
            platform::Bundle::localized("screen_process_process"));
    else if (state == ResultReady)
        loadingViewController()->setLoadingText(
            platform::Bundle::localized("screen_process_download"));
}

void ProcessViewController::imageProcessingDone(const QByteArray &data, ProcessImageManager *) {
    if (!isInNavigationStack())
        return;
    // A result screen with nothing on it would look like success.
    if (!ResultViewController::canShowResultData(data)) {
        qWarning("ProcessViewController: the result is not an image");
        requestFailedWithError(platform::Bundle::localized("error_unknown"), nullptr);
        return;
    }
    m_resultData = data;
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    // The template's title goes to analytics with a fixed suffix appended to it; without a current
    // template, only the suffix is sent.
    TWAnalitic::sendAction(QStringLiteral("effect_apply"),
                           (current ? current->title() : QString()) + QStringLiteral("&value1=1"));
    raiseCounter(initialProcessCountKey);
    --m_waitingResultsCount;
    // With one result awaited, the count goes from 1 to 0 here and the result screen is shown.
    if (m_waitingResultsCount < 1)
        stopLoadingAndShowResults();
}

void ProcessViewController::requestFailedWithError(const QString &message, ProcessImageManager *) {
    if (!isInNavigationStack())
        return;
    // Keeps the count in step with imageProcessingDone, although a failure never shows the result
    // screen.
    --m_waitingResultsCount;
    stopLoading();
    platform::NavigationController *navigation = navigationController();
    const QList<platform::NavigationController::Pointer> stack = navigation->viewControllers();
    // Searches from the bottom of the stack, so the deepest photo screen is the one popped to;
    // without one, the stack stays and the alert shows over this screen.
    const auto photoScreen = std::find_if(
        stack.begin(), stack.end(), [](const auto &screen) { return isPhotoScreen(screen.get()); });
    if (photoScreen != stack.end())
        navigation->popToViewController(photoScreen->get(), true);
    auto *alert =
        new platform::AlertView(message, QString(), platform::Bundle::localized("message_ok"));
    alert->show();
}

// Builds the new stack without this screen and sets it in one step without animation, so this
// screen leaves and the result screen appears with no visible pop.
void ProcessViewController::stopLoadingAndShowResults() {
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    QList<platform::NavigationController::Pointer> stack = navigation->viewControllers();
    stack.removeIf([this](const auto &screen) { return screen.get() == this; });
    // The screen that will sit under the result screen refreshes its back button for its new
    // place.
    if (!stack.isEmpty())
        if (auto *below = qobject_cast<BaseViewController *>(stack.last().get()))
            below->updateBackButton();
    if (kelvoAppDelegate *delegate = appDelegate())
        if (const std::shared_ptr<Template> shown = delegate->obtainTemplate())
            shown->setMode(2);
    raiseCounter(resultsCountKey);

    std::shared_ptr<ResultViewController> result;
    // When the result screen itself pushed this screen for a new run, that same instance gets the
    // new result instead of a second result screen stacking up.
    if (!stack.isEmpty() &&
        qstrcmp(stack.last()->metaObject()->className(), "ResultViewController") == 0) {
        result = std::static_pointer_cast<ResultViewController>(stack.last());
    } else {
        result = std::make_shared<ResultViewController>(QStringLiteral("ResultViewController"));
        // Only a result screen made here is connected, so a screen kept in the stack gets no
        // second connection through this path.
        connect(result.get(), &ResultViewController::screenRequested, this,
                &ProcessViewController::screenRequested);
        connect(result.get(), &ResultViewController::presentedScreenRequested, this,
                &ProcessViewController::presentedScreenRequested);
        stack.append(result);
    }
    result->setProcessInfo(m_processInfo);
    result->setImages(m_images);
    result->setResutData(m_resultData);
    // The setters come before setViewControllers, so the result screen has its data when it
    // appears.
    navigation->setViewControllers(stack, false);
}

bool ProcessViewController::hasPremiumGroup() {
    kelvoAppDelegate *delegate = appDelegate();
    if (!delegate)
        return false;
    // A missing group list counts as empty, which means no premium banner.
    const kelvoAppDelegate::GroupList groups =
        delegate->arrGroups().value_or(kelvoAppDelegate::GroupList());
    return std::any_of(groups.begin(), groups.end(), [](const std::shared_ptr<Group> &group) {
        return group->name() == premiumGroupName;
    });
}

void ProcessViewController::showPromotionBanner() {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const qint64 count = defaults.integerForKey(bannerCounterKey) + 1;
    defaults.setInteger(count, bannerCounterKey);
    defaults.synchronize();

    const std::shared_ptr<RemoteSettings> settings = RemoteSettings::remoteSetting();
    const bool isPad = platform::Device::isPad();
    // The other application's banner is checked first, and the else-if means at most one banner
    // shows per run. Example: with start 1 and repeat 3, runs 1, 4, 7 and so on are due for it.
    if (isPromotionDue(count, settings->mirelleProcessingStartTime(),
                       settings->mirelleProcessingSeqTime()) &&
        !InstallTracker::isMirelleInstalled()) {
        m_getFreeMirelleButton =
            addBanner(mirelleBannerImage, isPad ? padBannerMargin : phoneBannerMargin);
        connect(m_getFreeMirelleButton, &QPushButton::clicked, this,
                &ProcessViewController::storeSheetRequested);
    } else if (isPromotionDue(count, settings->premiumProcessingStartTime(),
                              settings->premiumProcessingSeqTime()) &&
               hasPremiumGroup()) {
        // Without the group the banner would lead nowhere.
        m_goExclusiveSectionButton = addBanner(premiumBannerImage, 0);
        connect(m_goExclusiveSectionButton, &QPushButton::clicked, this,
                &ProcessViewController::goExclusiveSection);
    }
}

// The banner is a child of the overlay, so deleting the overlay deletes it too. It is sized to the
// image's device-independent size so that high-density images are not doubled. The margin is kept
// as a property for layoutBanners to read.
QPushButton *ProcessViewController::addBanner(const QString &image, int bottomMargin) {
    QWidget *overlay = loadingViewController()->view();
    const QPixmap picture = platform::Image::named(image).pixmap();
    auto *banner = new QPushButton(overlay);
    banner->setFlat(true);
    banner->setIcon(picture);
    banner->setIconSize(picture.deviceIndependentSize().toSize());
    banner->setFixedSize(picture.deviceIndependentSize().toSize());
    banner->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    banner->setProperty("bottomMargin", bottomMargin);
    banner->show();
    return banner;
}

bool ProcessViewController::eventFilter(QObject *watched, QEvent *event) {
    // Checks isViewLoaded first, so the filter never makes the overlay load its view just to
    // compare it.
    if (event->type() == QEvent::Resize && loadingViewController()->isViewLoaded() &&
        watched == loadingViewController()->view())
        layoutBanners();
    return BaseViewController::eventFilter(watched, event);
}

// Centres each banner horizontally above its margin. Example: overlay 320x480, banner 300x100,
// margin 20 gives x = 10 and y = 360.
void ProcessViewController::layoutBanners() {
    const QWidget *overlay = loadingViewController()->view();
    for (QPushButton *banner : {m_getFreeMirelleButton.data(), m_goExclusiveSectionButton.data()}) {
        if (!banner)
            continue;
        const int margin = banner->property("bottomMargin").toInt();
        banner->move((overlay->width() - banner->width()) / 2,
                     overlay->height() - banner->height() - margin);
        // Raised above the overlay's other contents, which may be added after the banner.
        banner->raise();
    }
}

void ProcessViewController::removeBanners() {
    // Each QPointer nulls itself once its button is deleted, and deleting a null pointer does
    // nothing, so calling this twice is harmless.
    delete m_getFreeMirelleButton.data();
    delete m_goExclusiveSectionButton.data();
}

void ProcessViewController::goExclusiveSection() {
    kelvoAppDelegate *delegate = appDelegate();
    std::shared_ptr<Group> premium;
    // When no group is named as the premium one, the current group is set to null.
    if (delegate) {
        for (const std::shared_ptr<Group> &group :
             delegate->arrGroups().value_or(kelvoAppDelegate::GroupList())) {
            if (group->name() == premiumGroupName) {
                premium = group;
                break;
            }
        }
        delegate->setCurrentGroup(premium);
        delegate->setCurrentTemplate(nullptr);
    }
    // The navigation controller is taken before resetController. The reset cancels the run and
    // drops the banners, including the one whose click got here.
    platform::NavigationController *navigation = navigationController();
    resetController();
    if (navigation) {
        // The tablet's home screen shows the current group. On the phone the group's grid goes
        // over the first screen; with nobody to show it the stack goes back to that screen.
        if (!platform::Device::isPad())
            emit groupScreenRequested(QStringLiteral("SelectTemplateViewController"));
        // Pops only when this screen is still on top, in case a handler of groupScreenRequested
        // has already changed the stack.
        if (navigation->topViewController() == this)
            navigation->popToRootViewController(true);
    }
    TWAnalitic::sendAction(QStringLiteral("platinum_banner_processing_accept"));
}
