/*
 * Drives the application in the test process for screen tests. start() writes a settings file
 * pointing at the fixture's service, then starts m_program with the home root and that file. It
 * also captures every URL the application would open in `opened`, waits until the window is
 * exposed, and takes the delegate. Each screen accessor walks the delegate's navigation controller
 * and returns null before start() has succeeded. The tap helpers find a widget or cell and tap it
 * with a Finger. The destructor dismisses the visible alerts, removes the URL opener and closes
 * the window.
 */
#include "RunningApplication.h"

#include "Browsing/IpadRootViewController.h"

#include "EventLogFixture.h"
#include "Finger.h"

#include "Browsing/RootViewController.h"
#include "Catalogue/Group.h"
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
#include "Shell/kelvoAppDelegate.h"

#include <QTest>

#include <QtDebug>
#include <algorithm>

RunningApplication::RunningApplication(EventLogFixture &env) : m_env(env) {}

// Each visible alert is dismissed with button index 0, so none outlives the test.
RunningApplication::~RunningApplication() {
    for (platform::AlertView *alert : platform::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0);
    // The opener is cleared because its lambda captures this.
    platform::Application::shared().setUrlOpener({});
    if (m_program.window())
        m_program.window()->close();
}

bool RunningApplication::start(const QStringList &arguments) {
    QString error;
    const QString settings = m_env.scratchPath(QStringLiteral("ServiceSettings.json"));
    // Either step's error is logged, and "kelvo" is passed as the first argument, ahead of the
    // caller's arguments.
    if (!m_env.service().writeSettingsFile(settings, &error) ||
        !m_program.start(QStringList{QStringLiteral("kelvo"), QStringLiteral("--home"),
                                     platform::HomeRoot::path(), QStringLiteral("--settings"),
                                     settings} +
                             arguments,
                         &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    // The opener answers true without opening anything, so the application sees success while the
    // test reads `opened`.
    platform::Application::shared().setUrlOpener([this](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // If the window is never exposed, m_delegate stays null and every screen accessor returns
    // null.
    if (!QTest::qWaitForWindowExposed(m_program.window()))
        return false;
    m_delegate = m_program.delegate();
    m_delegate->wifiReach()->setSimulatedStatus(2);
    return true;
}

platform::NavigationController *RunningApplication::navigation() const {
    return m_delegate ? m_delegate->navigationController() : nullptr;
}

// The first controller is the bottom of the navigation stack, where the root screen sits.
platform::ViewController *RunningApplication::first() const {
    platform::NavigationController *stack = navigation();
    return stack && !stack->viewControllers().isEmpty() ? stack->viewControllers().first().get()
                                                        : nullptr;
}

// This is null when the first screen is not a RootViewController, as with the tablet root that
// tapInfo also handles.
RootViewController *RunningApplication::home() const {
    return qobject_cast<RootViewController *>(first());
}

platform::ViewController *RunningApplication::top() const {
    platform::NavigationController *stack = navigation();
    return stack ? stack->topViewController() : nullptr;
}

platform::ViewController *RunningApplication::presented() const {
    platform::NavigationController *stack = navigation();
    return stack ? stack->presentedViewController() : nullptr;
}

// The phone home screen is tried first, then the tablet root. Nothing happens when neither matches
// or the item has no custom view.
void RunningApplication::tapInfo() {
    std::shared_ptr<platform::BarButtonItem> item;
    if (RootViewController *screen = home())
        item = screen->btnInfo();
    else if (auto *tablet = qobject_cast<IpadRootViewController *>(first()))
        item = tablet->infoBtn();
    QWidget *button = item ? item->customView() : nullptr;
    if (button)
        Finger(button).tap(button->rect().center());
}

bool RunningApplication::tapGroupTile(const QString &name) {
    RootViewController *screen = home();
    platform::CollectionView *page =
        screen ? screen->tableForTag(RootViewController::kCategoryTableTag) : nullptr;
    if (!page)
        return false;
    // A group's position in categoryGroups is used as the item number in section 0 of the category
    // collection.
    const QList<std::shared_ptr<Group>> groups = screen->categoryGroups();
    const auto found = std::find_if(groups.cbegin(), groups.cend(),
                                    [&name](const auto &group) { return group->name() == name; });
    if (found == groups.cend())
        return false;
    // For example, the third group gives IndexPath(0, 2).
    const platform::IndexPath path(0, int(found - groups.cbegin()));
    // Scrolling without animation and then laying out makes the cell exist now, because
    // cellForItemAtIndexPath gives null for an item that isn't laid out.
    page->scrollToItemAtIndexPath(path, platform::CollectionView::ScrollPosition::None, false);
    page->layoutIfNeeded();
    platform::CollectionViewCell *cell = page->cellForItemAtIndexPath(path);
    if (!cell)
        return false;
    // The middle of the part of the tile that shows.
    const QRect shown =
        QRect(cell->mapTo(page, QPoint(0, 0)), cell->size()).intersected(page->rect());
    Finger(page).tap(shown.center());
    return true;
}
