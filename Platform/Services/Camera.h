#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

// The device's camera as the image picker uses it: whether there is one, a live view of
// what it sees, and one still photo on demand. Main thread.
class Camera {
public:
    // The photo, or a null image and why there is none.
    using CaptureCompletion = std::function<void(const QImage &photo, const QString &error)>;

    virtual ~Camera() = default;

    virtual bool isAvailable() const = 0;
    // A widget showing what the camera sees, owned by `parent`; the camera runs while it is
    // shown.
    virtual QWidget *makeViewfinder(QWidget *parent) = 0;
    // Takes one photo; the completion runs later on the main thread.
    virtual void capture(CaptureCompletion completion) = 0;

    // The camera the image picker uses: the machine's first video input unless one was set.
    static std::shared_ptr<Camera> shared();
    // Null puts back the machine's camera.
    static void setShared(std::shared_ptr<Camera> camera);
};

} // namespace platform
