/*
 * Runs one image-processing job as a chain of queued operations: upload, processing request,
 * status polls repeated through a single-shot timer, then an asynchronous download of the result,
 * whose address is read from the cache. Each callback captures the run counter and acts only while
 * it still matches; stopRunWork() increments it whenever a run is cancelled, fails or ends.
 * Progress, failure and the result go to a delegate that is reached only while its lifetime token
 * lives. A deadline timer fails the run if the whole chain takes too long.
 */
#include "ProcessImageManager.h"

#include "Catalogue/CacheManager.h"
#include "Platform/Core/AsyncHttpClient.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/HttpTask.h"
#include "Platform/Core/OperationQueue.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/UI/ImageFrameLimit.h"
#include "ProcessImageManagerDelegate.h"
#include "ProcessInfo.h"
#include "ProcessInfoCartoon.h"
#include "Services/TWAnalitic.h"
#include "TWProcessOperation.h"
#include "TWRequestOperation.h"
#include "TWUploadOperation.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace {

// Slot of the recent-image cache where downloadImage() looks for the finished result's address.
constexpr int resultSlot = 5;
// Used as the result download's request timeout.
constexpr double downloadTimeoutSeconds = 20.0;

// The state numbers this class hands to the delegate's requestDoneState.
enum RunState : qint32 { Uploaded = 2, ResultReady = 3, ResultDownloaded = 5 };

QString unknownError() {
    // The general localized message, used where a step's own text goes only to the log or is
    // empty.
    return platform::Bundle::main().localizedString(QStringLiteral("error_unknown"));
}

// A 2xx body that decodes as an image. A reduced decode is enough to tell, and cheap for
// JPEG; a GIF's first frame stands for the animation.
bool isResultImage(const platform::HttpResponse &response) {
    // Bodies with a status outside 200–299, or empty ones, are refused before any decoding.
    if (response.statusCode < 200 || response.statusCode > 299 || response.body.isEmpty())
        return false;
    // Copied because QBuffer takes a non-const array.
    QByteArray body = response.body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!platform::ImageFrameLimit::allows(reader))
        return false;
    const QSize size = reader.size();
    // Example: a 2000x1000 image is decoded at 64x32; expandedTo keeps each side at least 1.
    reader.setScaledSize(size.scaled(64, 64, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return !reader.read().isNull();
}

} // namespace

const QString ProcessImageManager::runDeadlineSettingKey = QStringLiteral("processingRunDeadline");

ProcessImageManager::ProcessImageManager(QObject *parent)
    : QObject(parent), m_operationQueue(std::make_unique<platform::OperationQueue>()) {
    // Single-shot: each status answer arms the next poll, so polls never overlap.
    m_pollTimer.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the service is promised a full second.
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    m_deadlineTimer.setSingleShot(true);
    // Polls again at the address stored by the last status answer.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { checkImagesWithString(m_pollAddress); });
    // The deadline fails the run like any failed step, stopping its timers, download and
    // operations.
    connect(&m_deadlineTimer, &QTimer::timeout, this, [this] {
        qWarning("ProcessImageManager: the run passed its deadline");
        reportFailure(unknownError());
    });
}

ProcessImageManager::~ProcessImageManager() {
    stopRunWork();
}

// Made on the first call, without a parent; later calls return the same object.
ProcessImageManager *ProcessImageManager::defaultManager() {
    static ProcessImageManager *manager = nullptr;
    if (!manager)
        manager = new ProcessImageManager;
    return manager;
}

ProcessImageManagerDelegate *ProcessImageManager::delegate() const {
    // The delegate is not owned: its raw pointer is returned only while the lifetime token taken
    // from it has not expired.
    return m_delegateLifetime.expired() ? nullptr : m_delegate;
}

void ProcessImageManager::setDelegate(ProcessImageManagerDelegate *delegate) {
    m_delegate = delegate;
    // A null delegate leaves an empty token, so delegate() returns null.
    m_delegateLifetime = delegate ? delegate->m_lifetime : std::weak_ptr<const bool>();
}

void ProcessImageManager::startProcessImages(const QList<Image> &images) {
    // The label comes from the template name (or cartoon effect) and is kept for the run's failure
    // event.
    m_runLabel = eventLabel();
    TWAnalitic::sendAction(QStringLiteral("effect_before_apply"), m_runLabel);
    // Cancelling first bumps the run counter, so callbacks of any earlier run are ignored, and
    // gives a fresh queue.
    cancelProcess();
    m_images = images;
    m_processing = true;
    // The deadline counts from here, before the upload is queued.
    m_deadlineTimer.start(runDeadlineMs());
    uploadImages();
}

void ProcessImageManager::cancelProcess() {
    stopRunWork();
    m_operationQueue = std::make_unique<platform::OperationQueue>();
}

void ProcessImageManager::uploadImages() {
    const QPointer<ProcessImageManager> self(this);
    // The QPointer and the run number let every callback check that the manager still exists and
    // this run is still the current one.
    const quint64 run = m_run;
    auto upload = std::make_shared<TWUploadOperation>();
    upload->setImages(m_images);
    // The step's own text is for the log; the user sees the general message.
    upload->setFailureBlock([self, run](const QString &message) {
        if (ProcessImageManager *manager = liveRun(self, run)) {
            qWarning("ProcessImageManager: upload failed: %s", qPrintable(message));
            manager->reportFailure(unknownError());
        }
    });
    // The uploaded addresses are stored for the processing request that follows.
    upload->setCompleteBlock([self, run](const QStringList &imageURLs) {
        if (ProcessImageManager *manager = liveRun(self, run)) {
            manager->m_uploadedURLs = imageURLs;
            manager->reportState(Uploaded);
        }
        // The delegate may have cancelled the run on hearing the state.
        if (ProcessImageManager *manager = liveRun(self, run))
            manager->processImages();
    });
    m_operationQueue->addOperation(upload);
}

void ProcessImageManager::processImages() {
    const QPointer<ProcessImageManager> self(this);
    const quint64 run = m_run;
    auto request = std::make_shared<TWRequestOperation>();
    request->setProcessInfo(m_processInfo);
    request->setImages(m_images);
    request->setImageURLs(m_uploadedURLs);
    // The service's message is passed on as it is; reportFailure puts the general text in its
    // place when it is empty.
    request->setFailureBlock([self, run](const QString &message) {
        if (ProcessImageManager *manager = liveRun(self, run))
            manager->reportFailure(message);
    });
    // The request's answer is the address the status polls use.
    request->setCompleteBlock([self, run](const QString &pollAddress) {
        if (ProcessImageManager *manager = liveRun(self, run))
            manager->checkImagesWithString(pollAddress);
    });
    m_operationQueue->addOperation(request);
}

void ProcessImageManager::checkImagesWithString(const QString &address) {
    const QPointer<ProcessImageManager> self(this);
    const quint64 run = m_run;
    auto poll = std::make_shared<TWProcessOperation>();
    poll->setRequestString(address);
    // value(0) gives a default image when the list is empty.
    poll->setImageToProcess(m_images.value(0));
    poll->setFailureBlock([self, run](const QString &message) {
        if (ProcessImageManager *manager = liveRun(self, run))
            manager->reportFailure(message);
    });
    // A status value means the job is still running: the address is stored and the next poll comes
    // pollDelayMs later. No status means the result is ready.
    poll->setCompleteBlock([self, run, address](const std::optional<QString> &status) {
        ProcessImageManager *manager = liveRun(self, run);
        if (!manager)
            return;
        if (status) {
            manager->m_pollAddress = address;
            manager->m_pollTimer.start(pollDelayMs);
            return;
        }
        manager->reportState(ResultReady);
        // Checked again: the delegate heard state 3 and may have cancelled or started a run.
        if ((manager = liveRun(self, run))) {
            manager->m_imageToProcess = manager->m_images.value(0);
            manager->downloadImage();
        }
    });
    m_operationQueue->addOperation(poll);
}

void ProcessImageManager::downloadImage() {
    // The result's address must be in the recent-image cache for the first image, under
    // resultSlot; without it the run fails.
    const QString address =
        CacheManager::getURLForRecentImage(m_imageToProcess, resultSlot).value_or(QString());
    if (address.isEmpty()) {
        qWarning("ProcessImageManager: the ready result has no stored address");
        reportFailure(unknownError());
        return;
    }
    platform::HttpRequest request("GET", QUrl(address));
    request.ignoresLocalCache = true;
    request.timeoutSeconds = downloadTimeoutSeconds;
    const quint64 run = m_run;
    // The task handle is kept so that stopRunWork can cancel it; the captured run number makes an
    // answer from an older run be ignored.
    m_download = platform::AsyncHttpClient::shared().send(
        request,
        [this, run](const platform::HttpResponse &response) { downloadFinished(run, response); },
        this);
}

void ProcessImageManager::downloadFinished(quint64 run, const platform::HttpResponse &response) {
    if (!isCurrent(run))
        return;
    // The finished task is released before reporting, so the stopRunWork that follows has nothing
    // to cancel.
    m_download.reset();
    if (response.hasError() || !isResultImage(response)) {
        qWarning("ProcessImageManager: the result download failed (status %d%s%s)",
                 response.statusCode, response.hasError() ? ", " : "",
                 qPrintable(response.errorString));
        reportFailure(unknownError());
        return;
    }
    reportResult(response.body);
}

ProcessImageManager *ProcessImageManager::liveRun(const QPointer<ProcessImageManager> &self,
                                                  quint64 run) {
    ProcessImageManager *manager = self.data();
    // Null when the manager is gone or a newer run has started.
    return manager && manager->isCurrent(run) ? manager : nullptr;
}

void ProcessImageManager::stopRunWork() {
    // Incrementing the counter is what turns every callback already queued or in flight for this
    // run into a no-op.
    ++m_run;
    m_processing = false;
    m_pollTimer.stop();
    m_deadlineTimer.stop();
    if (m_download) {
        m_download->cancel();
        m_download.reset();
    }
    // Cancels queued and running operations; cancelProcess then puts a new queue in place.
    if (m_operationQueue)
        m_operationQueue->cancelAllOperations();
}

void ProcessImageManager::reportState(qint32 state) {
    if (ProcessImageManagerDelegate *target = delegate())
        target->requestDoneState(state, this);
}

void ProcessImageManager::reportFailure(const QString &message) {
    // Stopped first, so no timer or operation of this run reports again while the delegate is
    // told.
    stopRunWork();
    // Read first: the delegate may start the next run on hearing of the failure.
    const QString label = m_runLabel + QStringLiteral("&value1=0");
    // An empty message is replaced by the general error text.
    if (ProcessImageManagerDelegate *target = delegate())
        target->requestFailedWithError(message.isEmpty() ? unknownError() : message, this);
    TWAnalitic::sendAction(QStringLiteral("effect_apply"), label);
}

void ProcessImageManager::reportResult(const QByteArray &data) {
    stopRunWork();
    // The delegate may start or cancel a run on hearing state 5; the data is this run's only.
    const quint64 run = m_run;
    reportState(ResultDownloaded);
    // A changed counter means the delegate started or cancelled a run on hearing state 5, so this
    // result is not handed on.
    if (m_run != run)
        return;
    if (ProcessImageManagerDelegate *target = delegate())
        target->imageProcessingDone(data, this);
}

// Example: the template "Old Film" gives "old_film"; with no process info the label is empty.
QString ProcessImageManager::eventLabel() const {
    if (!m_processInfo)
        return QString();
    QString name = m_processInfo->templateName();
    // A caricature has no template name: its effect names it.
    if (name.isEmpty())
        if (const auto *cartoon = dynamic_cast<const ProcessInfoCartoon *>(m_processInfo.get()))
            name = ProcessInfoCartoon::effectNameByType(cartoon->cartoonEffectType());
    return name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

int ProcessImageManager::runDeadlineMs() {
    bool ok = false;
    const double seconds =
        platform::ServiceSettings::shared().value(runDeadlineSettingKey).toDouble(&ok);
    // Example: a setting of 90 gives 90000 ms. A missing, non-numeric or non-positive value uses
    // defaultRunDeadlineSeconds, and a huge one is capped at INT_MAX milliseconds.
    const double chosen = ok && seconds > 0 ? seconds : defaultRunDeadlineSeconds;
    return int(std::min(chosen * 1000.0, double(INT_MAX)));
}
