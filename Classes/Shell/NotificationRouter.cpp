/*
 * Turns notifications into navigation. Each entry point stores a payload as the delegate's waiting
 * info, and processNotification reads its type, link and id to pick an outside link, a web banner
 * or a place in the main stack, then clears it. Places are rebuilt from the delegate's navigation
 * controller and screen roads, after lookups in the catalogue have set the current group or
 * template. When a target cannot be reached, popToRoot returns to the first screen, or only posts
 * receivedNotification if that screen is already visible.
 */
#include "NotificationRouter.h"

#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "ScreenRoads.h"
#include "Services/PushNotificationSender.h"
#include "Services/TWAnalitic.h"
#include "Services/TWLocalNotification.h"
#include "Utilities/IntegerValue.h"
#include "kelvoAppDelegate.h"

#include "Platform/Core/Device.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// The payload sits under "p" in a notification; inside it, "t", "l" and "i" hold the route type,
// the link and the identifier.
const QString kPayloadKey = QStringLiteral("p");
const QString kTypeKey = QStringLiteral("t");
const QString kLinkKey = QStringLiteral("l");
const QString kIdKey = QStringLiteral("i");

// The scheme is compared in lower case, and a URL with no host, such as "https:page", does not
// count as web.
bool isWeb(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

// Posted in place of navigation when the first screen is already visible, and on the tablet after
// a group is chosen.
const QString NotificationRouter::receivedNotification =
    QStringLiteral("kPushNotificationReceived");
const QString NotificationRouter::pushReceivedEvent = QStringLiteral("push_received");
// Names the service setting whose string list gives the extra schemes isAllowedOutsideLink
// accepts, matched against the lower-cased scheme.
const QString NotificationRouter::linkSchemesSetting = QStringLiteral("pushLinkSchemes");

// The router is parented to the delegate, so Qt deletes it with the delegate; it also holds the
// delegate by reference, so the delegate must outlive it.
NotificationRouter::NotificationRouter(kelvoAppDelegate &delegate)
    : QObject(&delegate), m_delegate(delegate) {}

// A map comes back as it is. Text is parsed as UTF-8 JSON, so "{\"t\":1}" gives a map with t = 1,
// while "[1]" or "abc" gives none. Any other variant type also gives none.
std::optional<QVariantMap> NotificationRouter::payloadFromValue(const QVariant &value) {
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

void NotificationRouter::didReceiveRemoteNotification(const QVariantMap &userInfo) {
    // Text that does not parse, or a value that is not an object, leaves nothing waiting.
    m_delegate.setInfo(payloadFromValue(userInfo.value(kPayloadKey)));
    // Logged after setInfo, so the label can read v1 and v2 from the payload just stored.
    sendNotificationAnalityc();
    // Outside the active state the stored payload is routed at once; while active it stays stored
    // and is not routed here.
    if (platform::Application::shared().applicationState() !=
        platform::Application::State::Active) {
        processNotification();
        return;
    }
    // The title is the text under aps.alert; an alert given as anything but text leaves the title
    // empty.
    const QString title =
        userInfo.value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert")).toString();
    auto *alert =
        new platform::AlertView(title, QString(), QStringLiteral("Cancel"), {QStringLiteral("Ok")});
    // "Ok" asks the push service what to do; the waiting payload is not routed either way.
    alert->setCallback([](int buttonIndex) {
        if (buttonIndex == 1)
            PushNotificationSender::pushNotificationPull();
    });
    alert->show();
}

void NotificationRouter::didReceiveLocalNotification(const QVariantMap &userInfo) {
    // The reminder manager hears of the id before any routing; a notification without "id" skips
    // it.
    if (userInfo.contains(QStringLiteral("id")))
        TWLocalNotification::defaultManager().receiveLocalNotificationWithId(
            userInfo.value(QStringLiteral("id")).toString());
    // A reminder carries its payload as it was listed: only an object is one.
    const QVariant payload = userInfo.value(kPayloadKey);
    m_delegate.setInfo(payload.typeId() == QMetaType::QVariantMap
                           ? std::optional<QVariantMap>(payload.toMap())
                           : std::nullopt);
    processNotification();
}

// The label is "1" when active and "0" otherwise, with v1 and v2 appended: active with v1 = 5
// gives "1&value1=5". With no waiting payload, only the state digit is sent.
void NotificationRouter::sendNotificationAnalityc() {
    const bool active =
        platform::Application::shared().applicationState() == platform::Application::State::Active;
    QString label = active ? QStringLiteral("1") : QStringLiteral("0");
    const QVariantMap payload = m_delegate.info().value_or(QVariantMap());
    if (payload.contains(QStringLiteral("v1")))
        label += QStringLiteral("&value1=%1").arg(payload.value(QStringLiteral("v1")).toString());
    if (payload.contains(QStringLiteral("v2")))
        label += QStringLiteral("&value2=%1").arg(payload.value(QStringLiteral("v2")).toString());
    TWAnalitic::sendAction(pushReceivedEvent, label);
}

void NotificationRouter::processNotification() {
    const std::optional<QVariantMap> waiting = m_delegate.info();
    // With nothing waiting there is nothing to route or clear.
    if (!waiting)
        return;
    const QVariantMap payload = *waiting;
    const QString link = payload.value(kLinkKey).toString();
    // The type picks the route: 3 a web banner, 2 a place in the stack, 1 an outside link. Any
    // other value only clears the payload.
    switch (IntegerValue::of(payload.value(kTypeKey))) {
    case 3:
        // A page that is not shown is not kept waiting either.
        if (isAllowedBannerLink(QUrl(link)))
            showWebBanner(link);
        else
            popToRoot();
        break;
    case 2:
        // -1 is passed as the fallback identifier for the place lookup.
        processNotificationForLocation(link, IntegerValue::of(payload.value(kIdKey), -1));
        break;
    case 1: {
        const QUrl url(link);
        // Both the scheme rules and the platform's canOpenURL must pass; otherwise the user is
        // sent back to the first screen.
        if (isAllowedOutsideLink(url) && platform::Application::shared().canOpenURL(url))
            platform::Application::shared().openURL(url);
        else
            popToRoot();
        break;
    }
    default:
        break;
    }
    // Cleared after every route, so a later call does nothing until a new payload is stored.
    m_delegate.setInfo(std::nullopt);
}

// Does nothing without a navigation controller or roads. The banner goes into its own navigation
// controller, presented animated over the main one.
void NotificationRouter::showWebBanner(const QString &link) {
    platform::NavigationController *navigation = m_delegate.navigationController();
    ScreenRoads *roads = m_delegate.screenRoads();
    if (!navigation || !roads)
        return;
    auto wrapper = std::make_shared<platform::NavigationController>();
    wrapper->setViewControllers({roads->webBanner(link)}, false);
    navigation->presentViewController(wrapper, true);
}

void NotificationRouter::processNotificationForLocation(const QString &place, qint64 identifier) {
    platform::NavigationController *navigation = m_delegate.navigationController();
    ScreenRoads *roads = m_delegate.screenRoads();
    if (!navigation || !roads)
        return;
    // A presented screen is dismissed first, without animation, so the new stack below is what the
    // user sees.
    if (navigation->presentedViewController())
        navigation->dismissViewController(false);
    const QList<platform::NavigationController::Pointer> stack = navigation->viewControllers();
    if (stack.isEmpty())
        return;
    // The current first screen is reused as the base of each rebuilt stack.
    const platform::NavigationController::Pointer home = stack.first();
    const bool pad = platform::Device::isPad();

    // "c" is a group: ids -1 and -2 open the photo screen in that mode over home. Other groups get
    // their grid on the phone, while the tablet goes back to home and posts receivedNotification.
    if (place == QLatin1String("c")) {
        if (!findGroupWithId(identifier)) {
            popToRoot();
            return;
        }
        const qint64 groupId = m_delegate.currentGroup()->groupId();
        if (groupId == -1 || groupId == -2) {
            navigation->setViewControllers({home, roads->photoScreen(groupId)}, true);
        } else if (pad) {
            // The tablet home shows the current group's templates itself.
            platform::NotificationCenter::defaultCenter().post(receivedNotification);
            navigation->setViewControllers({home}, true);
        } else {
            navigation->setViewControllers({home, roads->makeGroupScreen()}, true);
        }
        return;
    }
    // "t" is a template: the phone stack becomes home, group grid, then photo screen in template
    // mode; the tablet leaves out the grid. The stack is set without animation.
    if (place == QLatin1String("t")) {
        if (!findTemplateWithId(identifier)) {
            popToRoot();
            return;
        }
        QList<platform::NavigationController::Pointer> newStack{home};
        if (!pad)
            newStack.append(roads->makeGroupScreen());
        newStack.append(roads->photoScreen(ScreenRoads::templateMode));
        navigation->setViewControllers(newStack, false);
        return;
    }
    // Any other place, empty included, goes back to the first screen.
    popToRoot();
}

// The first group with a matching id becomes current; an absent group list matches nothing and
// leaves the current group alone.
bool NotificationRouter::findGroupWithId(qint64 identifier) {
    const QList<std::shared_ptr<Group>> groups =
        m_delegate.arrGroups().value_or(kelvoAppDelegate::GroupList());
    for (const std::shared_ptr<Group> &group : groups) {
        if (group->groupId() == identifier) {
            m_delegate.setCurrentGroup(group);
            return true;
        }
    }
    return false;
}

// Two passes. The first takes the first template with the id in any non-local group. The second
// finds the group whose name equals that template's group, and then sets both the template and
// that group as current.
bool NotificationRouter::findTemplateWithId(qint64 identifier) {
    const QList<std::shared_ptr<Group>> groups =
        m_delegate.arrGroups().value_or(kelvoAppDelegate::GroupList());
    std::shared_ptr<Template> found;
    for (const std::shared_ptr<Group> &group : groups) {
        if (group->local())
            continue;
        const QList<std::shared_ptr<Template>> templates = group->templates();
        for (const std::shared_ptr<Template> &candidate : templates) {
            if (candidate->templateId() == identifier) {
                found = candidate;
                break;
            }
        }
        if (found)
            break;
    }
    if (!found)
        return false;
    // A template whose group is not in the catalogue leaves the current template as it was.
    for (const std::shared_ptr<Group> &group : groups) {
        if (group->name() == found->group()) {
            m_delegate.setCurrentTemplate(found);
            m_delegate.setCurrentGroup(group);
            return true;
        }
    }
    return false;
}

// If the visible screen is already the stack's first, nothing moves and receivedNotification is
// posted instead; otherwise the stack pops to its root, animated.
void NotificationRouter::popToRoot() {
    platform::NavigationController *navigation = m_delegate.navigationController();
    if (!navigation)
        return;
    const QList<platform::NavigationController::Pointer> stack = navigation->viewControllers();
    if (!stack.isEmpty() && navigation->visibleViewController() == stack.first().get()) {
        platform::NotificationCenter::defaultCenter().post(receivedNotification);
        return;
    }
    navigation->popToRootViewController(true);
}

// An invalid URL is refused before the web test.
bool NotificationRouter::isAllowedBannerLink(const QUrl &url) {
    return url.isValid() && isWeb(url);
}

bool NotificationRouter::isAllowedOutsideLink(const QUrl &url) {
    if (!url.isValid())
        return false;
    if (isWeb(url))
        return true;
    const QStringList schemes =
        platform::ServiceSettings::shared().value(linkSchemesSetting).toStringList();
    return !url.scheme().isEmpty() && schemes.contains(url.scheme().toLower());
}
