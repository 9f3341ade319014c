/*
 * Performs one poll as a queued operation. main() runs the check on the operation's thread, posts
 * at most one outcome to the main queue, and always completes the operation. A ready result clears
 * URL slots 5 to 7 and stores the checked result address in slot 5. A busy or unreadable answer
 * means ask again, and anything else fails.
 */
#include "TWProcessOperation.h"

#include "Catalogue/CacheManager.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/SyncHttpClient.h"
#include "ResponseXMLParser.h"

#include <QLoggingCategory>
#include <QUrl>

#include <exception>

namespace {

Q_LOGGING_CATEGORY(processingLog, "kelvo.processing", QtInfoMsg)

constexpr int resultSlot = 5;
// These are cleared together with the result slot whenever a result is ready; nothing here writes
// them.
constexpr int staleSlots[] = {6, 7};
constexpr double requestTimeoutSeconds = 20.0;

// Busy answers: the service has the task but no result yet.
bool isAskAgainCode(int code) {
    return code == 601 || code == 602;
}

// The leading decimal number of the text, as a C library would read it; 0 when there is none.
int leadingNumber(const QString &text) {
    // Examples: " 602 busy" gives 602, "-7x" gives -7, "abc" or a lone "+" gives 0, and a digit
    // run too long for an int makes toInt fail and gives 0.
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed.at(end) == u'-' || trimmed.at(end) == u'+'))
        ++end;
    // The code-point check keeps out non-ASCII digits, which isDigit accepts.
    while (end < trimmed.size() && trimmed.at(end).isDigit() && trimmed.at(end).unicode() < 128)
        ++end;
    bool ok = false;
    const int value = trimmed.left(end).toInt(&ok);
    return ok ? value : 0;
}

bool isWebAddress(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

void TWProcessOperation::main() {
    try {
        checkRequest();
    } catch (const std::exception &error) {
        qWarning("TWProcessOperation: %s", error.what());
        // An exception reports a failure with an empty message; completeOperation still runs
        // below.
        fail(QString());
    }
    completeOperation();
}

void TWProcessOperation::checkRequest() {
    qCInfo(processingLog, "CHECK REQUEST");
    if (isCancelled())
        return;
    platform::HttpRequest request("GET", QUrl(m_requestString));
    request.ignoresLocalCache = true;
    request.timeoutSeconds = requestTimeoutSeconds;
    const platform::HttpResponse answer =
        platform::SyncHttpClient::send(request, [this] { return isCancelled(); });
    // A poll cancelled during the request reports nothing.
    if (isCancelled())
        return;
    if (answer.hasError()) {
        qWarning("TWProcessOperation: %s", qPrintable(answer.errorString));
        fail(answer.localizedDescription());
        return;
    }
    const std::optional<QHash<QString, QString>> values = ResponseXMLParser::resultOf(answer.body);
    // An unreadable answer (a proxy's page, a cut-off body) is asked for again.
    if (!values) {
        complete(QString());
        return;
    }

    // A non-empty thumbnail address alone marks the result as ready; status is not looked at in
    // that case.
    if (!values->value(QStringLiteral("thumb1_url")).isEmpty()) {
        // The slot is replaced, never left holding an earlier run's result.
        CacheManager::deleteUrlForRecentImage(m_imageToProcess, resultSlot);
        for (const int slot : staleSlots)
            CacheManager::deleteUrlForRecentImage(m_imageToProcess, slot);
        const QString resultUrl = values->value(QStringLiteral("result_url"));
        // The slots are already cleared at this point, so a rejected address leaves slot 5 empty.
        if (!isWebAddress(resultUrl)) {
            fail(QString());
            return;
        }
        CacheManager::saveUrl(resultUrl, m_imageToProcess, resultSlot);
        complete(std::nullopt);
        return;
    }
    if (isCancelled())
        return;
    // "OK" without a thumbnail still means ask again. Example: status "Error" with err_code "602"
    // asks again and passes on "Error", while err_code "1001" fails.
    const QString status = values->value(QStringLiteral("status"));
    if (status == QLatin1String("OK") || status == QLatin1String("InProgress") ||
        isAskAgainCode(leadingNumber(values->value(QStringLiteral("err_code"))))) {
        complete(status);
        return;
    }
    // The parser leaves out a description that held no text, so the failure message is then empty.
    fail(values->value(QStringLiteral("description")));
}

void TWProcessOperation::complete(const std::optional<QString> &status) {
    // Only copies of the block and the value are posted, not this, so the operation may be gone by
    // the time the main thread runs it.
    if (m_completeBlock)
        platform::MainQueue::async([block = m_completeBlock, status] { block(status); });
}

void TWProcessOperation::fail(const QString &message) {
    if (m_failureBlock)
        platform::MainQueue::async([block = m_failureBlock, message] { block(message); });
}
