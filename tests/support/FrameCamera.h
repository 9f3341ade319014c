#pragma once

#include "Platform/Services/Camera.h"

#include <QImage>

// A camera that is there and hands back the given frame for every photo taken.
class FrameCamera : public platform::Camera {
public:
    explicit FrameCamera(const QImage &frame) : m_frame(frame) {}

    bool isAvailable() const override { return true; }
    QWidget *makeViewfinder(QWidget *parent) override;
    void capture(CaptureCompletion completion) override;

    int photosTaken() const { return m_photosTaken; }

private:
    QImage m_frame;
    int m_photosTaken = 0;
};
