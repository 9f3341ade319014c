#pragma once

#include "Platform/Services/Camera.h"

#include <QPointer>

#include <memory>

class QCamera;
class QImageCapture;
class QMediaCaptureSession;

namespace platform {

// The machine's default video input through Qt Multimedia.
class MultimediaCamera : public Camera {
public:
    MultimediaCamera();
    ~MultimediaCamera() override;

    bool isAvailable() const override;
    QWidget *makeViewfinder(QWidget *parent) override;
    void capture(CaptureCompletion completion) override;

private:
    // Made with the first viewfinder.
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_imageCapture;
};

} // namespace platform
