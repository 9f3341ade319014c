#pragma once

#include "Catalogue/Image.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class ProcessImageManagerDelegate;
class ProcessInfo;

namespace platform {
class HttpTask;
class OperationQueue;
struct HttpResponse;
} // namespace platform

// Drives one processing run at a time: uploads the run's photos, posts the signed task,
// polls for the result every second until it is ready, downloads it, and reports each
// stage, the result or a failure to its delegate, always on the main thread. Every run ends
// in exactly one result or failure report, at the latest when the run deadline (the
// "processingRunDeadline" setting, 180 s by default) fails it; a cancelled run, and a run
// replaced by a new one, report nothing more. Main thread only.
class ProcessImageManager : public QObject {
    Q_OBJECT

public:
    // Between a poll that says "ask again" and the next poll.
    static constexpr int pollDelayMs = 1000;
    static constexpr int defaultRunDeadlineSeconds = 180;
    static const QString runDeadlineSettingKey;

    explicit ProcessImageManager(QObject *parent = nullptr);
    // Cancels the run's work.
    ~ProcessImageManager() override;

    // The shared instance, made on first use and kept for the process.
    static ProcessImageManager *defaultManager();

    // Held weakly.
    ProcessImageManagerDelegate *delegate() const;
    void setDelegate(ProcessImageManagerDelegate *delegate);
    // The request model of the current run; runs started after a change use the new one.
    std::shared_ptr<ProcessInfo> processInfo() const { return m_processInfo; }
    void setProcessInfo(std::shared_ptr<ProcessInfo> info) { m_processInfo = std::move(info); }
    // The photos of the current run; the first one carries the result's address.
    QList<Image> images() const { return m_images; }
    void setImages(const QList<Image> &images) { m_images = images; }
    // The photo whose URL slot 5 the download reads: the first photo, once the result is ready.
    Image imageToProcess() const { return m_imageToProcess; }
    void setImageToProcess(const Image &image) { m_imageToProcess = image; }
    platform::OperationQueue *operationQueue() const { return m_operationQueue.get(); }

    // Starts a run for the photos with the current request model and delegate, after
    // cancelling whatever is left of the last one; returns at once.
    void startProcessImages(const QList<Image> &images);
    // Stops the run: its queued and running steps, a scheduled poll and a download under way.
    // The queue is replaced by a new, empty one.
    void cancelProcess();
    // A run is under way and has not reported its end.
    bool isProcessing() const { return m_processing; }

private:
    // The steps, each started by the one before.
    void uploadImages();
    void processImages();
    void checkImagesWithString(const QString &address);
    void downloadImage();

    void downloadFinished(quint64 run, const platform::HttpResponse &response);
    // Whether a callback of that run may still act.
    bool isCurrent(quint64 run) const { return m_processing && run == m_run; }
    // The manager, while it lives and that run is its current one; else null.
    static ProcessImageManager *liveRun(const QPointer<ProcessImageManager> &self, quint64 run);
    // Ends the run: nothing of it acts any more. The queue stays.
    void stopRunWork();
    void reportState(qint32 state);
    void reportFailure(const QString &message);
    void reportResult(const QByteArray &data);
    QString eventLabel() const;
    static int runDeadlineMs();

    std::shared_ptr<ProcessInfo> m_processInfo;
    QList<Image> m_images;
    Image m_imageToProcess;
    std::unique_ptr<platform::OperationQueue> m_operationQueue;

    ProcessImageManagerDelegate *m_delegate = nullptr;
    std::weak_ptr<const bool> m_delegateLifetime;

    // Numbers the runs; a callback carries the number of its run.
    quint64 m_run = 0;
    bool m_processing = false;
    QString m_runLabel;
    QStringList m_uploadedURLs;
    QString m_pollAddress;
    QTimer m_pollTimer;
    QTimer m_deadlineTimer;
    std::shared_ptr<platform::HttpTask> m_download;
};
