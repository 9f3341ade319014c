#include "FrameCamera.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>

QWidget *FrameCamera::makeViewfinder(QWidget *parent) {
    auto *view = new QLabel(parent);
    view->setPixmap(QPixmap::fromImage(m_frame.scaled(160, 160, Qt::KeepAspectRatio)));
    return view;
}

void FrameCamera::capture(CaptureCompletion completion) {
    ++m_photosTaken;
    // Later on the main thread, as a real camera answers.
    QTimer::singleShot(
        0, [frame = m_frame, completion = std::move(completion)] { completion(frame, {}); });
}
