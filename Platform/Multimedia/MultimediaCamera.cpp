/*
 * Drives the machine's default video input through a capture session that the first viewfinder
 * builds and later viewfinders reuse, each becoming the session's video output. A capture starts a
 * request on the session's image capture and waits for the captured or error signal that carries
 * that request's id. It then drops both connections and clears the completion, so the completion
 * runs at most once. Until a viewfinder has built the session, capture answers that the camera is
 * not ready.
 */
#include "MultimediaCamera.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoWidget>

namespace platform {

MultimediaCamera::MultimediaCamera() = default;

MultimediaCamera::~MultimediaCamera() = default;

bool MultimediaCamera::isAvailable() const {
    return !QMediaDevices::videoInputs().isEmpty();
}

QWidget *MultimediaCamera::makeViewfinder(QWidget *parent) {
    // An empty video widget is still returned when the machine has no video input.
    auto *viewfinder = new QVideoWidget(parent);
    if (!isAvailable())
        return viewfinder;
    if (!m_session) {
        m_session = std::make_unique<QMediaCaptureSession>();
        m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
        m_imageCapture = std::make_unique<QImageCapture>();
        m_session->setCamera(m_camera.get());
        m_session->setImageCapture(m_imageCapture.get());
    }
    // A session holds one video output, so each new viewfinder replaces the previous one.
    m_session->setVideoOutput(viewfinder);
    m_camera->start();
    // The camera stops with its last viewfinder.
    QObject::connect(viewfinder, &QObject::destroyed, m_camera.get(), &QCamera::stop);
    return viewfinder;
}

void MultimediaCamera::capture(CaptureCompletion completion) {
    if (!m_imageCapture || !m_imageCapture->isReadyForCapture()) {
        completion({}, QStringLiteral("The camera is not ready."));
        return;
    }
    const int id = m_imageCapture->capture();
    // A negative id means the request was refused at once; the error text is passed on directly.
    if (id < 0) {
        completion({}, m_imageCapture->errorString());
        return;
    }
    // Both signal handlers share the completion and the connection list. finish disconnects both
    // and resets the completion, so a later signal for the same id does nothing.
    auto pending = std::make_shared<CaptureCompletion>(std::move(completion));
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    auto finish = [pending, connections](const QImage &photo, const QString &error) {
        for (const QMetaObject::Connection &connection : std::as_const(*connections))
            QObject::disconnect(connection);
        if (*pending)
            (*pending)(photo, error);
        *pending = {};
    };
    connections->append(QObject::connect(m_imageCapture.get(), &QImageCapture::imageCaptured,
                                         m_imageCapture.get(),
                                         [id, finish](int captured, const QImage &photo) {
                                             // Signals for other capture requests on the same
                                             // image capture are ignored by comparing ids.
                                             if (captured == id)
                                                 finish(photo, {});
                                         }));
    connections->append(
        QObject::connect(m_imageCapture.get(), &QImageCapture::errorOccurred, m_imageCapture.get(),
                         [id, finish](int failed, QImageCapture::Error, const QString &text) {
                             if (failed == id)
                                 finish({}, text);
                         }));
}

} // namespace platform
