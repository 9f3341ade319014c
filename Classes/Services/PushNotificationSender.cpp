/*
 * Builds signed, form-encoded POSTs to the push service and reads the commands its answers carry.
 * params assembles the device parameters once under g_mutex, and adds the device token once it is
 * known. requestBody signs their compact JSON, and signedRequest wraps that body in a POST to the
 * service's base path. Check-in reports success or failure as hit-counter events. A successful
 * pull hands its body to processMessageString, which routes a reminder list to the local reminders
 * and any other command to the payload handler on the main queue.
 */
#include "PushNotificationSender.h"

#include "HitsInformerManager.h"
#include "RemoteSettings.h"
#include "ServiceContext.h"
#include "TWAnalitic.h"
#include "TWLocalNotification.h"
#include "Utilities/IntegerValue.h"
#include "Utilities/Utility.h"

#include "Platform/Core/AsyncHttpClient.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/HttpRequest.h"
#include "Platform/Core/HttpResponse.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/UI/Application.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

namespace {

const QString kTokenKey = QStringLiteral("token");

// Guards both g_params and g_payloadHandler, which several threads read or set.
QMutex g_mutex;
std::optional<QVariantMap> g_params;
PushNotificationSender::PayloadHandler g_payloadHandler;

QVariantMap makeParams() {
    QVariantMap params;
    params.insert(QStringLiteral("lang"), platform::Device::preferredLanguage());
    params.insert(QStringLiteral("app_id"), QStringLiteral("3"));
    params.insert(QStringLiteral("app_version"),
                  platform::Bundle::main()
                      .objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"))
                      .toString());
    params.insert(QStringLiteral("device"), platform::Device::machineName());
    params.insert(QStringLiteral("ios_version"), platform::Device::systemVersion());
    params.insert(QStringLiteral("uuid"), TWAnalitic::uuidStr());
    const QString country = platform::Device::countryCode();
    // An empty country is left out rather than sent empty.
    if (!country.isEmpty())
        params.insert(QStringLiteral("country"), country);
    return params;
}

QUrl pushUrl(const QString &path) {
    QUrl url =
        platform::ServiceSettings::shared().baseUrl(platform::ServiceSettings::Service::Push);
    QString base = url.path();
    // Trailing slashes are dropped, so a base path "/api/" plus "/pull" gives "/api/pull".
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

std::optional<platform::HttpRequest> signedRequest(const QString &path) {
    const std::optional<QByteArray> body = PushNotificationSender::requestBody();
    if (!body)
        return std::nullopt;
    platform::HttpRequest request("POST", pushUrl(path));
    request.timeoutSeconds = PushNotificationSender::timeoutSeconds;
    request.ignoresLocalCache = true;
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = *body;
    return request;
}

} // namespace

const QString PushNotificationSender::checkInPath = QStringLiteral("/checkin");
const QString PushNotificationSender::pullPath = QStringLiteral("/pull");

QVariantMap PushNotificationSender::params() {
    // Built, and given its token, under one lock, so two requests see one set.
    const ServiceContext *context = ServiceContext::current();
    // The token is read before the lock is taken.
    const QString token = context ? context->deviceToken() : QString();
    QMutexLocker locker(&g_mutex);
    if (!g_params)
        g_params = makeParams();
    // The token is added only when none is stored yet; a later, different token does not replace
    // it.
    if (!token.isEmpty() && !g_params->contains(kTokenKey))
        g_params->insert(kTokenKey, token);
    return *g_params;
}

std::optional<QByteArray> PushNotificationSender::requestBody() {
    const QJsonObject object = QJsonObject::fromVariantMap(params());
    if (object.isEmpty())
        return std::nullopt;
    // The signature covers exactly these compact bytes, the same ones percent-encoded into "data".
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const QString secret =
        platform::ServiceSettings::shared().secret(platform::ServiceSettings::Secret::PushSecret);
    const QString signature = Utility::hMAC_SHA1FromString(QString::fromUtf8(json), secret);
    // Percent-encoding keeps any "&", "=" or "+" in the JSON or signature from splitting the form.
    return "data=" + QUrl::toPercentEncoding(json) +
           "&sign=" + QUrl::toPercentEncoding(signature.toUtf8());
}

void PushNotificationSender::pushNotificationCheckIn() {
    std::optional<platform::HttpRequest> request = signedRequest(checkInPath);
    if (!request)
        return;
    request->setHeader("Content-Length", QByteArray::number(request->body.size()));
    platform::AsyncHttpClient::shared().send(*request, [](const platform::HttpResponse &response) {
        // Any other status, another 2xx included, counts as a failed check-in.
        const bool accepted = !response.hasError() && response.statusCode == 200;
        HitsInformerManager::sendNotificationWithId(accepted ? checkInAcceptedHit
                                                             : checkInFailedHit);
    });
}

void PushNotificationSender::pushNotificationPull() {
    const std::optional<platform::HttpRequest> request = signedRequest(pullPath);
    if (!request)
        return;
    // The answer is read on the main thread, where the reminders are scheduled and received.
    platform::AsyncHttpClient::shared().send(*request, [](const platform::HttpResponse &response) {
        if (response.hasError() || response.statusCode < 200 || response.statusCode >= 300) {
            HitsInformerManager::sendNotificationWithId(pullFailedHit);
            return;
        }
        // A 2xx other than 200, such as 204, logs no failure and reads no body.
        if (response.statusCode != 200)
            return;
        processMessageString(QString::fromUtf8(response.body));
        TWAnalitic::sendAction(QStringLiteral("pull_200"));
    });
}

std::optional<QVariantMap> PushNotificationSender::commandFromString(const QString &message) {
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    // Arrays, scalars and invalid JSON all give no command.
    if (!document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

void PushNotificationSender::processMessageString(const std::optional<QString> &message) {
    if (!message)
        return;
    const std::optional<QVariantMap> command = commandFromString(*message);
    if (!command)
        return;
    if (IntegerValue::of(command->value(QStringLiteral("t"))) == reminderListType) {
        TWLocalNotification &reminders = TWLocalNotification::defaultManager();
        // The shown flag and the pending reminders are cleared and saved before the new list is
        // applied.
        reminders.setNotifyShowed(false);
        reminders.setLeftNotify({});
        reminders.saveNotifications();
        // Without "ln", the reminders are still cleared but the remote list stays as it was.
        if (command->contains(QStringLiteral("ln")))
            RemoteSettings::remoteSetting()->setLocalNotifications(
                command->value(QStringLiteral("ln")));
        // A list that comes once the user has quit is scheduled now, as leaving schedules
        // reminders: no later departure comes to do it.
        if (platform::Application::shared().hasLeft())
            reminders.postNotification();
        return;
    }
    PayloadHandler handler;
    {
        QMutexLocker locker(&g_mutex);
        // The handler is copied under the lock and called outside it, so setPayloadHandler on
        // another thread never races the call and the lock is not held while dispatching.
        handler = g_payloadHandler;
    }
    // A command that comes once the user has quit (the pull of the leaving) opens and shows
    // nothing.
    if (handler)
        platform::MainQueue::async([handler, payload = *command] {
            // The check runs again when the job runs, since the application may leave between
            // queueing and running.
            if (!platform::Application::shared().hasLeft())
                handler(payload);
        });
}

void PushNotificationSender::setPayloadHandler(PayloadHandler handler) {
    QMutexLocker locker(&g_mutex);
    g_payloadHandler = std::move(handler);
}
