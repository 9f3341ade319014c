#include "ApplicationMain.h"

#include "Catalogue/ArchiveClasses.h"
#include "Core/Bundle.h"
#include "Core/HomeRoot.h"
#include "Core/ServiceSettings.h"
#include "Services/TWAnalitic.h"
#include "UI/Application.h"
#include "UI/NavigationController.h"
#include "UI/Window.h"
#include "kelvoAppDelegate.h"

#include <optional>

ApplicationMain::ApplicationMain() = default;

// The delegate goes first: the application must not call it once the window is gone. The
// event log's session, begun by the launch, ends here too: it observes the notification
// centre and owns a timer and worker threads, none of which may outlive the application
// object that main() destroys next.
ApplicationMain::~ApplicationMain() {
    const bool launched = m_delegate != nullptr;
    m_delegate.reset();
    m_window.reset();
    if (launched)
        TWAnalitic::endSession();
}

bool ApplicationMain::start(const QStringList &arguments, QString *error) {
    if (m_delegate) {
        if (error)
            *error = QStringLiteral("the application has already started");
        return false;
    }
    if (!platform::HomeRoot::configure(arguments, error) ||
        !platform::ServiceSettings::configure(arguments, error) ||
        !platform::Application::configure(arguments, error))
        return false;
    const std::optional<QVariantMap> launchOptions =
        platform::Application::launchOptionsFromArguments(arguments, error);
    if (!launchOptions)
        return false;
    ArchiveClasses::registerAll();

    m_window = std::make_unique<platform::Window>();
    m_window->setRootViewController(std::make_shared<platform::NavigationController>());
    m_delegate = std::make_unique<kelvoAppDelegate>(platform::Bundle::main());
    m_delegate->setWindow(m_window.get());
    platform::Application &application = platform::Application::shared();
    application.setDelegate(m_delegate.get());
    application.launch(*launchOptions);
    return true;
}
