/*
 * Posts one processing task as a queued operation. The request model is frozen into a TaskModel
 * when it is set. main() builds the task XML from that model and the photos' upload addresses,
 * signs it and posts it to "/addtask". It then hands the main thread either the "/getresult" poll
 * address built from request_id or a failure message. filledTemplate() does all XML assembly in
 * single left-to-right passes.
 */
#include "TWRequestOperation.h"

#include "Catalogue/CacheManager.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Core/SyncHttpClient.h"
#include "ProcessInfo.h"
#include "ProcessInfoCartoon.h"
#include "ProcessingURLManager.h"
#include "ResponseXMLParser.h"
#include "Services/HitsInformerManager.h"
#include "Utilities/Utility.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr int uploadSlot = 2;
constexpr qint64 taskHitId = 834;
constexpr double requestTimeoutSeconds = 20.0;

// filledTemplate() replaces each @ key; an empty @rectf leaves two spaces before order, which XML
// accepts.
const QString itemTemplate = QStringLiteral(
    "<image_url @rectf order=\"@order\" rotation=\"@rotation\">@image_url</image_url>\n");
const QString methodTemplate =
    QStringLiteral("<method%1><name>%2</name><params>%3</params></method>");

QString unknownError() {
    return platform::Bundle::main().localizedString(QStringLiteral("error_unknown"));
}

QString yesNo(bool value, const char *yes, const char *no) {
    return QString::fromLatin1(value ? yes : no);
}

QString serviceAddress(const QString &pathAndQuery) {
    QString base = platform::ServiceSettings::shared()
                       .baseUrl(platform::ServiceSettings::Service::Processing)
                       .toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + pathAndQuery;
}

} // namespace

// The params are computed once here; empty params mark an unknown method.
TWRequestOperation::TaskModel TWRequestOperation::TaskModel::of(const ProcessInfo &info) {
    return TaskModel{info.methodName(), paramsByProcessInfo(info), info.cropRects(),
                     info.rotations()};
}

void TWRequestOperation::setProcessInfo(std::shared_ptr<const ProcessInfo> info) {
    m_processInfo = std::move(info);
    // The model is a snapshot: setters called on the info afterwards do not reach this operation.
    // A null info leaves no model, which processImages() reports as the unknown error.
    m_model.reset();
    if (m_processInfo)
        m_model = TaskModel::of(*m_processInfo);
}

// Collage params need method 1, and caricature params need method 0 and a ProcessInfoCartoon. Any
// other pairing gives nothing, which taskXml() turns into an error.
std::optional<QString> TWRequestOperation::paramsByProcessInfo(const ProcessInfo &info) {
    if (info.method() == 1) {
        // The caption is sent as base64 of its UTF-8 bytes, so a ';' or '=' in it cannot break the
        // key=value list. crop_portrait is fixed to 0 for a collage.
        const QByteArray caption = info.text().toUtf8();
        return filledTemplate(
            QStringLiteral(
                "template_name=@template_name;animation=@animation;crop_portrait=0;text=@text"),
            {{QStringLiteral("@template_name"), info.templateName().toHtmlEscaped()},
             {QStringLiteral("@animation"), yesNo(info.isAnimated(), "1", "0")},
             {QStringLiteral("@text"), Utility::base64(caption.constData(), caption.size())}});
    }
    const auto *cartoon = dynamic_cast<const ProcessInfoCartoon *>(&info);
    if (info.method() == 0 && cartoon)
        return filledTemplate(
            QStringLiteral("type=@cartoon_type;crop_portrait=@crop_portrait;cartoon=@cartoon"),
            {{QStringLiteral("@cartoon_type"), QString::number(cartoon->cartoonEffectType())},
             {QStringLiteral("@crop_portrait"), yesNo(cartoon->isCropPortrait(), "true", "false")},
             {QStringLiteral("@cartoon"), yesNo(cartoon->useCartoon(), "true", "false")}});
    return std::nullopt;
}

QString TWRequestOperation::imageItem(const QString &address, const QString &cropRect, qint64 order,
                                      qint64 rotation) {
    const QString rectf = cropRect.isEmpty()
                              ? QString()
                              : QStringLiteral("rectf=\"%1\"").arg(cropRect.toHtmlEscaped());
    return filledTemplate(itemTemplate, {{QStringLiteral("@image_url"), address.toHtmlEscaped()},
                                         {QStringLiteral("@rectf"), rectf},
                                         {QStringLiteral("@order"), QString::number(order)},
                                         {QStringLiteral("@rotation"), QString::number(rotation)}});
}

QString TWRequestOperation::filledTemplate(const QString &text,
                                           const QList<QPair<QString, QString>> &values) {
    // Longest keys are tried first, so a key that is a prefix of another, such as @a and @ab,
    // cannot cut the longer one short. The stable sort keeps keys of equal length in their given
    // order.
    QList<QPair<QString, QString>> longestFirst = values;
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    QString filled;
    filled.reserve(text.size());
    qsizetype at = 0;
    // A single pass: substituted values are never rescanned, so an '@' inside a value is copied as
    // it is.
    while (at < text.size()) {
        const auto found = std::find_if(
            longestFirst.cbegin(), longestFirst.cend(), [&](const QPair<QString, QString> &value) {
                return !value.first.isEmpty() && QStringView(text).mid(at).startsWith(value.first);
            });
        if (found != longestFirst.cend()) {
            filled += found->second;
            at += found->first.size();
        } else {
            filled += text.at(at);
            ++at;
        }
    }
    return filled;
}

std::optional<QString> TWRequestOperation::taskXml(const TaskModel &model,
                                                   const QStringList &addresses, QString *error) {
    const auto failed = [error](const QString &message) -> std::optional<QString> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!model.params)
        return failed(QStringLiteral("the request model's method is unknown"));
    QString items;
    // The addresses set the photo count. Extra crops or rotations are ignored, and an empty
    // address list still yields a task with no items.
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (addresses.at(i).isEmpty())
            return failed(QStringLiteral("photo %1 has no upload address").arg(i + 1));
        // A missing crop or rotation for any photo stops the whole task instead of sending part of
        // it; NaN or infinite rotations are refused.
        if (i >= model.cropRects.size() || i >= model.rotations.size() ||
            !std::isfinite(model.rotations.at(i)))
            return failed(QStringLiteral("photo %1 has no crop or rotation").arg(i + 1));
        // Order is 1-based, and rotation is truncated toward zero: 89.9 becomes 89 and -0.5
        // becomes 0.
        items += imageItem(addresses.at(i), model.cropRects.at(i), i + 1,
                           qint64(std::trunc(model.rotations.at(i))));
    }
    const QByteArray skeleton = platform::Bundle::main().dataForResource(
        QStringLiteral("request_template_collage"), QStringLiteral("txt"));
    if (skeleton.isEmpty())
        return failed(QStringLiteral("the bundle has no request_template_collage.txt"));
    using Event = Utility::Event;
    // @methods gets a method element with an empty %1, the escaped method name and the params,
    // which are not escaped again here, for example
    // <method><name>collage</name><params>template_name=...</params></method>. The watermark is
    // always 0.
    return filledTemplate(
        QString::fromUtf8(skeleton),
        {{QStringLiteral("@image_url"), items},
         {QStringLiteral("@result_size"),
          QString::number(Utility::imageSizeForEvent(Event::Download))},
         {QStringLiteral("@result_quality"),
          QString::number(Utility::imageQualityForEvent(Event::Download))},
         {QStringLiteral("@thumb1_size"),
          QString::number(Utility::imageSizeForEvent(Event::Preview))},
         {QStringLiteral("@thumb1_quality"),
          QString::number(Utility::imageQualityForEvent(Event::Preview))},
         {QStringLiteral("@method_name"), model.methodName.toHtmlEscaped()},
         {QStringLiteral("@methods"),
          methodTemplate.arg(QString(), model.methodName.toHtmlEscaped(), *model.params)},
         {QStringLiteral("@template_watermark"), QStringLiteral("0")}});
}

void TWRequestOperation::main() {
    try {
        processImages();
    } catch (const std::exception &error) {
        qWarning("TWRequestOperation: %s", error.what());
        fail(unknownError());
    }
    completeOperation();
}

void TWRequestOperation::processImages() {
    if (isCancelled())
        return;
    if (!m_model) {
        fail(unknownError());
        return;
    }
    // The hit is sent before the task is built, so a task that fails afterwards has still been
    // counted.
    HitsInformerManager::sendNotificationWithId(taskHitId);

    QStringList addresses;
    // Addresses handed to the operation come first, and photos past their end fall back to upload
    // slot 2 of the cache. Example: three photos and two addresses take the third from slot 2; if
    // that slot is empty, the task fails.
    for (qsizetype i = 0; i < m_images.size(); ++i)
        addresses.append(i < m_imageURLs.size()
                             ? m_imageURLs.at(i)
                             : CacheManager::getURLForRecentImage(m_images.at(i), uploadSlot)
                                   .value_or(QString()));
    QString error;
    const std::optional<QString> xml = taskXml(*m_model, addresses, &error);
    if (!xml) {
        qWarning("TWRequestOperation: no task: %s", qPrintable(error));
        fail(unknownError());
        return;
    }

    platform::HttpRequest request("POST", QUrl(serviceAddress(QStringLiteral("/addtask"))));
    request.ignoresLocalCache = true;
    request.timeoutSeconds = requestTimeoutSeconds;
    request.body = ProcessingURLManager::postParamsByRequestXMLWithoutSessionId(*xml).toUtf8();
    // Content-Length counts the UTF-8 bytes of the form, not its characters.
    request.setHeader("Content-Length", QByteArray::number(request.body.size()));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    const platform::HttpResponse answer =
        platform::SyncHttpClient::send(request, [this] { return isCancelled(); });
    // A cancelled post reports nothing, even if the service accepted the task.
    if (isCancelled())
        return;
    if (answer.hasError()) {
        qWarning("TWRequestOperation: %s", qPrintable(answer.errorString));
        fail(unknownError());
        return;
    }
    const std::optional<QHash<QString, QString>> values = ResponseXMLParser::resultOf(answer.body);
    if (!values) {
        fail(unknownError());
        return;
    }
    const QString requestId = values->value(QStringLiteral("request_id"));
    // An answer without a request_id is a failure: its message is the description when that has
    // text, otherwise the localized unknown error.
    if (requestId.isEmpty()) {
        const QString description = values->value(QStringLiteral("description"));
        fail(description.isEmpty() ? unknownError() : description);
        return;
    }
    // The id is percent-encoded into the query: "a b&c" becomes "a%20b%26c".
    const QString pollAddress =
        serviceAddress(QStringLiteral("/getresult?request_id=") +
                       QString::fromLatin1(QUrl::toPercentEncoding(requestId)));
    // Only a copy of the block and the address go to the main thread, so the operation does not
    // need to outlive this call.
    if (m_completeBlock)
        platform::MainQueue::async([block = m_completeBlock, pollAddress] { block(pollAddress); });
}

void TWRequestOperation::fail(const QString &message) {
    if (m_failureBlock)
        platform::MainQueue::async([block = m_failureBlock, message] { block(message); });
}
