/*
 * Settles one web address per photo of the run, in photo order. A stored upload address (slot 2)
 * is kept when it parses as an http(s) address and a HEAD request answers 200. Otherwise slots 2
 * and 5 are cleared, and the cached file is posted as multipart form data to the upload service's
 * upload.php; the reply body must be an http(s) image address. main walks the photos on the
 * operation's thread and stops at the first failure or cancel. It then queues either the full
 * address list or one failure message to the main thread.
 */
#include "TWUploadOperation.h"

#include "Catalogue/CacheManager.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/MultipartFormData.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Core/SyncHttpClient.h"

#include <QRegularExpression>
#include <QUrl>

#include <exception>

namespace {

// Slot 2 holds the photo's upload address; slot 5 is deleted along with it whenever a stored
// upload address is dropped.
constexpr int uploadSlot = 2;
constexpr int resultSlot = 5;

const QString filePartName = QStringLiteral("img.jpg");
const QString wrongUrlMessage = QStringLiteral("Wrong url.");

// Addresses read back from the store are used only when they are web addresses.
bool isWebAddress(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl uploadBaseUrl() {
    QString base = platform::ServiceSettings::shared()
                       .baseUrl(platform::ServiceSettings::Service::Upload)
                       .toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/upload.php"));
}

} // namespace

bool TWUploadOperation::validateURLString(const QString &text) {
    // Anchored at both ends, so the whole reply must match and a trailing newline rejects it; the
    // match is case-sensitive, so ".JPG" fails.
    static const QRegularExpression pattern(
        QStringLiteral("\\A(?:https?://.+\\.(?:jpg|jpeg|png|gif))\\z"));
    return pattern.match(text).hasMatch();
}

void TWUploadOperation::main() {
    try {
        QStringList addresses;
        for (const Image &image : std::as_const(m_images)) {
            // Checked before each photo so a cancel stops before the next request; a cancelled run
            // calls neither block.
            if (isCancelled()) {
                completeOperation();
                return;
            }
            QString address;
            if (const std::optional<QString> failure = settleAddress(image, &address)) {
                // A cancel during the request ends the step silently.
                if (!isCancelled())
                    fail(*failure);
                // The first failing photo ends the step; no partial list reaches the complete
                // block.
                completeOperation();
                return;
            }
            addresses.append(address);
        }
        // Reached only when every photo got an address, so the list has one entry per image, in
        // m_images order.
        if (m_completeBlock)
            platform::MainQueue::async([block = m_completeBlock, addresses] { block(addresses); });
    } catch (const std::exception &error) {
        // An exception from any step is reported as a failure, and completeOperation below still
        // finishes the operation.
        fail(QString::fromLocal8Bit(error.what()));
    }
    completeOperation();
}

std::optional<QString> TWUploadOperation::settleAddress(const Image &image, QString *address) {
    // Passed to each synchronous request so that a cancel can end it early.
    const auto isCancelledCheck = [this] { return isCancelled(); };
    const QString stored =
        CacheManager::getURLForRecentImage(image, uploadSlot).value_or(QString());
    if (!stored.isEmpty()) {
        if (isWebAddress(stored)) {
            const platform::HttpRequest head("HEAD", QUrl(stored));
            const platform::HttpResponse answer =
                platform::SyncHttpClient::send(head, isCancelledCheck);
            // A cancel during the HEAD request returns an empty message, which main leaves
            // unreported.
            if (isCancelled())
                return QString();
            // Only a 200 answer keeps the stored address; any other status or an error falls
            // through to clearing both slots and uploading again.
            if (!answer.hasError() && answer.statusCode == 200) {
                *address = stored;
                return std::nullopt;
            }
        }
        CacheManager::deleteUrlForRecentImage(image, uploadSlot);
        CacheManager::deleteUrlForRecentImage(image, resultSlot);
    }

    const std::optional<QString> path = CacheManager::getCachedImagePathWithName(image.name());
    if (!path)
        return QStringLiteral("The photo %1 is not in the image store.").arg(image.name());
    platform::MultipartFormData form(uploadBaseUrl());
    QString error;
    if (!form.addFile(filePartName, *path, &error))
        return error;
    const std::optional<platform::HttpRequest> request = form.request(&error);
    if (!request)
        return error;
    const platform::HttpResponse answer =
        platform::SyncHttpClient::send(*request, isCancelledCheck);
    // A failed post is logged and reported with the response's localized description.
    if (answer.hasError()) {
        qWarning("TWUploadOperation: %s", qPrintable(answer.errorString));
        return answer.localizedDescription();
    }
    const QString text = QString::fromUtf8(answer.body);
    if (isCancelled())
        return QString();
    // Both checks must pass: the pattern fixes the scheme and the extension, and isWebAddress
    // requires a strict parse with a host.
    if (!validateURLString(text) || !isWebAddress(text))
        return wrongUrlMessage;
    // Saved only after validation, so slot 2 receives no rejected reply.
    CacheManager::saveUrl(text, image, uploadSlot);
    *address = text;
    return std::nullopt;
}

// Queues the message to the main thread; with no failure block set, the message is dropped.
void TWUploadOperation::fail(const QString &message) {
    if (m_failureBlock)
        platform::MainQueue::async([block = m_failureBlock, message] { block(message); });
}
