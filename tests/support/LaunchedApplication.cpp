/*
 * Runs the real program inside the test process. The constructor readies the EventLogFixture and
 * writes its service settings file, whose path launch() passes on the command line along with the
 * home root; launch() builds a fresh ApplicationMain and waits for its window. The accessors reach
 * the delegate, navigation stack and screens, and each is null when no program runs. Gesture
 * helpers tap real widgets through Finger, and the event queries read what the local service
 * received.
 */
#include "LaunchedApplication.h"

#include "ApplicationMain.h"
#include "Browsing/IpadRootViewController.h"
#include "Browsing/RootViewController.h"
#include "Catalogue/Group.h"
#include "Finger.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"

#include <QCoreApplication>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>

using platform::Application;
using State = platform::Application::State;

LaunchedApplication::LaunchedApplication() : m_fixture(std::make_unique<EventLogFixture>()) {
    // Errors land in m_error, which isReady() reads; a failed construction leaves the URL opener
    // untouched.
    if (!m_fixture->isReady()) {
        m_error = m_fixture->errorString();
        return;
    }
    m_settingsFile = m_fixture->scratchPath(QStringLiteral("ServiceSettings.json"));
    if (!m_fixture->service().writeSettingsFile(m_settingsFile, &m_error))
        return;
    // Records every outside URL and reports success, so the application carries on as if the
    // desktop had opened it. The lambda captures this, which is why the destructor clears the
    // opener.
    Application::shared().setUrlOpener([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
}

LaunchedApplication::~LaunchedApplication() {
    // Button 0 closes each alert as its first button would.
    for (platform::AlertView *alert : platform::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0);
    quit();
    // Screens let go at the last turn are deleted now, their web views with them, while their
    // home and the service are still there.
    QCoreApplication::sendPostedEvents();
    // The plain call delivers posted events, which may themselves schedule deleteLater. Outside an
    // event loop, deferred deletions are delivered only when asked for by type, hence the second
    // call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Application::shared().setApplicationIconBadgeNumber(0);
    Application::shared().setUrlOpener({});
    // The idiom is process-wide, so it goes back to Phone to keep a tablet test's setting from
    // carrying into the next test.
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
    // This comes last so that the home and the service outlive the deletions above.
    m_fixture.reset();
}

bool LaunchedApplication::launch(const QStringList &extraArguments) {
    m_program = std::make_unique<ApplicationMain>();
    // The program name comes first, as argv[0], and the test's extra arguments follow the home and
    // settings options.
    const QStringList arguments =
        QStringList{QStringLiteral("kelvo"), QStringLiteral("--home"), platform::HomeRoot::path(),
                    QStringLiteral("--settings"), m_settingsFile} +
        extraArguments;
    if (!m_program->start(arguments, &m_error))
        return false;
    if (!QTest::qWaitForWindowExposed(m_program->window())) {
        m_error = QStringLiteral("the application's window was not shown");
        return false;
    }
    // This is set after start, once the delegate and its Wi-Fi reachability object exist.
    delegate()->wifiReach()->setSimulatedStatus(platform::Reachability::ReachableViaWiFi);
    return true;
}

bool LaunchedApplication::launchWithToken(const QStringList &extraArguments) {
    if (!launch(extraArguments))
        return false;
    // Waits up to qWaitFor's default five seconds.
    if (!QTest::qWaitFor([this] { return !delegate()->deviceToken().isEmpty(); })) {
        m_error = QStringLiteral("no push token was handed over");
        return false;
    }
    return true;
}

void LaunchedApplication::quit() {
    // Deleting the program ends it. The state change and the session end follow what a process
    // exit leaves behind, and the home on disk stays for the next launch.
    m_program.reset();
    Application::shared().enterState(State::Inactive);
    TWAnalitic::endSession();
}

kelvoAppDelegate *LaunchedApplication::delegate() const {
    return m_program ? m_program->delegate() : nullptr;
}

platform::NavigationController *LaunchedApplication::navigation() const {
    return delegate() ? delegate()->navigationController() : nullptr;
}

QStringList LaunchedApplication::stack() const {
    QStringList names;
    if (platform::NavigationController *main = navigation()) {
        // The class name comes from each screen's meta-object.
        for (const auto &screen : main->viewControllers())
            names << QString::fromLatin1(screen->metaObject()->className());
    }
    return names;
}

platform::ViewController *LaunchedApplication::first() const {
    platform::NavigationController *main = navigation();
    return main && !main->viewControllers().isEmpty() ? main->viewControllers().first().get()
                                                      : nullptr;
}

RootViewController *LaunchedApplication::home() const {
    return qobject_cast<RootViewController *>(first());
}

platform::ViewController *LaunchedApplication::top() const {
    platform::NavigationController *main = navigation();
    return main ? main->topViewController() : nullptr;
}

platform::ViewController *LaunchedApplication::presented() const {
    platform::NavigationController *main = navigation();
    return main ? main->presentedViewController() : nullptr;
}

void LaunchedApplication::tapInfo() {
    std::shared_ptr<platform::BarButtonItem> item;
    if (RootViewController *screen = home())
        item = screen->btnInfo();
    else if (auto *tablet = qobject_cast<IpadRootViewController *>(first()))
        item = tablet->infoBtn();
    QWidget *button = item ? item->customView() : nullptr;
    if (button)
        Finger(button).tap(button->rect().center());
}

bool LaunchedApplication::tapGroupTile(const QString &name) {
    RootViewController *screen = home();
    platform::CollectionView *page =
        screen ? screen->tableForTag(RootViewController::kCategoryTableTag) : nullptr;
    if (!page)
        return false;
    const QList<std::shared_ptr<Group>> groups = screen->categoryGroups();
    // Takes the first group with exactly that name; its position in categoryGroups() is used as
    // the tile's index.
    const auto found = std::find_if(groups.cbegin(), groups.cend(),
                                    [&name](const auto &group) { return group->name() == name; });
    if (found == groups.cend())
        return false;
    const platform::IndexPath path(0, int(found - groups.cbegin()));
    // Scrolling without animation and laying out at once makes the cell exist now.
    // ScrollPosition::None may leave the tile only partly shown, so the tap goes to its shown
    // part.
    page->scrollToItemAtIndexPath(path, platform::CollectionView::ScrollPosition::None, false);
    page->layoutIfNeeded();
    platform::CollectionViewCell *cell = page->cellForItemAtIndexPath(path);
    if (!cell)
        return false;
    Finger(page).tapShownPart(cell);
    return true;
}

bool LaunchedApplication::goToBackground() {
    // Requires a launched program, since m_program is dereferenced.
    m_program->window()->showMinimized();
    return QTest::qWaitFor(
        [] { return Application::shared().applicationState() == State::Background; });
}

bool LaunchedApplication::becomeActive() {
    platform::Window *window = m_program->window();
    window->showNormal();
    window->activateWindow();
    return QTest::qWaitFor(
        [] { return Application::shared().applicationState() == State::Active; });
}

QList<ServiceRequest> LaunchedApplication::events(const QString &action) {
    QList<ServiceRequest> found;
    for (const ServiceRequest &request : m_fixture->eventsSoFar()) {
        // Keeps the requests whose e_action item equals the action exactly.
        if (EventLogFixture::item(request, QStringLiteral("e_action")) == action)
            found << request;
    }
    return found;
}

bool LaunchedApplication::waitForHit(qint64 id, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            for (const ServiceRequest &request :
                 m_fixture->service().requests(QStringLiteral("/counter/log.php"))) {
                // Matches the id in its decimal form against the request's id query item; the
                // check repeats on each qWaitFor poll until timeoutMs.
                if (request.queryItems().queryItemValue(QStringLiteral("id")) ==
                    QString::number(id))
                    return true;
            }
            return false;
        },
        timeoutMs);
}
