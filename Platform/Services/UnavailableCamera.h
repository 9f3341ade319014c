#pragma once

#include "Camera.h"

namespace platform {

// The camera when the machine's cannot be reached: never available, and says why.
class UnavailableCamera : public Camera {
public:
    explicit UnavailableCamera(QString reason) : m_reason(std::move(reason)) {}

    bool isAvailable() const override { return false; }
    // A line saying why there is no picture.
    QWidget *makeViewfinder(QWidget *parent) override;
    // Completes later with no photo and the reason.
    void capture(CaptureCompletion completion) override;

private:
    QString m_reason;
};

} // namespace platform
