#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class ProcessImageManager;

namespace platform {
class Image;
} // namespace platform

// What a processing run reports, on the main thread. An operation a delegate does not
// override receives nothing. The manager holds its delegate weakly: once the delegate is
// destroyed the manager reports to nobody.
class ProcessImageManagerDelegate {
public:
    ProcessImageManagerDelegate();
    virtual ~ProcessImageManagerDelegate();
    ProcessImageManagerDelegate(const ProcessImageManagerDelegate &) = delete;
    ProcessImageManagerDelegate &operator=(const ProcessImageManagerDelegate &) = delete;

    // 2: every photo is uploaded and the task is being posted; 3: the result is ready and
    // its download starts; 5: the result is downloaded, its data follows at once.
    virtual void requestDoneState(qint32 state, ProcessImageManager *manager);
    // Once per successful run, right after state 5: the result file's bytes (a JPEG, or a
    // GIF for an animated result).
    virtual void imageProcessingDone(const QByteArray &data, ProcessImageManager *manager);
    // Once per failed run, with a message for the user.
    virtual void requestFailedWithError(const QString &message, ProcessImageManager *manager);
    // Declared for implementers; the processing client never sends it.
    virtual void resultImageDownloaded(const platform::Image &image);

private:
    friend class ProcessImageManager;

    // Expires with the delegate; the manager's weak reference watches it.
    std::shared_ptr<const bool> m_lifetime;
};
