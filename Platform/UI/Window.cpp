/*
 * Keeps one root screen filling a fixed-size window and drives its appearance calls.
 * setRootViewController swaps roots inside a pair of begin and end transitions, and showEvent and
 * hideEvent make the root appear or disappear when code shows or hides the window. install parents
 * the root's view to the window, loading it on first show. While the first frame is awaited,
 * makeKeyAndVisible filters every event in the application until one of this window's widgets
 * paints.
 */
#include "Window.h"

#include "Application.h"
#include "DoubleClickFilter.h"
#include "ViewController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QShortcut>
#include <QShowEvent>

#include <utility>

namespace platform {

Window::Window(QWidget *parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Kelvo"));
    fitScreen();
    DoubleClickFilter::install();
    // The desktop's way to turn the tablet; the phone stays upright.
    auto *turn = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    turn->setContext(Qt::ApplicationShortcut);
    connect(turn, &QShortcut::activated, this, [] { Application::shared().turn(); });
}

Window::~Window() {
    // A root kept elsewhere keeps its view.
    if (m_root && m_root->isViewLoaded() && m_root->view()->parentWidget() == this)
        m_root->view()->setParent(nullptr);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == m_root)
        return;
    // The old root is held here, so it outlives the swap even when the window had its only
    // reference. Both roots get their begin calls before any view moves and their end calls after,
    // so each sees a whole transition.
    const std::shared_ptr<ViewController> old = std::exchange(m_root, std::move(controller));
    const bool visible = isVisible();
    if (visible && old)
        old->beginAppearanceTransition(false, false);
    if (visible && m_root)
        m_root->beginAppearanceTransition(true, false);
    // Only a view that the window itself parents is taken back; a view already moved elsewhere is
    // left where it is.
    if (old && old->isViewLoaded() && old->view()->parentWidget() == this) {
        old->view()->hide();
        old->view()->setParent(nullptr);
    }
    // A root's view loads when it is first shown.
    if (visible)
        install();
    if (visible && old)
        old->endAppearanceTransition();
    if (visible && m_root)
        m_root->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
    Application &application = Application::shared();
    application.setKeyWindow(this);
    // The first paint of any of the window's widgets begins its first frame.
    if (application.awaitsFirstFrame())
        QCoreApplication::instance()->installEventFilter(this);
    show();
    activateWindow();
}

bool Window::eventFilter(QObject *watched, QEvent *event) {
    // The filter is application-wide, so paints of other windows' widgets pass through and leave
    // it installed.
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        QCoreApplication::instance()->removeEventFilter(this);
        // Queued work runs once the paint that began here has returned.
        Application::shared().firstFrameShown();
    }
    return QWidget::eventFilter(watched, event);
}

void Window::fitScreen() {
    setFixedSize(Application::shared().screenBounds().size());
}

void Window::install() {
    if (!m_root)
        return;
    QWidget *view = m_root->view();
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
    // Placed beneath the window's other child widgets, so whatever is stacked over the root stays
    // on top.
    view->lower();
}

void Window::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Only the key window's state changes, such as a minimize or restore, reach the application.
    if (event->type() == QEvent::WindowStateChange && Application::shared().keyWindow() == this)
        Application::shared().followSystemState();
}

void Window::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Showing again after a minimize is the application's matter, not the screens'.
    if (event->spontaneous() || !m_root)
        return;
    // A show from code installs the root before it appears, so its view exists and fills the
    // window by the time viewDidAppear runs.
    install();
    m_root->beginAppearanceTransition(true, false);
    m_root->endAppearanceTransition();
}

void Window::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_root)
        return;
    m_root->beginAppearanceTransition(false, false);
    m_root->endAppearanceTransition();
}

void Window::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_root && m_root->isViewLoaded() && m_root->view()->parentWidget() == this)
        m_root->view()->setGeometry(rect());
}

} // namespace platform
