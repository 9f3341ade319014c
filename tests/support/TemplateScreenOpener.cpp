/*
 * Finds a template by its title in the delegate's groups, makes it the current template and pushes
 * its screen from the home screen. It then polls the navigation stack until that screen is on top.
 */
#include "TemplateScreenOpener.h"

#include "Browsing/RootViewController.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/UI/NavigationController.h"
#include "Selection/TemplateViewController.h"
#include "Shell/kelvoAppDelegate.h"

#include <QTest>

#include <memory>

TemplateViewController *TemplateScreenOpener::open(kelvoAppDelegate &delegate,
                                                   const QString &title) {
    std::shared_ptr<Template> chosen;
    // No group list counts as empty; when titles repeat, the last match wins.
    for (const std::shared_ptr<Group> &group :
         delegate.arrGroups().value_or(kelvoAppDelegate::GroupList())) {
        for (const std::shared_ptr<Template> &entry : group->templates()) {
            if (entry->title() == title)
                chosen = entry;
        }
    }
    auto *home =
        qobject_cast<RootViewController *>(delegate.navigationController()->topViewController());
    if (!chosen || !home)
        return nullptr;
    delegate.setCurrentTemplate(chosen);
    home->pushTemplateController();
    TemplateViewController *screen = nullptr;
    // Polls for up to qWaitFor's default timeout; the last screen found is the one returned.
    const bool shown = QTest::qWaitFor([&] {
        screen = qobject_cast<TemplateViewController *>(
            delegate.navigationController()->topViewController());
        return screen != nullptr;
    });
    return shown ? screen : nullptr;
}
